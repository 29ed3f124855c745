#pragma once
// Small river fixtures written by the tests themselves: shapefiles and
// tables through shapelib directly, text tables as bytes, each test in a
// fresh folder of its own below the working directory.

#include "support/capture.h"
#include "support/coordinates.h"
#include "support/reports.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// A vertex in metres.
struct TFixtureVertex {
    double X;
    double Y;
    double Z = 0.0;
};
using TFixturePart = std::vector<TFixtureVertex>;
using TFixtureShape = std::vector<TFixturePart>;

struct TFixtureField {
    const char* Name;
    DBFFieldType Type;
    int Width;
    int Decimals;
};
// One text per field; numbers are written as numbers.
using TFixtureRow = std::vector<std::string>;

class TRiverFixture : public TFolderFixture {
protected:
    TRiverFixture() : TFolderFixture("river_") {}

    // Writes base.shp and base.shx with one record per shape.
    void WriteShapes(const std::string& base, int shapeType,
                     const std::vector<TFixtureShape>& shapes) const {
        SHPHandle shp = SHPCreate(PathOf(base + ".shp").c_str(), shapeType);
        ASSERT_NE(shp, nullptr);
        for (const TFixtureShape& shape : shapes) {
            std::vector<int> starts;
            std::vector<double> x, y, z;
            for (const TFixturePart& part : shape) {
                starts.push_back(static_cast<int>(x.size()));
                for (const TFixtureVertex& v : part) {
                    x.push_back(v.X);
                    y.push_back(v.Y);
                    z.push_back(v.Z);
                }
            }
            SHPObject* object = SHPCreateObject(shapeType, -1, static_cast<int>(starts.size()),
                                                starts.data(), nullptr, static_cast<int>(x.size()),
                                                x.data(), y.data(), z.data(), nullptr);
            SHPWriteObject(shp, -1, object);
            SHPDestroyObject(object);
        }
        SHPClose(shp);
    }

    // Writes base.dbf with the fields and one record per row.
    void WriteTable(const std::string& base, const std::vector<TFixtureField>& fields,
                    const std::vector<TFixtureRow>& rows) const {
        DBFHandle dbf = DBFCreate(PathOf(base + ".dbf").c_str());
        ASSERT_NE(dbf, nullptr);
        for (const TFixtureField& field : fields) {
            DBFAddField(dbf, field.Name, field.Type, field.Width, field.Decimals);
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t f = 0; f < fields.size(); ++f) {
                const int record = static_cast<int>(r);
                const int column = static_cast<int>(f);
                if (fields[f].Type == FTString) {
                    DBFWriteStringAttribute(dbf, record, column, rows[r][f].c_str());
                } else {
                    DBFWriteDoubleAttribute(dbf, record, column, std::atof(rows[r][f].c_str()));
                }
            }
        }
        DBFClose(dbf);
    }
};

// The vertices (cm) of a trace or axis, in order.
template <class TOwner> TCoordinates Vertices(const TOwner* owner) {
    return CoordinatesOf(owner->PointList);
}

// How often text occurs in the progress log.
inline int CountInProgress(const TCapturedReports& reports, const std::string& text) {
    return static_cast<int>(Occurrences(reports.ProgressText(), text));
}
