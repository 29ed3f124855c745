// The flood rasters on in-memory cases with analytic answers, read back
// through GDAL: the cells with a value are those whose centre lies in the
// water rings, their values the mesh's planes, the files cloud-optimised
// GeoTIFF in the inputs' coordinate system.

#include "extent_fixture.h"
#include "raster_files.h"
#include "support/reports.h"
#include "support/test_files.h"

#include "extent/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// The V-valley with the levels 2.37 m above the floor at y = 0 and falling
// 1 cm/m: the depth 2.37 m - 0.02 y - 0.06 |x| and the level 2.37 m -
// 0.01 y (x, y in m). The class limits run obliquely across the cells. The
// traces span x -40 .. 40 m.
double ValleyDepthM(double xM, double yM) {
    return kVValleyFloorDepth / 100.0 - 0.02 * yM - 0.06 * std::fabs(xM);
}

double ValleyLevelM(double yM) {
    return kVValleyFloorDepth / 100.0 - 0.01 * yM;
}

const char kGaussKruegerPrj[] =
    "PROJCS[\"DHDN_3_Degree_Gauss_Zone_3\",GEOGCS[\"GCS_Deutsches_Hauptdreiecksnetz\","
    "DATUM[\"D_Deutsches_Hauptdreiecksnetz\",SPHEROID[\"Bessel_1841\",6377397.155,299.1528128]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Gauss_Kruger\"],"
    "PARAMETER[\"False_Easting\",3500000.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",9.0],PARAMETER[\"Scale_Factor\",1.0],"
    "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]\r\n";

// The valley computed with a dry class below the water, its contouring
// depths and its levels by node index.
class TValleyFlood {
public:
    TValleyFlood() : Case({"-DELTA=-0.5,2,0.5", "-GEL=SPERRE", "-AUSGABE=v.shp"}) {
        AddValleyRiver(&Case.Run, kVValleyFloorDepth, -1);
        AddGridNodes(&Case.Run.Nodes, kVValleyGrid, VValleyHeight);
        Case.Compute();
        const TFloodEvent& event = Case.Event();
        Depth = ContourDepths(Case.Run.Graph, event.Wsp, event.Wet, Case.Run.CutOff);
        Level = event.Wsp;
    }

    void Write(const std::string& folder, double cellM, const std::string& projection) {
        WriteFloodRasters(Case.Run.Graph, MeshTriangles(Case.Run.Graph), Depth, Level,
                          Case.Event().Rings, cellM, projection, folder + "v_tiefe.tif",
                          folder + "v_wsp.tif");
    }

    std::vector<const TErgebnisPolygon*> WaterRings() const {
        std::vector<const TErgebnisPolygon*> water;
        for (const TErgebnisPolygon* ring : Case.Event().Rings) {
            if (ring->Diff >= 0) {
                water.push_back(ring);
            }
        }
        return water;
    }

    TMemoryCase Case;
    std::vector<int> Depth;
    std::vector<int> Level;
};

// Whether (x, y) (cm) lies inside the rings by the even-odd rule; onSide
// tells whether it lies on one of their sides, where a rule decides.
bool InsideRings(const std::vector<const TErgebnisPolygon*>& rings, double x, double y,
                 bool* onSide) {
    bool inside = false;
    *onSide = false;
    for (const TErgebnisPolygon* ring : rings) {
        const size_t n = ring->size();
        for (size_t k = 0; k < n; ++k) {
            const double x1 = (*ring)[k]->X, y1 = (*ring)[k]->Y;
            const double x2 = (*ring)[(k + 1) % n]->X, y2 = (*ring)[(k + 1) % n]->Y;
            if ((x2 - x1) * (y - y1) == (y2 - y1) * (x - x1) && std::fmin(x1, x2) <= x &&
                x <= std::fmax(x1, x2) && std::fmin(y1, y2) <= y && y <= std::fmax(y1, y2)) {
                *onSide = true;
            }
            if ((y1 > y) != (y2 > y) && x < x1 + (y - y1) * (x2 - x1) / (y2 - y1)) {
                inside = !inside;
            }
        }
    }
    return inside;
}

class FloodRasterCells : public ::testing::TestWithParam<double> {};

TEST_P(FloodRasterCells, HoldTheValleysDepthAndLevelExactlyWhereTheCentreIsInTheWater) {
    const double cellM = GetParam();
    TValleyFlood flood;
    const std::string folder = FreshTestFolder("raster_");
    flood.Write(folder, cellM, "");
    const TRasterFile depth = ReadRaster(folder + "v_tiefe.tif");
    const TRasterFile level = ReadRaster(folder + "v_wsp.tif");
    ASSERT_EQ(depth.Bands.size(), 1u);
    ASSERT_EQ(level.Bands.size(), 1u);
    ASSERT_TRUE(depth.HasNoData);
    EXPECT_EQ(depth.NoData, -9999.0);
    EXPECT_EQ(level.NoData, -9999.0);
    ASSERT_EQ(level.Columns, depth.Columns);
    ASSERT_EQ(level.Rows, depth.Rows);

    // The grid: the water rings' box, moved out to multiples of the cell.
    const std::vector<const TErgebnisPolygon*> water = flood.WaterRings();
    ASSERT_FALSE(water.empty());
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const TErgebnisPolygon* ring : water) {
        for (const TXYZ* p : *ring) {
            minX = std::fmin(minX, p->X / 100.0);
            maxX = std::fmax(maxX, p->X / 100.0);
            minY = std::fmin(minY, p->Y / 100.0);
            maxY = std::fmax(maxY, p->Y / 100.0);
        }
    }
    const double* t = depth.Transform;
    EXPECT_EQ(t[1], cellM);
    EXPECT_EQ(t[5], -cellM);
    const double east = t[0] + depth.Columns * cellM, south = t[3] - depth.Rows * cellM;
    EXPECT_NEAR(t[0] / cellM, std::round(t[0] / cellM), 1e-9);
    EXPECT_NEAR(t[3] / cellM, std::round(t[3] / cellM), 1e-9);
    EXPECT_LE(t[0], minX);
    EXPECT_GT(t[0] + cellM, minX);
    EXPECT_GE(east, maxX);
    EXPECT_LT(east - cellM, maxX);
    EXPECT_GE(t[3], maxY);
    EXPECT_LT(t[3] - cellM, maxY);
    EXPECT_LE(south, minY);
    EXPECT_GT(south + cellM, minY);

    const std::vector<int>& lower = flood.Case.Event().Classes.Lower;
    const int firstWet = flood.Case.Event().Classes.FirstWetClass();
    std::vector<long long> cellsOfClass(lower.size(), 0);
    int wrongMask = 0, wrongDepth = 0, wrongLevel = 0, onSides = 0;
    for (int j = 0; j < depth.Rows; ++j) {
        for (int i = 0; i < depth.Columns; ++i) {
            const double x = depth.CentreX(i), y = depth.CentreY(j);
            const double d = depth.At(0, i, j), w = level.At(0, i, j);
            bool onSide = false;
            const bool inside = InsideRings(water, x * 100, y * 100, &onSide);
            onSides += onSide;
            const bool valued = d != -9999.0;
            wrongMask += !onSide && inside != valued;
            wrongLevel += valued != (w != -9999.0);
            if (!valued) {
                continue;
            }
            wrongDepth += d < 0 || std::fabs(d - std::fmax(ValleyDepthM(x, y), 0.0)) > 0.01;
            wrongLevel += std::fabs(w - ValleyLevelM(y)) > 0.01;
            // The class of the value as written (Float32, m).
            int k = firstWet;
            while (k + 1 < static_cast<int>(lower.size()) && d * 100 >= lower[k + 1] - 1e-4) {
                ++k;
            }
            ++cellsOfClass[k];
        }
    }
    EXPECT_EQ(wrongMask, 0) << onSides << " centres on a side";
    EXPECT_EQ(wrongDepth, 0);
    EXPECT_EQ(wrongLevel, 0);
    for (size_t k = firstWet; k < lower.size(); ++k) {
        const double area = static_cast<double>(flood.Case.Event().ClassArea[k]);
        EXPECT_NEAR(cellsOfClass[k] * cellM * cellM, area, 0.01 * area) << "class " << lower[k];
    }
}

INSTANTIATE_TEST_SUITE_P(CellSizes, FloodRasterCells, ::testing::Values(0.25, 0.35));

// 0.08 m cells give 1000 x 1250 cells, more than one strip of the writer:
// every cell well inside the water holds the valley's depth, also along the
// strips' seams.
TEST(FloodRasters, StripsOfALargeRasterJoinWithoutGaps) {
    TValleyFlood flood;
    const std::string folder = FreshTestFolder("raster_");
    flood.Write(folder, 0.08, "");
    const TRasterFile depth = ReadRaster(folder + "v_tiefe.tif");
    ASSERT_GT(static_cast<long long>(depth.Columns) * depth.Rows, 1 << 20);
    int wrong = 0, checked = 0;
    for (int j = 0; j < depth.Rows; ++j) {
        for (int i = 0; i < depth.Columns; ++i) {
            const double x = depth.CentreX(i), y = depth.CentreY(j);
            if (ValleyDepthM(x, y) > 0.05 && y > 0.1 && y < 99.9) {
                ++checked;
                wrong += std::fabs(depth.At(0, i, j) - ValleyDepthM(x, y)) > 0.01;
            }
        }
    }
    EXPECT_GT(checked, 500000);
    EXPECT_EQ(wrong, 0);
}

// The strips' rows are shared out among the threads: the files are the same
// byte for byte on one thread and on several.
TEST(FloodRasters, AreTheSameFilesOnAnyNumberOfThreads) {
    TValleyFlood flood;
    const auto bytesOf = [](const std::string& fileName) {
        std::ifstream file(fileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    std::vector<std::string> depths, levels;
    for (int count : {1, 2, 8}) {
        const TThreads threads(count);
        const std::string folder = FreshTestFolder("raster_threads_" + std::to_string(count));
        flood.Write(folder, 0.08, "");
        depths.push_back(bytesOf(folder + "v_tiefe.tif"));
        levels.push_back(bytesOf(folder + "v_wsp.tif"));
    }
    ASSERT_GT(depths[0].size(), 100000u);
    for (size_t k = 1; k < depths.size(); ++k) {
        EXPECT_TRUE(depths[k] == depths[0]) << k;
        EXPECT_TRUE(levels[k] == levels[0]) << k;
    }
}

struct TProjectionCase {
    const char* Name;
    std::string Prj;
    // What gdalinfo shows of the coordinate system; empty: none.
    std::string Shown;
    bool Warned;
};

void PrintTo(const TProjectionCase& c, std::ostream* out) {
    *out << c.Name;
}

class FloodRasterFiles : public ::testing::TestWithParam<TProjectionCase> {};

// 0.1 m cells give 1000 rows, so the files have overviews.
TEST_P(FloodRasterFiles, AreCloudOptimisedGeoTiffsInTheInputsCoordinateSystem) {
    const TProjectionCase& c = GetParam();
    TValleyFlood flood;
    const std::string folder = FreshTestFolder("raster_");
    flood.Write(folder, 0.1, c.Prj);
    for (const char* name : {"v_tiefe.tif", "v_wsp.tif"}) {
        const std::string info = GdalInfo(folder, name);
        EXPECT_TRUE(Contains(info, "Driver: GTiff/GeoTIFF")) << info;
        EXPECT_TRUE(Contains(info, "  LAYOUT=COG\n")) << info;
        EXPECT_TRUE(Contains(info, "  COMPRESSION=DEFLATE\n")) << info;
        EXPECT_TRUE(Contains(info, "Block=512x512 Type=Float32")) << info;
        EXPECT_TRUE(Contains(info, "NoData Value=-9999\n")) << info;
        EXPECT_TRUE(Contains(info, "  PREDICTOR=3\n")) << info;
        EXPECT_TRUE(Contains(info, "Size is 790, 1000\n")) << info;
        EXPECT_TRUE(Contains(info, "Overviews: 395x500\n")) << info;
        if (c.Shown.empty()) {
            EXPECT_FALSE(Contains(info, "Coordinate System is:")) << info;
        } else {
            EXPECT_TRUE(Contains(info, c.Shown)) << info;
        }
        EXPECT_FALSE(std::filesystem::exists(folder + name + ".tmp"));
    }
    EXPECT_EQ(HasWarning(flood.Case.Reports, 4703), c.Warned);
}

INSTANTIATE_TEST_SUITE_P(
    Projections, FloodRasterFiles,
    ::testing::Values(
        TProjectionCase{"EsriPrj", kGaussKruegerPrj,
                        "Coordinate System is:\nPROJCRS[\"DHDN / 3-degree Gauss-Kruger zone 3\"",
                        false},
        TProjectionCase{"NoPrj", "", "", false},
        TProjectionCase{"UnreadablePrj", "GEOGCS[nicht lesbar\n", "", true}),
    [](const auto& test) { return std::string(test.param.Name); });

// One quadrilateral, a rhombus with a short and a long diagonal, depth 1 m
// at the two ends of the long one and 0 at the ends of the short one. Split
// along the short diagonal, the depth at (x, y) is 1 m · (1 - |s| / half)
// along the long axis s; split along the long one it would be 1 m there.
struct TRhombusCase {
    const char* Name;
    // Half diagonals (cm) along x and y.
    int HalfX, HalfY;
};

void PrintTo(const TRhombusCase& c, std::ostream* out) {
    *out << c.Name;
}

// The linear interpolation at (x, y) over the triangle of the nodes a, b, c
// with the values v.
double PlaneAt(const TNodeList& nodes, std::array<int, 3> corner, std::array<double, 3> v, double x,
               double y) {
    const TNode *a = nodes[corner[0]], *b = nodes[corner[1]], *c = nodes[corner[2]];
    const double det = (b->X - a->X) * (c->Y - a->Y) - (b->Y - a->Y) * (c->X - a->X);
    const double wb = ((x - a->X) * (c->Y - a->Y) - (y - a->Y) * (c->X - a->X)) / det;
    const double wc = ((b->X - a->X) * (y - a->Y) - (b->Y - a->Y) * (x - a->X)) / det;
    return v[0] * (1 - wb - wc) + v[1] * wb + v[2] * wc;
}

class FloodRasterQuadrilateral : public ::testing::TestWithParam<TRhombusCase> {};

TEST_P(FloodRasterQuadrilateral, IsSplitAlongItsShorterDiagonalAsTheContouringSplitsIt) {
    const TRhombusCase& c = GetParam();
    TDepthMesh mesh;
    const bool longX = c.HalfX > c.HalfY;
    mesh.Nodes.Add(new TNode(1, -c.HalfX, 0, 500, kNoWsp));
    mesh.Nodes.Add(new TNode(2, 0, -c.HalfY, 510, kNoWsp));
    mesh.Nodes.Add(new TNode(3, c.HalfX, 0, 520, kNoWsp));
    mesh.Nodes.Add(new TNode(4, 0, c.HalfY, 530, kNoWsp));
    mesh.Elements.Add(new TElement(mesh.Nodes[0], mesh.Nodes[1], mesh.Nodes[2], mesh.Nodes[3]));
    const std::vector<int> depths =
        longX ? std::vector<int>{100, 0, 100, 0} : std::vector<int>{0, 100, 0, 100};
    mesh.Finish(depths);
    mesh.Contour({0});
    ASSERT_EQ(mesh.Rings.size(), 1u);
    // Node 4 has no level: it counts with its ground plus its depth.
    const std::vector<int> level = {700, 710, 720, kNoWsp};
    const double levelOf[4] = {700, 710, 720, 530.0 + depths[3]};
    const std::string folder = FreshTestFolder("raster_");
    WriteFloodRasters(mesh.Graph, MeshTriangles(mesh.Graph), mesh.Depth, level, mesh.Rings, 0.5, "",
                      folder + "r_tiefe.tif", folder + "r_wsp.tif");
    const TRasterFile depth = ReadRaster(folder + "r_tiefe.tif");
    const TRasterFile wsp = ReadRaster(folder + "r_wsp.tif");
    ASSERT_EQ(depth.Columns, 2 * c.HalfX / 50);
    ASSERT_EQ(depth.Rows, 2 * c.HalfY / 50);
    int valued = 0;
    for (int j = 0; j < depth.Rows; ++j) {
        for (int i = 0; i < depth.Columns; ++i) {
            const double x = depth.CentreX(i) * 100, y = depth.CentreY(j) * 100;
            const double d = depth.At(0, i, j);
            // Centres on the outline are left to the scanline's rule.
            const double outline = std::fabs(x) / c.HalfX + std::fabs(y) / c.HalfY;
            if (outline >= 1) {
                if (outline > 1) {
                    EXPECT_EQ(d, -9999.0) << x << " " << y;
                }
                continue;
            }
            ++valued;
            const double along = longX ? std::fabs(x) / c.HalfX : std::fabs(y) / c.HalfY;
            EXPECT_NEAR(d, along, 1e-6) << x << " " << y;
            // The level's plane over the same triangle: the far corner of
            // the long diagonal and both ends of the short one.
            const int far = longX ? (x < 0 ? 0 : 2) : (y < 0 ? 1 : 3);
            const int first = longX ? 1 : 0, second = longX ? 3 : 2;
            const double expected = PlaneAt(mesh.Nodes, {far, first, second},
                                            {levelOf[far], levelOf[first], levelOf[second]}, x, y);
            EXPECT_NEAR(wsp.At(0, i, j), expected / 100, 1e-4) << x << " " << y;
        }
    }
    EXPECT_GT(valued, 8);
}

INSTANTIATE_TEST_SUITE_P(Rhombi, FloodRasterQuadrilateral,
                         ::testing::Values(TRhombusCase{"LongAlongX", 400, 100},
                                           TRhombusCase{"LongAlongY", 150, 350}),
                         [](const auto& test) { return std::string(test.param.Name); });

// A square mesh of 4 m (depth 50 cm + x / 8, level 500 cm + y / 10) under a
// ring that reaches 4 cm beyond it on every side: with 2 cm cells the
// centres 1 cm beyond the mesh (as a ring rounded to whole cm can reach)
// take the plane of the nearest triangle, those 3 cm beyond stay NoData.
TEST(FloodRasters, CentresWithin2CmBeyondTheMeshTakeThePlaneOfTheNearestTriangle) {
    TDepthMesh mesh;
    const TGrid square{0, 0, 2, 2, 400};
    AddGridNodes(&mesh.Nodes, square, [](int, int) { return 0; });
    AddGridQuads(&mesh.Elements, mesh.Nodes, square);
    mesh.Finish({50, 100, 50, 100});
    const std::vector<int> level = {500, 500, 540, 540};
    TErgebnisPolygonList rings;
    TErgebnisPolygon* ring = new TErgebnisPolygon(0);
    for (const auto& [x, y] : {std::pair{-4, -4}, {404, -4}, {404, 404}, {-4, 404}}) {
        ring->AddPoint(x, y, 0);
    }
    rings.push_back(ring);
    const std::string folder = FreshTestFolder("raster_");
    WriteFloodRasters(mesh.Graph, MeshTriangles(mesh.Graph), mesh.Depth, level, rings, 0.02, "",
                      folder + "t.tif", folder + "w.tif");
    const TRasterFile depth = ReadRaster(folder + "t.tif");
    const TRasterFile wsp = ReadRaster(folder + "w.tif");
    ASSERT_EQ(depth.Columns, 204);
    ASSERT_EQ(depth.Rows, 204);
    int valued = 0;
    for (int j = 0; j < depth.Rows; ++j) {
        for (int i = 0; i < depth.Columns; ++i) {
            const double x = depth.CentreX(i) * 100, y = depth.CentreY(j) * 100;
            const double beyond =
                std::hypot(std::max({-x, x - 400, 0.0}), std::max({-y, y - 400, 0.0}));
            const double d = depth.At(0, i, j);
            if (beyond > 2) {
                EXPECT_EQ(d, -9999.0) << x << " " << y;
                continue;
            }
            ++valued;
            EXPECT_NEAR(d, (50 + x / 8) / 100, 1e-5) << x << " " << y;
            EXPECT_NEAR(wsp.At(0, i, j), (500 + y / 10) / 100, 1e-5) << x << " " << y;
        }
    }
    EXPECT_EQ(valued, 202 * 202);
}

// A square element with one corner under water: split along the diagonal
// from its first corner, one triangle has depth 0 at every corner, which is
// water of the class from 0 m.
TEST(FloodRasters, ATriangleAtDepthZeroInTheWaterHasDepthZero) {
    TDepthMesh mesh;
    const TGrid square{-300, -500, 2, 2, 400};
    AddGridNodes(&mesh.Nodes, square, [](int, int) { return 0; });
    AddGridQuads(&mesh.Elements, mesh.Nodes, square);
    // Nodes row by row from the south-west: water only at the north-west.
    mesh.Finish({0, 0, 120, 0});
    mesh.Contour({0});
    const std::string folder = FreshTestFolder("raster_");
    WriteFloodRasters(mesh.Graph, MeshTriangles(mesh.Graph), mesh.Depth, {0, 0, 120, 0}, mesh.Rings,
                      0.5, "", folder + "t.tif", folder + "w.tif");
    const TRasterFile depth = ReadRaster(folder + "t.tif");
    ASSERT_EQ(depth.Columns, 8);
    ASSERT_EQ(depth.Rows, 8);
    for (int j = 0; j < depth.Rows; ++j) {
        for (int i = 0; i < depth.Columns; ++i) {
            // From the south-west corner: the south-east triangle is dry
            // ground at depth 0, the north-west one rises to 1.2 m.
            const double u = depth.CentreX(i) * 100 + 300, v = depth.CentreY(j) * 100 + 500;
            const double expected = u > v ? 0.0 : 1.2 * (v - u) / 400;
            EXPECT_NEAR(depth.At(0, i, j), expected, 1e-5) << u << " " << v;
        }
    }
}

// The same square under a ring 1 cm beyond it whose sides pass through the
// centres of 2 cm cells: a centre on the west or the south side is inside,
// one on the east or the north side outside.
TEST(FloodRasters, CentresOnTheRingsSidesCountOnTheWestAndTheSouthOnly) {
    TDepthMesh mesh;
    const TGrid square{0, 0, 2, 2, 400};
    AddGridNodes(&mesh.Nodes, square, [](int, int) { return 0; });
    AddGridQuads(&mesh.Elements, mesh.Nodes, square);
    mesh.Finish({50, 100, 50, 100});
    TErgebnisPolygonList rings;
    TErgebnisPolygon* ring = new TErgebnisPolygon(0);
    for (const auto& [x, y] : {std::pair{-1, -1}, {401, -1}, {401, 401}, {-1, 401}}) {
        ring->AddPoint(x, y, 0);
    }
    rings.push_back(ring);
    const std::string folder = FreshTestFolder("raster_");
    WriteFloodRasters(mesh.Graph, MeshTriangles(mesh.Graph), mesh.Depth, mesh.Depth, rings, 0.02,
                      "", folder + "t.tif", folder + "w.tif");
    const TRasterFile depth = ReadRaster(folder + "t.tif");
    ASSERT_EQ(depth.Columns, 202);
    ASSERT_EQ(depth.Rows, 202);
    int wrong = 0;
    for (int j = 0; j < depth.Rows; ++j) {
        for (int i = 0; i < depth.Columns; ++i) {
            const double x = depth.CentreX(i) * 100, y = depth.CentreY(j) * 100;
            const bool inside = x < 400.5 && y < 400.5;
            wrong += inside != (depth.At(0, i, j) != -9999.0);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(depth.At(0, 0, 201), -9999.0) << "south-west corner";
    EXPECT_EQ(depth.At(0, 201, 201), -9999.0) << "south-east corner";
    EXPECT_EQ(depth.At(0, 0, 0), -9999.0) << "north-west corner";
}

TEST(FloodRasters, WithoutWaterAreOneNoDataCellAtTheSouthWestCornerOfTheMesh) {
    TDepthMesh mesh;
    AddGridNodes(&mesh.Nodes, TGrid{-1230, -470, 3, 3, 500}, [](int, int) { return 0; });
    AddGridQuads(&mesh.Elements, mesh.Nodes, TGrid{-1230, -470, 3, 3, 500});
    mesh.Finish(std::vector<int>(9, -5));
    mesh.Contour({0});
    ASSERT_TRUE(mesh.Rings.empty());
    const std::string folder = FreshTestFolder("raster_");
    WriteFloodRasters(mesh.Graph, MeshTriangles(mesh.Graph), mesh.Depth, std::vector<int>(9, -5),
                      mesh.Rings, 2, "", folder + "t.tif", folder + "w.tif");
    for (const char* name : {"t.tif", "w.tif"}) {
        const TRasterFile raster = ReadRaster(folder + name);
        ASSERT_EQ(raster.Columns, 1);
        ASSERT_EQ(raster.Rows, 1);
        EXPECT_EQ(raster.At(0, 0, 0), -9999.0);
        EXPECT_EQ(raster.Transform[0], -14.0);
        EXPECT_EQ(raster.Transform[3], -4.0);
    }
}

TEST(FloodRasters, LimitsHoldUpToTheirValues) {
    const auto fits = [](long long columns, long long rows) {
        TCellGrid grid;
        grid.Columns = columns;
        grid.Rows = rows;
        return FitsRasterLimits(grid);
    };
    EXPECT_TRUE(fits(kMostRasterSide, kMostRasterCells / kMostRasterSide));
    EXPECT_TRUE(fits(kMostRasterCells / kMostRasterSide, kMostRasterSide));
    EXPECT_FALSE(fits(kMostRasterSide + 1, 1));
    EXPECT_FALSE(fits(1, kMostRasterSide + 1));
    EXPECT_FALSE(fits(kMostRasterSide, kMostRasterCells / kMostRasterSide + 1));
}

TEST(FloodRasters, TooManyCellsAreError4701AndWriteNothing) {
    TValleyFlood flood;
    const std::string folder = FreshTestFolder("raster_");
    EXPECT_THROW(flood.Write(folder, 0.0001, ""), std::runtime_error);
    EXPECT_TRUE(HasError(flood.Case.Reports, 4701));
    EXPECT_TRUE(Contains(flood.Case.Reports.ErrorText(), "'" + folder + "v_tiefe.tif'"));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The level file cannot be created: a folder holds its name. The depth
// file is whole, and no temporary file is left.
TEST(FloodRasters, AFileGdalCannotWriteIsError4702WithGdalsMessage) {
    TValleyFlood flood;
    const std::string folder = FreshTestFolder("raster_");
    std::filesystem::create_directory(folder + "v_wsp.tif");
    EXPECT_THROW(flood.Write(folder, 0.5, ""), std::runtime_error);
    const std::string errors = flood.Case.Reports.ErrorText();
    EXPECT_EQ(ReportedCodes(errors), std::vector<int>{4702});
    EXPECT_TRUE(
        Contains(errors, "GDAL kann die Datei '" + folder + "v_wsp.tif' nicht schreiben:\n"))
        << errors;
    EXPECT_FALSE(Contains(errors, "nicht schreiben:\n(ohne Meldung)")) << errors;
    EXPECT_GT(ReadRaster(folder + "v_tiefe.tif").Columns, 0) << "written before the level file";
    EXPECT_FALSE(std::filesystem::exists(folder + "v_tiefe.tif.tmp"));
    EXPECT_FALSE(std::filesystem::exists(folder + "v_wsp.tif.tmp"));
}

TEST(FloodRasters, AMissingFolderIsError4702) {
    TValleyFlood flood;
    const std::string folder = FreshTestFolder("raster_") + "fehlt/";
    EXPECT_THROW(flood.Write(folder, 0.5, ""), std::runtime_error);
    const std::string errors = flood.Case.Reports.ErrorText();
    EXPECT_EQ(ReportedCodes(errors), std::vector<int>{4702});
    EXPECT_TRUE(Contains(errors, "'" + folder + "v_tiefe.tif'")) << errors;
}

} // namespace

} // namespace floodlib
