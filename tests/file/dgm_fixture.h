#pragma once
// Small terrain fixtures written by the tests themselves, each test in a
// fresh folder of its own below the working directory, and the lists the
// readers fill.

#include "support/capture.h"
#include "support/reports.h"
#include "support/shape_fixture.h"
#include "support/test_files.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/points.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace floodlib {

struct TExpectedNode {
    int Nr;
    int X;
    int Y;
    int Z;
};

inline bool operator==(const TExpectedNode& a, const TExpectedNode& b) {
    return a.Nr == b.Nr && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

inline std::ostream& operator<<(std::ostream& out, const TExpectedNode& n) {
    return out << "{" << n.Nr << ", " << n.X << ", " << n.Y << ", " << n.Z << "}";
}

// A malformed terrain file and the error its reader must raise.
struct TDgmError {
    const char* Name;
    std::string Content;
    int Code;
    std::string Message; // %s stands for the file name
};

inline void PrintTo(const TDgmError& c, std::ostream* out) {
    *out << c.Name;
}

class TDgmFixture : public TFolderFixture {
protected:
    TDgmFixture() : TFolderFixture("dgm_") {}

    // The nodes in list order.
    std::vector<TExpectedNode> Nodes() const {
        std::vector<TExpectedNode> result;
        for (const TNode* node : NodeList)
            result.push_back({node->Nr, node->X, node->Y, node->Z});
        return result;
    }

    // Runs load, which must fail; answers the error stream.
    std::string ErrorOf(const std::function<void()>& load) {
        EXPECT_THROW(load(), std::runtime_error);
        EXPECT_EQ(ReturnCode, 2);
        return Reports.ErrorText();
    }

    // The block the case expects when its file is named path.
    static std::string ExpectedBlock(const TDgmError& c, const std::string& path) {
        std::string message = c.Message;
        message.replace(message.find("%s"), 2, path);
        return ErrorBlock(c.Code, message);
    }

    // A boundary polygon with the corners given in cm.
    void SetBoundary(std::initializer_list<std::pair<int, int>> corners) {
        for (const auto& c : corners)
            Boundary.AddPoint(c.first, c.second, 0);
    }

    TCapturedReports Reports;
    TNodeList NodeList;
    TElementList Elements;
    TXYZList Boundary;
};

// Appends value to bytes in big-endian order.
template <typename T> void AppendBigEndian(std::string* bytes, T value) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    for (size_t i = sizeof(T); i > 0; --i)
        bytes->push_back(static_cast<char>(raw[i - 1]));
}

// A TIN of the square 0..10 m with its centre as node 5.
inline void WriteTinSquare(const std::string& folder, const std::vector<int32_t>& triangles,
                           const std::vector<int32_t>& hull) {
    const double xy[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
    std::string coordinates, heights, records, hullValues;
    for (const auto& node : xy) {
        AppendBigEndian(&coordinates, node[0]);
        AppendBigEndian(&coordinates, node[1]);
        AppendBigEndian(&heights, 1.0f);
    }
    for (int32_t number : triangles)
        AppendBigEndian(&records, number);
    for (int32_t value : hull)
        AppendBigEndian(&hullValues, value);
    WriteWholeFile(folder + "/tnxy.adf", coordinates);
    WriteWholeFile(folder + "/tnz.adf", heights);
    WriteWholeFile(folder + "/tnod.adf", records);
    WriteWholeFile(folder + "/thul.adf", hullValues);
}

inline std::vector<int32_t> RepeatedValues(const std::vector<int32_t>& values, int times) {
    std::vector<int32_t> result;
    for (int i = 0; i < times; ++i)
        result.insert(result.end(), values.begin(), values.end());
    return result;
}

inline void WritePointShape(const std::string& folder, int count) {
    std::vector<TFixtureShape> shapes;
    for (int i = 0; i < count; ++i)
        shapes.push_back({{{static_cast<double>(i), 0.0, 1.0}}});
    ASSERT_TRUE(WriteFixtureShapes(folder + "/a.shp", SHPT_POINTZ, shapes));
    DBFHandle dbf = CreateFixtureTable(folder + "/a.dbf", {{"ID", FTInteger, 9, 0}});
    ASSERT_NE(dbf, nullptr);
    for (int i = 0; i < count; ++i)
        DBFWriteIntegerAttribute(dbf, i, 0, i);
    DBFClose(dbf);
}

} // namespace floodlib
