#pragma once
// Small river fixtures written by the tests themselves: shapefiles and
// tables through shapelib directly, text tables as bytes, each test in a
// fresh folder of its own below the working directory.

#include "support/capture.h"
#include "support/coordinates.h"
#include "support/reports.h"
#include "support/shape_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace floodlib {

// One text per field; numbers are written as numbers.
using TFixtureRow = std::vector<std::string>;

class TRiverFixture : public TFolderFixture {
protected:
    TRiverFixture() : TFolderFixture("river_") {}

    // Writes base.shp and base.shx with one record per shape.
    void WriteShapes(const std::string& base, int shapeType,
                     const std::vector<TFixtureShape>& shapes) const {
        ASSERT_TRUE(WriteFixtureShapes(PathOf(base + ".shp"), shapeType, shapes));
    }

    // Writes base.dbf with the fields and one record per row.
    void WriteTable(const std::string& base, const std::vector<TFixtureField>& fields,
                    const std::vector<TFixtureRow>& rows) const {
        DBFHandle dbf = CreateFixtureTable(PathOf(base + ".dbf"), fields);
        ASSERT_NE(dbf, nullptr);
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

} // namespace floodlib
