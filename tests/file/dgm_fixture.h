#pragma once
// Small terrain fixtures written by the tests themselves, each test in a
// fresh folder of its own below the working directory, and the lists the
// readers fill.

#include "support/capture.h"
#include "support/test_files.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/points.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

    static std::string ErrorBlock(int code, const std::string& message) {
        return "->Fehler (" + std::to_string(code) + ")\n" + message + "<-Fehler (" +
               std::to_string(code) + ")\n";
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

// Number of open file descriptors of this process.
inline size_t OpenFileCount() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

// Appends value to bytes in big-endian order.
template <typename T> void AppendBigEndian(std::string* bytes, T value) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    for (size_t i = sizeof(T); i > 0; --i)
        bytes->push_back(static_cast<char>(raw[i - 1]));
}
