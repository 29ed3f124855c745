// The samples of the point suite's second cut: a hydraulic boundary around
// one stretch of a river ("test1.shp") and three straight cross-section
// traces across it ("test1p.shp" with its stations). Cut along the extended
// trace of the lowest station, the boundary loses its western lobe; the
// piece that keeps the traces' hull has 17 of its own vertices, the two cut
// points and its closing point, and starts at the boundary's first vertex
// (324.85 m, 619.82 m).

#include "samples.h"
#include "support/shape_fixture.h"

#include <shapefil.h>

#include <cstdio>
#include <string>
#include <vector>

namespace floodlib {

namespace {

// Whole centimetres, written in metres.
struct TPointSample {
    int X;
    int Y;
};

struct TTraceSample {
    double Km;
    std::vector<TPointSample> Vertices;
};

// Clockwise, the first vertex repeated at the end as shapefiles close their
// rings. Vertices 0 to 16 lie east of the first trace (x = 200 m), 17 to 20
// west of it.
const std::vector<TPointSample> kBoundary = {
    {32485, 61982}, {36010, 62440}, {40130, 63175}, {44560, 62720}, {49215, 62290}, {54070, 62935},
    {58825, 63310}, {64040, 62580}, {69055, 59845}, {71230, 54020}, {71865, 43015}, {70590, 31060},
    {66820, 25235}, {60175, 23840}, {51230, 23690}, {42085, 24175}, {33040, 23960}, {16025, 24530},
    {12170, 33085}, {11840, 52060}, {15590, 61245}, {32485, 61982}};

// North-south traces inside the boundary; their hull lies east of the first.
const std::vector<TTraceSample> kTraces = {
    {1.0, {{20000, 30000}, {20000, 56000}}},
    {1.5, {{40000, 29000}, {40000, 43000}, {40000, 57000}}},
    {2.0, {{60000, 30000}, {60000, 56000}}},
};

// One record in metres.
TFixtureShape InMetres(const std::vector<TPointSample>& vertices) {
    TFixturePart part;
    for (const TPointSample& v : vertices) {
        part.push_back({v.X / 100.0, v.Y / 100.0});
    }
    return {part};
}

void WriteBoundary(const std::string& folder) {
    const std::string name = folder + "/test1.shp";
    if (!WriteFixtureShapes(name, SHPT_POLYGON, {InMetres(kBoundary)})) {
        FailSamples("cannot write " + name);
    }
    WriteSampleProjection(folder, "test1");
}

void WriteTraces(const std::string& folder) {
    const std::string name = folder + "/test1p.shp";
    std::vector<TFixtureShape> shapes;
    for (const TTraceSample& trace : kTraces) {
        shapes.push_back(InMetres(trace.Vertices));
    }
    DBFHandle dbf = CreateFixtureTable(folder + "/test1p.dbf", {{"STATION", FTDouble, 12, 4}});
    if (!WriteFixtureShapes(name, SHPT_ARC, shapes) || dbf == nullptr) {
        FailSamples("cannot write " + name);
    }
    int record = 0;
    for (const TTraceSample& trace : kTraces) {
        DBFWriteDoubleAttribute(dbf, record++, 0, trace.Km);
    }
    DBFClose(dbf);
    WriteSampleProjection(folder, "test1p");
}

} // namespace

void WritePointSamples(const std::string& folder) {
    WriteBoundary(folder);
    WriteTraces(folder);
}

} // namespace floodlib
