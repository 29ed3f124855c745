// The terrain samples: point clouds as XYZ text and point shapefiles, an
// ESRI ASCII grid, two triangulated terrain directories and a 2DM mesh.
// Every coordinate is a whole centimetre (written in metres, so that the
// loaders' rounding gives it back exactly); heights are in metres.

#include "samples.h"
#include "support/random.h"
#include "support/shape_fixture.h"
#include "terrain_mesh.h"

#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace floodlib {

namespace {

// A sample point: X and Y in whole centimetres, Z in metres.
struct TTerrainPoint {
    long long X;
    long long Y;
    double Z;
};

// A triangulated terrain: its nodes (numbered from 1 in this order), its
// triangles and its hull, with the preamble that the hull file starts with.
struct TTinSample {
    std::vector<TTerrainPoint> Points;
    std::vector<TMeshTriangle> Triangles;
    std::vector<int> Hull;     // indices into Points, in the order of the hull polygon
    std::vector<int> NoHeight; // indices of the nodes written without height
    std::vector<int32_t> HullPreamble;
};

// Seeds found by trying: under the first, the quadtree of dgm.shp returns
// nodes 54 first and 35 last around node 46; under the second, dgmtin2 keeps
// 19 nodes in 28 triangles.
constexpr uint64_t kTinOrderSeed = 5;
constexpr uint64_t kSmallTinSeed = 21;

constexpr double kPi = 3.14159265358979323846;

double Metres(long long cm) {
    return static_cast<double>(cm) * 0.01;
}

// Heights of a valley: its floor runs through (AxisX, AxisY) in direction
// Angle and falls by Slope per metre; the sides rise by Depth over about Width
// metres; a gentle pattern of hills lies over everything.
struct TValley {
    double AxisX;      // cm
    double AxisY;      // cm
    double Angle;      // radians
    double Base;       // m
    double Slope;      // m per m
    double Depth;      // m
    double Width;      // m
    double Hills;      // m
    double HillLength; // m

    double HeightAt(long long x, long long y) const {
        const double dx = (static_cast<double>(x) - AxisX) * 0.01;
        const double dy = (static_cast<double>(y) - AxisY) * 0.01;
        const double along = dx * std::cos(Angle) + dy * std::sin(Angle);
        const double across = -dx * std::sin(Angle) + dy * std::cos(Angle);
        const double side = Depth * (1.0 - std::exp(-(across / Width) * (across / Width)));
        const double hills = Hills * std::sin(dx / HillLength) * std::cos(dy / (1.3 * HillLength));
        return std::round((Base - Slope * along + side + hills) * 100.0) * 0.01;
    }
};

void SetHeights(std::vector<TTerrainPoint>* points, const TValley& valley) {
    for (TTerrainPoint& p : *points)
        p.Z = valley.HeightAt(p.X, p.Y);
}

long long RandomCm(TSampleRandom* random, long long low, long long high) {
    return low + static_cast<long long>(random->Next() % static_cast<uint64_t>(high - low + 1));
}

bool FarFromAll(const std::vector<TTerrainPoint>& points, long long x, long long y,
                double minDist) {
    for (const TTerrainPoint& p : points)
        if (std::hypot(static_cast<double>(p.X - x), static_cast<double>(p.Y - y)) < minDist)
            return false;
    return true;
}

// Adds count points drawn in the box [x0, x1] x [y0, y1] that the filter
// accepts and that keep minDist (cm) to every point so far.
template <typename TFilter>
void AddDarts(std::vector<TTerrainPoint>* points, int count, long long x0, long long x1,
              long long y0, long long y1, double minDist, TSampleRandom* random, TFilter accept) {
    for (int attempts = 0; count > 0; ++attempts) {
        if (attempts > 10000000)
            FailSamples("the dart sampler found no room");
        const long long x = RandomCm(random, x0, x1);
        const long long y = RandomCm(random, y0, y1);
        if (accept(x, y) && FarFromAll(*points, x, y, minDist)) {
            points->push_back({x, y, 0.0});
            --count;
        }
    }
}

// Points on a jittered lattice of cells dx x dy (cm), row by row from
// (x0, y0), cols cells per row, until count points exist; each point lies
// in the middle 60 % of its cell.
std::vector<TTerrainPoint> JitteredRows(int count, long long x0, long long y0, int cols,
                                        long long dx, long long dy, TSampleRandom* random) {
    std::vector<TTerrainPoint> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const long long cellX = x0 + (i % cols) * dx;
        const long long cellY = y0 + (i / cols) * dy;
        points.push_back({cellX + RandomCm(random, dx / 5, dx - dx / 5),
                          cellY + RandomCm(random, dy / 5, dy - dy / 5), 0.0});
    }
    return points;
}

// Repeats count points of the list at later positions, at or after firstTarget.
void InsertDuplicates(std::vector<TTerrainPoint>* points, int count, size_t firstTarget,
                      TSampleRandom* random) {
    for (int i = 0; i < count; ++i) {
        const size_t target = firstTarget + random->Next() % (points->size() - firstTarget);
        const TTerrainPoint copy = (*points)[random->Next() % target];
        points->insert(points->begin() + static_cast<long>(target), copy);
    }
}

template <typename T> void Shuffle(std::vector<T>* items, TSampleRandom* random) {
    for (size_t i = items->size(); i > 1; --i)
        std::swap((*items)[i - 1], (*items)[random->Next() % i]);
}

std::vector<TMeshPoint> MeshPoints(const std::vector<TTerrainPoint>& points) {
    std::vector<TMeshPoint> mesh;
    mesh.reserve(points.size());
    for (const TTerrainPoint& p : points)
        mesh.push_back({p.X, p.Y});
    return mesh;
}

// A Delaunay triangulation of the points, checked against the count that
// every triangulation of them has.
std::vector<TMeshTriangle> CheckedTriangles(const std::vector<TTerrainPoint>& points) {
    const std::vector<TMeshPoint> mesh = MeshPoints(points);
    std::vector<TMeshTriangle> triangles = DelaunayTriangles(mesh);
    const size_t expected = 2 * points.size() - 2 - ConvexHull(mesh).size();
    if (triangles.size() != expected)
        FailSamples("the triangulation of a sample lost triangles");
    return triangles;
}

// ---------------------------------------------------------------- writers

void WriteXyz(const std::string& name, const std::vector<TTerrainPoint>& points) {
    FILE* file = CreateSampleFile(name, "w");
    std::fputs("X Y Z\n", file);
    for (const TTerrainPoint& p : points)
        std::fprintf(file, "%.2f %.2f %.2f\n", Metres(p.X), Metres(p.Y), p.Z);
    std::fclose(file);
}

// A point shapefile; the heights go into the column zField (double) when one
// is named, otherwise into the points' own Z and a column ID.
void WritePointShape(const std::string& folder, const std::string& base,
                     const std::vector<TTerrainPoint>& points, int shapeType, const char* zField) {
    const std::string shpName = folder + "/" + base + ".shp";
    std::vector<TFixtureShape> shapes;
    for (const TTerrainPoint& p : points)
        shapes.push_back({{{Metres(p.X), Metres(p.Y), p.Z}}});
    const TFixtureField field = zField != nullptr ? TFixtureField{zField, FTDouble, 12, 2}
                                                  : TFixtureField{"ID", FTInteger, 9, 0};
    DBFHandle dbf = CreateFixtureTable(folder + "/" + base + ".dbf", {field});
    if (!WriteFixtureShapes(shpName, shapeType, shapes) || dbf == nullptr)
        FailSamples("cannot write " + shpName);
    for (size_t i = 0; i < points.size(); ++i) {
        if (zField != nullptr)
            DBFWriteDoubleAttribute(dbf, static_cast<int>(i), 0, points[i].Z);
        else
            DBFWriteIntegerAttribute(dbf, static_cast<int>(i), 0, static_cast<int>(i) + 1);
    }
    DBFClose(dbf);
    WriteSampleProjection(folder, base);
}

void PutBigEndian(FILE* file, const void* value, size_t size) {
    unsigned char bytes[8];
    std::memcpy(bytes, value, size);
    std::reverse(bytes, bytes + size);
    std::fwrite(bytes, 1, size, file);
}

void PutInt32(FILE* file, int32_t value) {
    PutBigEndian(file, &value, 4);
}

// A triangulated terrain directory: node coordinates, heights (the nodes
// listed in noHeight get the missing-height marker), triangles (node numbers
// from 1) and the hull after its preamble.
void WriteTin(const std::string& dir, const TTinSample& tin) {
    FILE* xy = CreateSampleFile(dir + "/tnxy.adf", "wb");
    FILE* z = CreateSampleFile(dir + "/tnz.adf", "wb");
    for (size_t i = 0; i < tin.Points.size(); ++i) {
        const TTerrainPoint& p = tin.Points[i];
        const double x = Metres(p.X), y = Metres(p.Y);
        PutBigEndian(xy, &x, 8);
        PutBigEndian(xy, &y, 8);
        const bool missing = std::find(tin.NoHeight.begin(), tin.NoHeight.end(),
                                       static_cast<int>(i)) != tin.NoHeight.end();
        const float height = missing ? 3.4e38f : static_cast<float>(p.Z);
        PutBigEndian(z, &height, 4);
    }
    std::fclose(xy);
    std::fclose(z);
    FILE* nod = CreateSampleFile(dir + "/tnod.adf", "wb");
    for (const TMeshTriangle& t : tin.Triangles)
        for (int corner : t)
            PutInt32(nod, corner + 1);
    std::fclose(nod);
    FILE* hul = CreateSampleFile(dir + "/thul.adf", "wb");
    for (int32_t value : tin.HullPreamble)
        PutInt32(hul, value);
    for (int index : tin.Hull)
        PutInt32(hul, index + 1);
    std::fclose(hul);
}

// A 2DM mesh whose triangles stand before the nodes they use.
void Write2dm(const std::string& name, const std::vector<TTerrainPoint>& points,
              const std::vector<TMeshTriangle>& triangles) {
    FILE* file = CreateSampleFile(name, "w");
    std::fputs("MESH2D\nMESHNAME \"dgm\"\n", file);
    for (size_t i = 0; i < triangles.size(); ++i)
        std::fprintf(file, "E3T %zu %d %d %d 1\n", i + 1, triangles[i][0] + 1, triangles[i][1] + 1,
                     triangles[i][2] + 1);
    for (size_t i = 0; i < points.size(); ++i)
        std::fprintf(file, "ND %zu %.2f %.2f %.2f\n", i + 1, Metres(points[i].X),
                     Metres(points[i].Y), points[i].Z);
    std::fclose(file);
}

// ---------------------------------------------------------------- samples

// Ten points of a small slope, two of them written twice.
std::vector<TTerrainPoint> SmallCloud() {
    TSampleRandom random(11);
    std::vector<TTerrainPoint> points;
    AddDarts(&points, 10, 350120000, 350140000, 587240000, 587255000, 3000.0, &random,
             [](long long, long long) { return true; });
    SetHeights(&points, {350120000, 587240000, 0.4, 112.0, 0.01, 6.0, 90.0, 0.8, 60.0});
    points.insert(points.begin() + 6, points[2]);
    points.push_back(points[4]);
    return points;
}

// The dgm_gross cloud: 25 points on an ellipse form its hull, the four
// lookup points and two dense spots of the quadtree suite lie inside, and
// darts fill the rest.
constexpr long long kGrossX = 350000000; // cm, corner of the quadtree suite's root rectangle
constexpr long long kGrossY = 587160000;

std::vector<TTerrainPoint> GrossCloud() {
    TSampleRandom random(1126);
    std::vector<TTerrainPoint> points;
    const double centreX = kGrossX + 75000.0, centreY = kGrossY + 120000.0;
    const double axisX = 73000.0, axisY = 118000.0;
    for (int k = 0; k < 25; ++k) {
        const double angle = (k + 0.4 * random.Uniform()) * 2.0 * kPi / 25.0;
        points.push_back({std::llround(centreX + axisX * std::cos(angle)),
                          std::llround(centreY + axisY * std::sin(angle)), 0.0});
    }
    const long long lookups[4][2] = {{350051407, 587273750},
                                     {350039678, 587216726},
                                     {350122901, 587269463},
                                     {350117145, 587279638}};
    for (const auto& lookup : lookups)
        points.push_back({lookup[0], lookup[1], 0.0});
    // Around the centre of the 20 m and 40 m searches: 4 points within 18 m,
    // 11 more between 23 m and 38 m; one point 8 m from the 15 m search.
    const double spotX = 350121497.0, spotY = 587287087.0;
    for (int k = 0; k < 15; ++k) {
        const double radius = k < 4 ? 600.0 + 300.0 * k : 2300.0 + 140.0 * (k - 4);
        const double angle = 2.4 * k + 0.3 * random.Uniform();
        points.push_back({std::llround(spotX + radius * std::cos(angle)),
                          std::llround(spotY + radius * std::sin(angle)), 0.0});
    }
    const double loneX = 350111497.0, loneY = 587277087.0;
    points.push_back({std::llround(loneX + 560.0), std::llround(loneY - 570.0), 0.0});
    AddDarts(&points, 1126 - static_cast<int>(points.size()), kGrossX, kGrossX + 150000, kGrossY,
             kGrossY + 240000, 2000.0, &random, [&](long long x, long long y) {
                 const double u = (x - centreX) / axisX, v = (y - centreY) / axisY;
                 return u * u + v * v < 0.64 && std::hypot(x - spotX, y - spotY) > 5500.0 &&
                        std::hypot(x - loneX, y - loneY) > 2500.0;
             });
    Shuffle(&points, &random);
    SetHeights(&points, {kGrossX + 70000.0, kGrossY, 1.45, 96.0, 0.004, 14.0, 260.0, 2.5, 180.0});
    return points;
}

// An ESRI grid of 300 x 250 cells of 1100 m; its north-east corner of
// 75 x 50 cells has no data.
constexpr int kGridCols = 300;
constexpr int kGridRows = 250;
constexpr int kGridCellSize = 1100;       // m
constexpr long long kGridWest = 8012350;  // m, lower left corner
constexpr long long kGridSouth = 2412150; // m
constexpr int kNoDataCols = 75;
constexpr int kNoDataRows = 50;

void WriteGrid(const std::string& name, const TSampleGrid& grid) {
    FILE* file = CreateSampleFile(name, "w");
    std::fprintf(file,
                 "ncols         %d\nnrows         %d\nxllcorner     %.0f\nyllcorner     %.0f\n"
                 "cellsize      %.0f\nNODATA_value  %.0f\n",
                 grid.Cols, grid.Rows, grid.West, grid.South, grid.CellSize, grid.NoData);
    for (int row = 0; row < grid.Rows; ++row) {
        for (int col = 0; col < grid.Cols; ++col) {
            if (col > 0)
                std::fputc(' ', file);
            const double value = grid.Values[static_cast<size_t>(row) * grid.Cols + col];
            if (value == grid.NoData)
                std::fprintf(file, "%.0f", value);
            else
                std::fprintf(file, "%.2f", value);
        }
        std::fputc('\n', file);
    }
    std::fclose(file);
}

// The dgm2 cloud: a jittered lattice of about 1.15 m whose part inside the
// boundary box of the file suite is a lattice of its own with exactly
// 449 x 63 points, with a margin of 30 cm around the box.
constexpr long long kBoxWest = 349478100, kBoxEast = 349516400; // cm
constexpr long long kBoxSouth = 587483400, kBoxNorth = 587493600;

std::vector<TTerrainPoint> Dgm2Cloud() {
    TSampleRandom random(156249);
    std::vector<TTerrainPoint> points;
    points.reserve(156249);
    const long long cell = 115, west = 349474000, south = 587470000;
    const int cols = 400;
    const int outside = 156249 - 449 * 63;
    for (long long i = 0; static_cast<int>(points.size()) < outside; ++i) {
        const long long x = west + (i % cols) * cell + RandomCm(&random, cell / 5, cell - cell / 5);
        const long long y =
            south + (i / cols) * cell + RandomCm(&random, cell / 5, cell - cell / 5);
        if (x < kBoxWest - 30 || x > kBoxEast + 30 || y < kBoxSouth - 30 || y > kBoxNorth + 30)
            points.push_back({x, y, 0.0});
    }
    const std::vector<TTerrainPoint> box =
        JitteredRows(449 * 63, kBoxWest, kBoxSouth, 449, (kBoxEast - kBoxWest) / 449,
                     (kBoxNorth - kBoxSouth) / 63, &random);
    points.insert(points.end(), box.begin(), box.end());
    SetHeights(&points, {349490000.0, 587470000.0, 1.1, 74.0, 0.003, 6.5, 90.0, 0.6, 35.0});
    return points;
}

// The cloud behind dgm.shp and the TIN in dgmtin: a convex ring of 30 points
// just inside the file suite's boundary box (its north-west corner is node 46
// of the node suite), 41 points well inside the ring, and 43 points outside
// the box, 8 of which form the hull. The order is drawn from orderSeed.
constexpr long long kTinBox[4] = {807711500, 826648700, 246716800,
                                  262559500}; // x0, x1, y0, y1 (cm)
constexpr long long kNode46[2] = {808089533, 262365914};

std::vector<TTerrainPoint> TinCloud(uint64_t orderSeed) {
    TSampleRandom random(2180);
    const long long x0 = kTinBox[0], x1 = kTinBox[1], y0 = kTinBox[2], y1 = kTinBox[3];
    std::vector<TTerrainPoint> hull, ring;
    const double centreX = 0.5 * (x0 + x1), centreY = 0.5 * (y0 + y1);
    for (int k = 0; k < 8; ++k) {
        const double angle = (22.5 + 45.0 * k + 10.0 * (random.Uniform() - 0.5)) * kPi / 180.0;
        hull.push_back({std::llround(centreX + 17500000.0 * std::cos(angle)),
                        std::llround(centreY + 15500000.0 * std::sin(angle)), 0.0});
    }
    // Ring corners NW, SW, SE, NE; each side bulges towards the box edge.
    const long long corners[4][2] = {{kNode46[0], kNode46[1]},
                                     {x0 + 400000, y0 + 400000},
                                     {x1 - 400000, y0 + 400000},
                                     {x1 - 400000, y1 - 400000}};
    const int intervals[4] = {7, 8, 7, 8}; // W, S, E, N sides
    const double outward[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (int side = 0; side < 4; ++side) {
        const long long* a = corners[side];
        const long long* b = corners[(side + 1) % 4];
        for (int i = 0; i < intervals[side]; ++i) {
            const double t = static_cast<double>(i) / intervals[side];
            const double bulge = 200000.0 * std::sin(kPi * t);
            ring.push_back({std::llround(a[0] + t * (b[0] - a[0]) + bulge * outward[side][0]),
                            std::llround(a[1] + t * (b[1] - a[1]) + bulge * outward[side][1]),
                            0.0});
        }
    }
    std::vector<TTerrainPoint> all = hull;
    all.insert(all.end(), ring.begin(), ring.end());
    const TTerrainPoint outsideSpot{kNode46[0] - 1400000, kNode46[1] + 1400000, 0.0};
    all.push_back(outsideSpot);
    const auto farFromNode46 = [&](long long x, long long y, double distance) {
        return std::hypot(static_cast<double>(x - kNode46[0]),
                          static_cast<double>(y - kNode46[1])) > distance;
    };
    AddDarts(&all, 41, x0 + 1700000, x1 - 1700000, y0 + 1700000, y1 - 1700000, 1200000.0, &random,
             [&](long long x, long long y) { return farFromNode46(x, y, 3500000.0); });
    AddDarts(&all, 34, x0 - 6000000, x1 + 6000000, y0 - 6000000, y1 + 6000000, 1200000.0, &random,
             [&](long long x, long long y) {
                 const double u = (x - centreX) / 17500000.0, v = (y - centreY) / 15500000.0;
                 const bool nearBox =
                     x > x0 - 1400000 && x < x1 + 1400000 && y > y0 - 1400000 && y < y1 + 1400000;
                 return u * u + v * v < 0.88 * 0.88 && !nearBox && farFromNode46(x, y, 3300000.0);
             });
    // Node 46 is ring point 0 (index 8 of all); its neighbours within 30 km
    // are the ring points 1 and 29 and the outside spot.
    TSampleRandom order(orderSeed);
    std::vector<int> rest;
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
        if (i != 8 && i != 9 && i != 37 && i != 38)
            rest.push_back(i);
    Shuffle(&rest, &order);
    std::vector<int> spots = {9, 37, 38};
    Shuffle(&spots, &order);
    std::vector<int> sequence(all.size(), -1);
    sequence[45] = 8;
    sequence[53] = spots[0];
    sequence[34] = spots[1];
    sequence[order.Next() % 30 + 60] = spots[2];
    size_t next = 0;
    for (int& slot : sequence)
        if (slot < 0)
            slot = rest[next++];
    std::vector<TTerrainPoint> ordered;
    for (int index : sequence)
        ordered.push_back(all[index]);
    SetHeights(&ordered, {centreX, centreY, 0.7, 240.0, 0.0008, 160.0, 50000.0, 40.0, 30000.0});
    return ordered;
}

TTinSample TinSample(uint64_t orderSeed) {
    TTinSample tin;
    tin.Points = TinCloud(orderSeed);
    tin.Triangles = CheckedTriangles(tin.Points);
    tin.Hull = ConvexHull(MeshPoints(tin.Points));
    tin.HullPreamble = {0};
    return tin;
}

// The small TIN of dgmtin2: a hexagon with 16 points inside; one inner node
// has no height, and the hull polygon bends inwards past one hull node.
TTinSample SmallTinSample(uint64_t seed) {
    TSampleRandom random(seed);
    TTinSample tin;
    const double centreX = 350200000.0, centreY = 587300000.0;
    for (int k = 0; k < 6; ++k) {
        const double angle = (k + 0.3 * random.Uniform()) * kPi / 3.0;
        tin.Points.push_back({std::llround(centreX + 20000.0 * std::cos(angle)),
                              std::llround(centreY + 15000.0 * std::sin(angle)), 0.0});
    }
    AddDarts(&tin.Points, 16, 350180000, 350220000, 587285000, 587315000, 2500.0, &random,
             [&](long long x, long long y) {
                 const double u = (x - centreX) / 20000.0, v = (y - centreY) / 15000.0;
                 return u * u + v * v < 0.64;
             });
    SetHeights(&tin.Points, {centreX, centreY, 0.3, 88.0, 0.01, 4.0, 60.0, 0.5, 40.0});
    tin.Triangles = CheckedTriangles(tin.Points);
    tin.NoHeight = {6 + static_cast<int>(random.Next() % 16)};
    // The hull runs round the hexagon but passes the inner point nearest to
    // hexagon node 0 instead of node 0 itself.
    const std::vector<int> hexagon = ConvexHull(
        MeshPoints(std::vector<TTerrainPoint>(tin.Points.begin(), tin.Points.begin() + 6)));
    int nearest = 6;
    for (int i = 6; i < 22; ++i)
        if (std::hypot(static_cast<double>(tin.Points[i].X - tin.Points[0].X),
                       static_cast<double>(tin.Points[i].Y - tin.Points[0].Y)) <
            std::hypot(static_cast<double>(tin.Points[nearest].X - tin.Points[0].X),
                       static_cast<double>(tin.Points[nearest].Y - tin.Points[0].Y)))
            nearest = i;
    for (int index : hexagon)
        tin.Hull.push_back(index == 0 ? nearest : index);
    tin.HullPreamble = {3, 1, -1};
    return tin;
}

} // namespace

TSampleGrid SampleGrid() {
    TSampleGrid grid;
    grid.Cols = kGridCols;
    grid.Rows = kGridRows;
    grid.West = static_cast<double>(kGridWest);
    grid.South = static_cast<double>(kGridSouth);
    grid.CellSize = kGridCellSize;
    const TValley valley{(kGridWest + 150000.0) * 100.0,
                         kGridSouth * 100.0,
                         1.2,
                         320.0,
                         0.0009,
                         180.0,
                         40000.0,
                         35.0,
                         21000.0};
    for (int row = 0; row < kGridRows; ++row) {
        for (int col = 0; col < kGridCols; ++col) {
            if (row < kNoDataRows && col >= kGridCols - kNoDataCols) {
                grid.Values.push_back(grid.NoData);
                continue;
            }
            const long long x = (kGridWest + col * kGridCellSize + kGridCellSize / 2) * 100;
            const long long y =
                (kGridSouth + (kGridRows - 1 - row) * kGridCellSize + kGridCellSize / 2) * 100;
            grid.Values.push_back(valley.HeightAt(x, y));
        }
    }
    return grid;
}

void WriteTerrainSamples(const std::string& folder) {
    WriteXyz(folder + "/dgm.xyz", SmallCloud());

    const std::vector<TTerrainPoint> gross = GrossCloud();
    WriteXyz(folder + "/dgm_gross.xyz", gross);
    Write2dm(folder + "/dgm.2dm", gross, CheckedTriangles(gross));

    TSampleRandom random(43332);
    std::vector<TTerrainPoint> fair =
        JitteredRows(43332, 349800000, 586900000, 314, 250, 250, &random);
    SetHeights(&fair, {349840000.0, 586900000.0, 1.5, 102.0, 0.005, 9.0, 70.0, 1.2, 45.0});
    WriteXyz(folder + "/dgm_ziemlich_gross.xyz", fair);

    std::vector<TTerrainPoint> large =
        JitteredRows(98636, 350200000, 586800000, 400, 200, 200, &random);
    SetHeights(&large, {350240000.0, 586800000.0, 1.3, 98.0, 0.004, 11.0, 85.0, 1.5, 50.0});
    InsertDuplicates(&large, 24, 1, &random);
    WriteXyz(folder + "/dgm_sehr_gross.xyz", large);

    WriteGrid(folder + "/dgm.grd", SampleGrid());

    const TTinSample tin = TinSample(kTinOrderSeed);
    std::vector<TTerrainPoint> shpPoints = tin.Points;
    InsertDuplicates(&shpPoints, 3, 60, &random);
    WritePointShape(folder, "dgm", shpPoints, SHPT_POINT, "Z");
    mkdir((folder + "/dgmtin").c_str(), 0755);
    WriteTin(folder + "/dgmtin", tin);

    mkdir((folder + "/dgmtin2").c_str(), 0755);
    WriteTin(folder + "/dgmtin2", SmallTinSample(kSmallTinSeed));

    WritePointShape(folder, "dgm2", Dgm2Cloud(), SHPT_POINTZ, nullptr);
}

} // namespace floodlib
