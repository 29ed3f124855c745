// The samples of the point suite's second cut: a hydraulic boundary around
// one stretch of a river ("test1.shp") and three straight cross-section
// traces across it ("test1p.shp" with its stations). Cut along the extended
// trace of the lowest station, the boundary loses its western lobe; the
// piece that keeps the traces' hull has 17 of its own vertices, the two cut
// points and its closing point, and starts at the boundary's first vertex
// (324.85 m, 619.82 m).

#include "samples.h"

#include <shapefil.h>

#include <cstdio>
#include <string>
#include <vector>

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

void WriteShape(SHPHandle shp, int type, const std::vector<TPointSample>& vertices) {
    std::vector<double> x;
    std::vector<double> y;
    for (const TPointSample& v : vertices) {
        x.push_back(v.X / 100.0);
        y.push_back(v.Y / 100.0);
    }
    SHPObject* object =
        SHPCreateSimpleObject(type, static_cast<int>(vertices.size()), x.data(), y.data(), nullptr);
    SHPWriteObject(shp, -1, object);
    SHPDestroyObject(object);
}

void WriteBoundary(const std::string& folder) {
    const std::string name = folder + "/test1.shp";
    SHPHandle shp = SHPCreate(name.c_str(), SHPT_POLYGON);
    if (shp == nullptr) {
        FailSamples("cannot write " + name);
    }
    WriteShape(shp, SHPT_POLYGON, kBoundary);
    SHPClose(shp);
    WriteSampleProjection(folder, "test1");
}

void WriteTraces(const std::string& folder) {
    const std::string name = folder + "/test1p.shp";
    SHPHandle shp = SHPCreate(name.c_str(), SHPT_ARC);
    const std::string tableName = folder + "/test1p.dbf";
    DBFHandle dbf = DBFCreate(tableName.c_str());
    if (shp == nullptr || dbf == nullptr || DBFAddField(dbf, "STATION", FTDouble, 12, 4) < 0) {
        FailSamples("cannot write " + name);
    }
    int record = 0;
    for (const TTraceSample& trace : kTraces) {
        WriteShape(shp, SHPT_ARC, trace.Vertices);
        DBFWriteDoubleAttribute(dbf, record++, 0, trace.Km);
    }
    DBFClose(dbf);
    SHPClose(shp);
    WriteSampleProjection(folder, "test1p");
}

} // namespace

void WritePointSamples(const std::string& folder) {
    WriteBoundary(folder);
    WriteTraces(folder);
}
