/*
 * Compares the files made by the append functions byte for byte with those of shapelib's own
 * writer, then covers growth of the record index, failed writes and refused types. The usual path
 * is to create a handle, append, close it and only then read the files, because SHPClose is what
 * writes the final header and the .shx index. Objects passed to the append functions may borrow
 * their arrays from the test, so such objects are not given to SHPDestroyObject.
 */
#include "report/memory.h"
#include "shape/file_bytes.h"
#include "shape/shape.h"
#include "support/capture.h"
#include "support/shape_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace floodlib {

namespace {

struct TPoint2 {
    double X;
    double Y;
};

// The same points through shapelib's own writer and through the layer.
void WriteReferencePoints(const std::string& base, const std::vector<TPoint2>& points) {
    std::vector<TFixtureShape> shapes;
    for (const TPoint2& point : points) {
        shapes.push_back({{{point.X, point.Y}}});
    }
    ASSERT_TRUE(WriteFixtureShapes(base, SHPT_POINT, shapes));
}

std::vector<int> AppendPoints(const std::string& base, const std::vector<TPoint2>& points) {
    std::vector<int> indexes;
    SHPHandle file = CreateShapeFile(base, SHPT_POINT);
    for (const TPoint2& point : points) {
        // The return value is the index of the new record, counted from zero in the order of the
        // calls.
        indexes.push_back(SHPAppendPoint(file, point.X, point.Y));
    }
    SHPClose(file);
    return indexes;
}

// The four axes are X, Y, Z and M. Bounds are compared exactly because the header stores the
// doubles themselves, without rounding.
void ExpectHeaderBounds(const std::string& base, const double (&min)[4], const double (&max)[4]) {
    SHPHandle file = SHPOpen(base.c_str(), "rb");
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE(file, nullptr);
    int count = 0;
    int type = 0;
    double fileMin[4];
    double fileMax[4];
    SHPGetInfo(file, &count, &type, fileMin, fileMax);
    SHPClose(file);
    for (int axis = 0; axis < 4; axis++) {
        EXPECT_EQ(fileMin[axis], min[axis]) << "axis " << axis;
        EXPECT_EQ(fileMax[axis], max[axis]) << "axis " << axis;
    }
}

TEST(SHPAppendPoint, WritesTheRecordsAndIndexOfShapelibsOwnWriter) {
    std::string folder = FreshFolder("append_points");
    std::vector<TPoint2> points = {{3.5, 4.25}, {-1.0, 10.0}, {7.0, -2.0}};
    WriteReferencePoints(folder + "reference", points);
    std::vector<int> indexes = AppendPoints(folder + "appended", points);

    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2}));
    std::vector<unsigned char> shp = ReadBytes(folder + "appended.shp");
    std::vector<unsigned char> shx = ReadBytes(folder + "appended.shx");
    // The file header takes 100 bytes. A point record takes 28: 8 for the record header, 4 for the
    // type and 16 for two doubles, which makes 184 bytes for three points.
    EXPECT_EQ(shp.size(), 100u + 3 * 28);
    // An index entry is 8 bytes, an offset and a length of 4 bytes each.
    EXPECT_EQ(shx.size(), 100u + 3 * 8);
    EXPECT_EQ(shp, ReadBytes(folder + "reference.shp"));
    EXPECT_EQ(shx, ReadBytes(folder + "reference.shx"));
    // The minimum combines X of the second point with Y of the third, and the maximum does the
    // reverse, so each axis has to be tracked on its own.
    ExpectHeaderBounds(folder + "appended", {-1.0, -2.0, 0.0, 0.0}, {7.0, 10.0, 0.0, 0.0});

    SHPHandle file = SHPOpen((folder + "appended").c_str(), "rb");
    for (int i = 0; i < 3; i++) {
        SHPObject* object = SHPReadObject(file, i);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->nSHPType, SHPT_POINT);
        EXPECT_EQ(object->nVertices, 1);
        EXPECT_EQ(object->padfX[0], points[i].X);
        EXPECT_EQ(object->padfY[0], points[i].Y);
        SHPDestroyObject(object);
    }
    SHPClose(file);
}

// The first point has to set the bounds even though its coordinates are zero. If zero bounds were
// taken as not yet set, the second point would move the minimum to 5, 5.
TEST(SHPAppendPoint, AFirstPointAtTheOriginStaysInsideTheBounds) {
    std::string folder = FreshFolder("append_origin");
    AppendPoints(folder + "origin", {{0.0, 0.0}, {5.0, 5.0}});
    ExpectHeaderBounds(folder + "origin", {0.0, 0.0, 0.0, 0.0}, {5.0, 5.0, 0.0, 0.0});
}

struct TPolygonCase {
    const char* Title;
    std::vector<int> PartStarts;
    std::vector<double> X;
    std::vector<double> Y;
    // Size of one record in the .shp file, including its 8-byte record header.
    size_t RecordBytes;
};

void PrintTo(const TPolygonCase& polygon, std::ostream* os) {
    *os << polygon.Title;
}

class SHPAppendPolygonTest : public testing::TestWithParam<TPolygonCase> {};

// The object as the result writer builds it: borrowed arrays, no Z, no M.
SHPObject BorrowingObject(TPolygonCase& polygon, const SHPObject& extents) {
    // Clearing the struct leaves the Z and M pointers null. The other arrays belong to the
    // polygon's vectors, so the polygon must outlive the object and SHPDestroyObject must not be
    // called on it, as it would free memory of the vectors.
    SHPObject object = {};
    object.nSHPType = SHPT_POLYGON;
    object.nShapeId = -1;
    object.nParts = static_cast<int>(polygon.PartStarts.size());
    object.panPartStart = polygon.PartStarts.data();
    object.nVertices = static_cast<int>(polygon.X.size());
    object.padfX = polygon.X.data();
    object.padfY = polygon.Y.data();
    // The box is part of the record, and the struct filled by hand has none; SHPCreateObject
    // computed these values from the same vertices.
    object.dfXMin = extents.dfXMin;
    object.dfYMin = extents.dfYMin;
    object.dfXMax = extents.dfXMax;
    object.dfYMax = extents.dfYMax;
    return object;
}

TEST_P(SHPAppendPolygonTest, WritesTheRecordOfShapelibsOwnWriter) {
    // A copy is needed because GetParam returns a const reference, while the object takes pointers
    // to non-const arrays.
    TPolygonCase polygon = GetParam();
    std::string folder = FreshFolder(std::string("append_polygon_") + polygon.Title);
    int parts = static_cast<int>(polygon.PartStarts.size());
    int vertices = static_cast<int>(polygon.X.size());
    SHPObject* reference =
        SHPCreateObject(SHPT_POLYGON, -1, parts, polygon.PartStarts.data(), nullptr, vertices,
                        polygon.X.data(), polygon.Y.data(), nullptr, nullptr);
    SHPHandle file = SHPCreate((folder + "reference").c_str(), SHPT_POLYGON);
    SHPWriteObject(file, -1, reference);
    SHPClose(file);

    // The extents are copied here, before the next line destroys the reference they come from.
    SHPObject object = BorrowingObject(polygon, *reference);
    SHPDestroyObject(reference);
    size_t blocks = MemMap.size();
    file = CreateShapeFile(folder + "appended", SHPT_POLYGON);
    EXPECT_EQ(SHPAppendPolygon(file, &object), 0);
    // The second append shows that the handle's file size and record count were carried forward by
    // the first.
    EXPECT_EQ(SHPAppendPolygon(file, &object), 1);
    SHPClose(file);
    EXPECT_EQ(MemMap.size(), blocks); // the record buffer is released

    std::vector<unsigned char> shp = ReadBytes(folder + "appended.shp");
    ASSERT_EQ(shp.size(), 100 + 2 * polygon.RecordBytes);
    // Byte 104 follows the file header and the 4-byte record number. It holds the content length
    // in 16-bit words, without the record header: (136 - 8) / 2 = 64 for the single ring.
    EXPECT_EQ(BigEndian32(shp, 104), static_cast<int>(polygon.RecordBytes - 8) / 2);
    SHPHandle twice = SHPCreate((folder + "twice").c_str(), SHPT_POLYGON);
    reference = SHPCreateObject(SHPT_POLYGON, -1, parts, polygon.PartStarts.data(), nullptr,
                                vertices, polygon.X.data(), polygon.Y.data(), nullptr, nullptr);
    // An index of -1 makes shapelib add a record instead of overwriting one, so this file gets the
    // same two records as the appended one.
    SHPWriteObject(twice, -1, reference);
    SHPWriteObject(twice, -1, reference);
    SHPDestroyObject(reference);
    SHPClose(twice);
    EXPECT_EQ(shp, ReadBytes(folder + "twice.shp"));
    EXPECT_EQ(ReadBytes(folder + "appended.shx"), ReadBytes(folder + "twice.shx"));

    SHPHandle read = SHPOpen((folder + "appended").c_str(), "rb");
    // The second record is read because finding it depends on a correct offset in the index.
    SHPObject* back = SHPReadObject(read, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->nParts, parts);
    // The loop below reads as many elements as the polygon has, so a different count must stop the
    // test first.
    ASSERT_EQ(back->nVertices, vertices);
    for (int i = 0; i < vertices; i++) {
        EXPECT_EQ(back->padfX[i], polygon.X[i]);
        EXPECT_EQ(back->padfY[i], polygon.Y[i]);
    }
    SHPDestroyObject(back);
    SHPClose(read);
}

// A polygon record has 52 fixed bytes: record header 8, type 4, box 32 and two counts of 4. Each
// part adds 4 bytes and each vertex 16, so one ring of five vertices gives 52 + 4 + 80 = 136, and
// the ring with a hole gives 204. The title also names the test and its folder, so it is limited
// to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rings, SHPAppendPolygonTest,
    testing::Values(TPolygonCase{"one_ring", {0}, {1, 1, 4, 4, 1}, {1, 4, 4, 1, 1}, 136},
                    TPolygonCase{"ring_and_hole",
                                 {0, 5},
                                 {10, 10, 40, 40, 10, 20, 30, 20, 20},
                                 {10, 40, 40, 10, 10, 20, 20, 30, 20},
                                 52 + 2 * 4 + 9 * 16}),
    [](const testing::TestParamInfo<TPolygonCase>& testInfo) { return testInfo.param.Title; });

TEST(RecordIndex, GrowsByThirtyPercentPlusAHundred) {
    // Starting from 230, 30 percent is 69, and 230 + 69 + 100 = 399. The fixed hundred lets an
    // empty index grow at all.
    const int cases[][2] = {{0, 100}, {100, 230}, {230, 399}, {1000, 1400}};
    for (const auto& growth : cases) {
        EXPECT_EQ(GrownRecordCapacity(growth[0]), growth[1]) << "from " << growth[0];
    }
}

TEST(RecordIndex, AReservedIndexGrowsOnceWhenItOverflows) {
    std::string folder = FreshFolder("reserve");
    SHPHandle file = CreateShapeFile(folder + "nodes", SHPT_POINT);
    SHPReserveRecords(file, 1000);
    EXPECT_EQ(file->nMaxRecords, 1000);
    SHPReserveRecords(file, 10); // never shrinks
    EXPECT_EQ(file->nMaxRecords, 1000);
    // These appends fill the reserved slots exactly, so the capacity checked afterwards must be
    // unchanged.
    for (int i = 0; i < 1000; i++) {
        SHPAppendPoint(file, i, 2.0 * i);
    }
    EXPECT_EQ(file->nMaxRecords, 1000);
    // The 1001st point is the first without a slot. It gets index 1000 and raises the capacity to
    // 1000 + 300 + 100.
    EXPECT_EQ(SHPAppendPoint(file, 1000, 2000), 1000);
    EXPECT_EQ(file->nMaxRecords, 1400);
    SHPClose(file);

    EXPECT_EQ(ReadBytes(folder + "nodes.shx").size(), 100u + 1001 * 8);
    SHPHandle read = SHPOpen((folder + "nodes").c_str(), "rb");
    ASSERT_EQ(read->nRecords, 1001);
    // This record was added after the index had grown, so reading it back shows that its entry
    // went into the enlarged arrays.
    SHPObject* last = SHPReadObject(read, 1000);
    EXPECT_EQ(last->padfX[0], 1000.0);
    EXPECT_EQ(last->padfY[0], 2000.0);
    SHPDestroyObject(last);
    SHPClose(read);
}

// A handle whose .shp only reads: every write fails.
SHPHandle ReadOnlyHandle(const std::string& folder, int type) {
    // The file has to be created and closed first, so that a complete header is on disk when it is
    // opened again for reading.
    SHPHandle file = CreateShapeFile(folder + "read_only", type);
    SHPClose(file);
    return OpenShapeFile(folder + "read_only", "rb");
}

// The three append functions report different line numbers, so the expected text also shows which
// of them raised the error.
TEST(AppendFailures, AFailedWriteIsACriticalErrorOfItsLine) {
    std::string folder = FreshFolder("append_failures");
    double x[4] = {0, 0, 1, 0};
    double y[4] = {0, 1, 1, 0};
    int start = 0;
    SHPObject polygon = {};
    polygon.nSHPType = SHPT_POLYGON;
    polygon.nParts = 1;
    polygon.panPartStart = &start;
    polygon.nVertices = 4;
    polygon.padfX = x;
    polygon.padfY = y;
    struct TFailure {
        int Type;
        const char* Line;
        std::function<void(SHPHandle)> Append;
        // True where the record count is checked after the failure. False means that the count is
        // left unchecked, not that it must be zero.
        bool Counted;
    };
    const TFailure failures[] = {
        {SHPT_POINT, "Zeile: 795\n", [](SHPHandle file) { SHPAppendPoint(file, 1, 2); }, true},
        {SHPT_POLYGON, "Zeile: 1097\n", [&](SHPHandle file) { SHPAppendPolygon(file, &polygon); },
         true},
        {SHPT_POLYGON, "Zeile: 1417\n", [&](SHPHandle file) { AppendShape(file, &polygon); },
         false},
    };
    for (const TFailure& failure : failures) {
        // A new capture for each case keeps the reports of the previous one out of the comparison.
        TCapturedReports reports;
        SHPHandle file = ReadOnlyHandle(folder, failure.Type);
        ASSERT_NE(file, nullptr);
        // Capturing starts after the handle is open, so only output from the append itself is
        // compared.
        testing::internal::CaptureStderr();
        EXPECT_THROW(failure.Append(file), std::runtime_error);
        // The critical error is the one report; shapelib adds nothing of its own.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << failure.Line;
        std::string errors = reports.ErrorText();
        EXPECT_NE(errors.find("Datei: shape.cpp\n" + std::string(failure.Line) +
                              "Error in fseek() or fwrite().\n"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(ReturnCode, 2);
        if (failure.Counted) {
            // The file was empty when opened, so a count of 1 can only be the record whose write
            // failed.
            EXPECT_EQ(file->nRecords, 1) << failure.Line; // the failed record stays counted
        }
        file->bUpdated = 0; // nothing to rewrite into a read-only file
        SHPClose(file);
    }
}

TEST(AppendShape, RefusesAnUnknownShapeType) {
    std::string folder = FreshFolder("append_unknown");
    TCapturedReports reports;
    SHPHandle file = CreateShapeFile(folder + "unknown", SHPT_POLYGON);
    SHPObject* object = SHPCreateSimpleObject(SHPT_POLYGON, 0, nullptr, nullptr, nullptr);
    // The type is changed after creation so that the object itself is built normally. The
    // shapefile format defines no type 7.
    object->nSHPType = 7;
    EXPECT_THROW(AppendShape(file, object), std::runtime_error);
    EXPECT_NE(reports.ErrorText().find("Zeile: 1374\nUnbekannter Shape-Typ 7\n"),
              std::string::npos);
    // The type is refused before the record is counted, so the file stays empty.
    EXPECT_EQ(file->nRecords, 0);
    // EXPECT_THROW has caught the exception, so the test still owns the object and the handle and
    // releases both.
    SHPDestroyObject(object);
    SHPClose(file);
}

TEST(AppendShape, WritesANullShapeAsATwelveByteRecord) {
    std::string folder = FreshFolder("append_null");
    SHPHandle file = CreateShapeFile(folder + "null", SHPT_POLYGON);
    SHPObject* object = SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(AppendShape(file, object), 0);
    SHPDestroyObject(object);
    SHPClose(file);
    // A null shape consists of the 8-byte record header and the 4-byte type, which adds 12 bytes
    // to the file header of 100. It may stand in a polygon file although its type differs.
    EXPECT_EQ(ReadBytes(folder + "null.shp").size(), 112u);
}

// EXPECT_DEATH runs its block in a child process and searches that process's error output for the
// text of the failed condition. The test therefore needs a build in which assertions are active;
// with NDEBUG defined, standard asserts vanish.
TEST(AppendAssertions, AMismatchedTypeStopsTheProgram) {
    std::string folder = FreshFolder("append_assertions");
    EXPECT_DEATH(
        {
            SHPHandle file = CreateShapeFile(folder + "polygon", SHPT_POLYGON);
            SHPAppendPoint(file, 1, 2);
        },
        "SHPT_POINT == psSHP->nShapeType");
    // Here the function suits the file, but the object's own type does not match it.
    EXPECT_DEATH(
        {
            SHPHandle file = CreateShapeFile(folder + "arc", SHPT_POLYGON);
            SHPObject object = {};
            object.nSHPType = SHPT_ARC;
            SHPAppendPolygon(file, &object);
        },
        "psObject->nSHPType == psSHP->nShapeType");
}

} // namespace

} // namespace floodlib
