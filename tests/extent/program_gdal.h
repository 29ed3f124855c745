#pragma once
// GDAL's command-line tools as the independent reader of what floodextent
// writes: SQL through ogrinfo's SQLite dialect (SpatiaLite functions) and
// the raster tools for an independent contouring.

#include "support/run_program.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace floodlib {

using TOgrRow = std::map<std::string, std::string>;

// Runs program (a path, or a name on PATH) with arguments in folder; its two
// streams go to files in the current folder named after the running test.
inline TProgramRun RunInFolder(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::string& folder) {
    const std::string stem = TestFolderName("streams_");
    return RunProgram(program, arguments, folder, stem + ".stdout", stem + ".stderr");
}

// The rows that ogrinfo gives for sql (SQLite dialect) on the data source,
// run in workDir; each value as text, keyed by its column name. A failed or
// complaining run fails the test.
inline std::vector<TOgrRow> OgrSql(const std::string& workDir, const std::string& dataSource,
                                   const std::string& sql) {
    const TProgramRun run = RunInFolder(
        "ogrinfo", {"-ro", "-q", "-dialect", "SQLite", "-sql", sql, dataSource}, workDir);
    EXPECT_EQ(run.ExitCode, 0) << sql << "\n" << run.Out << run.Err;
    EXPECT_EQ(run.Out.find("ERROR"), std::string::npos) << sql << "\n" << run.Out;
    EXPECT_EQ(run.Err.find("ERROR"), std::string::npos) << sql << "\n" << run.Err;
    std::vector<TOgrRow> rows;
    std::istringstream in(run.Out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            rows.emplace_back();
            continue;
        }
        // "  name (Type) = value"
        const size_t open = line.find(" (");
        const size_t equals = line.find(") = ");
        if (rows.empty() || line.rfind("  ", 0) != 0 || open == std::string::npos ||
            equals == std::string::npos || equals < open) {
            continue;
        }
        rows.back()[line.substr(2, open - 2)] = line.substr(equals + 4);
    }
    return rows;
}

inline double Number(const TOgrRow& row, const std::string& column) {
    const auto found = row.find(column);
    EXPECT_NE(found, row.end()) << column;
    return found == row.end() ? 0.0 : std::strtod(found->second.c_str(), nullptr);
}

// The area of each record of a result file, by its DIFF (m).
using TClassAreas = std::map<double, double>;

// Checks what every result file must satisfy when GDAL reads it: every
// record a valid geometry, no two records overlapping, and the union as
// large as the records together. Returns the area of each class.
inline TClassAreas ExpectSoundResult(const std::string& workDir, const std::string& shpName) {
    const std::string layer = shpName.substr(0, shpName.rfind('.'));
    TClassAreas areas;
    const std::vector<TOgrRow> records =
        OgrSql(workDir, shpName,
               "SELECT DIFF, ST_IsValid(geometry) AS valid, ST_IsValidReason(geometry) AS reason, "
               "ST_Area(geometry) AS area FROM \"" +
                   layer + "\"");
    double total = 0.0;
    for (const TOgrRow& record : records) {
        EXPECT_EQ(Number(record, "valid"), 1.0)
            << "DIFF " << record.at("DIFF") << ": " << record.at("reason");
        EXPECT_TRUE(areas.emplace(Number(record, "DIFF"), Number(record, "area")).second)
            << "two records of DIFF " << record.at("DIFF");
        total += Number(record, "area");
    }
    const std::vector<TOgrRow> overlap = OgrSql(
        workDir, shpName,
        "SELECT COALESCE(SUM(ST_Area(ST_Intersection(a.geometry, b.geometry))), 0) AS overlap "
        "FROM \"" +
            layer + "\" a, \"" + layer + "\" b WHERE a.ROWID < b.ROWID");
    const std::vector<TOgrRow> merged = OgrSql(
        workDir, shpName, "SELECT ST_Area(ST_Union(geometry)) AS area FROM \"" + layer + "\"");
    if (overlap.size() == 1 && merged.size() == 1) {
        EXPECT_LT(Number(overlap[0], "overlap"), 1e-6 * total + 1e-3);
        EXPECT_NEAR(Number(merged[0], "area"), total, 1e-6 * total + 1e-3);
    } else {
        ADD_FAILURE() << "no overlap or union row";
    }
    return areas;
}

inline double TotalArea(const TClassAreas& areas) {
    double total = 0.0;
    for (const auto& [diff, area] : areas) {
        total += area;
    }
    return total;
}

// The result's class areas are those the run's summary logged (which
// are printed to the centimetre, "%.2f"), class by class, and the flooded
// total is the sum of the classes from 0 up.
inline void ExpectLoggedAreas(const TClassAreas& areas, const std::map<double, double>& logged,
                              double totalKey) {
    double total = 0.0;
    for (const auto& [lower, area] : areas) {
        const auto found = logged.find(lower);
        ASSERT_NE(found, logged.end()) << "no summary line for the class from " << lower << " m";
        EXPECT_NEAR(found->second, area, 0.01 + 1e-7 * area) << "class from " << lower << " m";
        if (lower >= 0) {
            total += area;
        }
    }
    EXPECT_EQ(logged.size(), areas.size() + 1) << "summary lines";
    const auto found = logged.find(totalKey);
    ASSERT_NE(found, logged.end()) << "no total on the log";
    EXPECT_NEAR(found->second, total, 0.01 + 1e-7 * total);
}

// Whether some record of the result file covers the point (metres).
inline bool ResultCovers(const std::string& workDir, const std::string& shpName, double x,
                         double y) {
    const std::string layer = shpName.substr(0, shpName.rfind('.'));
    std::ostringstream sql;
    sql.precision(12);
    sql << "SELECT COUNT(*) AS n FROM \"" << layer << "\" WHERE ST_Contains(geometry, MakePoint("
        << x << ", " << y << "))";
    const std::vector<TOgrRow> rows = OgrSql(workDir, shpName, sql.str());
    return rows.size() == 1 && Number(rows[0], "n") > 0.0;
}

} // namespace floodlib
