#include "extent/raster.h"

#include "extent/contour.h"
#include "extent/gdal_output.h"
#include "extent/rasterize.h"
#include "report/report.h"
#include "xy/elements.h"
#include "xy/ergebnis.h"
#include "xy/nodes.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cstdint>

namespace {

// Cells per strip: the buffers of a strip stay at some ten megabytes.
constexpr long long kStripCells = 1 << 20;
// How far a cell centre may lie outside the triangles and still take the
// plane of one: beyond the rounding of the rings' points to whole cm.
constexpr double kNearTriangleCm = 2;

enum TCellState : uint8_t { kNoValue, kNearValue, kInsideValue };

// The temporary GeoTIFF beside a file, removed when it goes.
class TTemporaryRaster {
public:
    explicit TTemporaryRaster(const std::string& fileName) : Name(fileName + ".tmp") {}
    ~TTemporaryRaster() {
        Dataset.Reset();
        VSIUnlink(Name.c_str());
    }
    TTemporaryRaster(const TTemporaryRaster&) = delete;
    TTemporaryRaster& operator=(const TTemporaryRaster&) = delete;

    std::string Name;
    TGdalDataset Dataset;
};

struct TFloodTriangle {
    int Node[3];
};

class TFloodRasterizer {
public:
    TFloodRasterizer(const TMeshGraph& graph, const std::vector<int>& depth,
                     const std::vector<int>& level, const TCellGrid& grid)
        : StripRows(std::clamp(kStripCells / grid.Columns, 1LL, grid.Rows)),
          Strips((grid.Rows + StripRows - 1) / StripRows), Graph(graph), Depth(depth), Level(level),
          Grid(grid) {}

    // The triangles of the contouring with a corner at depth 0 or more that
    // reach the grid, by the first strip they reach.
    void CollectTriangles(const TElementList* elements) {
        std::vector<long long> count(Strips + 1, 0);
        ForEachTriangle(elements, [&](const TFloodTriangle&, long long first, long long) {
            ++count[first + 1];
        });
        for (long long s = 0; s < Strips; ++s) {
            count[s + 1] += count[s];
        }
        First = count;
        Triangles.resize(count[Strips]);
        ForEachTriangle(elements, [&](const TFloodTriangle& t, long long first, long long) {
            Triangles[count[first]++] = t;
        });
    }

    // Fills strip s from the mask of the rings and the triangles that reach it.
    long long Fill(long long s, TRingScan* rings) {
        const long long row = s * StripRows;
        const long long rows = std::min(StripRows, Grid.Rows - row);
        const size_t cells = static_cast<size_t>(rows * Grid.Columns);
        Mask.assign(cells, 0);
        for (long long j = 0; j < rows; ++j) {
            rings->FillRow(row + j, 1, Mask.data() + j * Grid.Columns);
        }
        State.assign(cells, kNoValue);
        DepthM.assign(cells, kRasterNoData);
        LevelM.assign(cells, kRasterNoData);
        for (long long k = First[s]; k < First[s + 1]; ++k) {
            Active.push_back(static_cast<int>(k));
        }
        for (int k : Active) {
            FillTriangle(Triangles[k], row, row + rows);
        }
        Active.erase(std::remove_if(Active.begin(), Active.end(),
                                    [&](int k) { return LastStrip(Triangles[k]) <= s; }),
                     Active.end());
        return static_cast<long long>(cells) - std::count(State.begin(), State.end(), kNoValue);
    }

    long long StripRowsOf(long long s) const {
        return std::min(StripRows, Grid.Rows - s * StripRows);
    }

    const long long StripRows;
    const long long Strips;
    std::vector<float> DepthM;
    std::vector<float> LevelM;

private:
    int LevelOf(int v) const { return Level[v] != kNoWsp ? Level[v] : Graph.Node[v]->Z + Depth[v]; }

    bool Scan(const TFloodTriangle& t, TTriangleScan* scan) const {
        double x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = Graph.X[t.Node[k]];
            y[k] = Graph.Y[t.Node[k]];
        }
        return scan->Set(x, y);
    }

    // The strip of a row of the grid.
    long long StripOf(long long row) const { return row / StripRows; }

    long long LastStrip(const TFloodTriangle& t) const {
        TTriangleScan scan;
        Scan(t, &scan);
        long long first = 0, end = 0;
        scan.Rows(Grid, kNearTriangleCm, &first, &end);
        return StripOf(end - 1);
    }

    template <typename F> void ForEachTriangle(const TElementList* elements, F visit) const {
        const double west = Grid.FirstColumn * Grid.Cell();
        const double east = (Grid.FirstColumn + Grid.Columns) * Grid.Cell();
        for (const TElement* element : *elements) {
            int corner[4], parts[2][3];
            const int count = ElementCorners(Graph, element, corner);
            if (count == 0) {
                continue;
            }
            const int n = ElementTriangles(Graph, corner, count, parts);
            for (int p = 0; p < n; ++p) {
                TFloodTriangle t;
                bool water = false;
                double minX = HUGE_VAL, maxX = -HUGE_VAL;
                for (int k = 0; k < 3; ++k) {
                    const int v = corner[parts[p][k]];
                    t.Node[k] = v;
                    water = water || Depth[v] >= 0;
                    minX = std::min<double>(minX, Graph.X[v]);
                    maxX = std::max<double>(maxX, Graph.X[v]);
                }
                TTriangleScan scan;
                if (!water || maxX + kNearTriangleCm < west || minX - kNearTriangleCm > east ||
                    !Scan(t, &scan)) {
                    continue;
                }
                long long first = 0, end = 0;
                scan.Rows(Grid, kNearTriangleCm, &first, &end);
                if (first < end) {
                    visit(t, StripOf(first), StripOf(end - 1));
                }
            }
        }
    }

    void FillTriangle(const TFloodTriangle& t, long long row, long long rowEnd) {
        TTriangleScan scan;
        if (!Scan(t, &scan)) {
            return;
        }
        long long first = 0, end = 0;
        scan.Rows(Grid, kNearTriangleCm, &first, &end);
        for (long long j = std::max(first, row); j < std::min(end, rowEnd); ++j) {
            long long nearFirst = 0, nearEnd = 0, inFirst = 0, inEnd = 0;
            scan.Columns(Grid, j, kNearTriangleCm, &nearFirst, &nearEnd);
            scan.Columns(Grid, j, 0, &inFirst, &inEnd);
            const double y = Grid.CentreY(j);
            for (long long i = nearFirst; i < nearEnd; ++i) {
                const size_t cell = static_cast<size_t>((j - row) * Grid.Columns + i);
                const TCellState state = i >= inFirst && i < inEnd ? kInsideValue : kNearValue;
                if (Mask[cell] == 0 || State[cell] >= state) {
                    continue;
                }
                double w[3];
                scan.Weights(Grid.CentreX(i), y, w);
                double d = 0, l = 0;
                for (int k = 0; k < 3; ++k) {
                    d += w[k] * Depth[t.Node[k]];
                    l += w[k] * LevelOf(t.Node[k]);
                }
                DepthM[cell] = static_cast<float>(std::max(d, 0.0) / kCmPerMetre);
                LevelM[cell] = static_cast<float>(l / kCmPerMetre);
                State[cell] = state;
            }
        }
    }

    const TMeshGraph& Graph;
    const std::vector<int>& Depth;
    const std::vector<int>& Level;
    const TCellGrid Grid;
    std::vector<TFloodTriangle> Triangles;
    // The triangles whose first strip is s: Triangles[First[s]] ..
    // Triangles[First[s + 1] - 1].
    std::vector<long long> First;
    std::vector<int> Active;
    std::vector<uint8_t> Mask;
    std::vector<uint8_t> State;
};

bool IsWater(const TErgebnisPolygon* ring) {
    return ring->Diff >= 0;
}

TCellGrid FloodGrid(const TMeshGraph& graph, const TElementList* elements,
                    const TErgebnisPolygonList& rings, double cellSizeM) {
    TPlaneBox box;
    for (const TErgebnisPolygon* ring : rings) {
        if (IsWater(ring)) {
            for (const TXYZ* p : *ring) {
                box.Add(p->X, p->Y);
            }
        }
    }
    if (box.Empty) {
        const TPlaneBox mesh = ActiveElementBox(graph, elements);
        if (!mesh.Empty) {
            box.Add(mesh.MinX, mesh.MinY);
        }
    }
    return SnappedGrid(box, cellSizeM);
}

void CheckLimits(const TCellGrid& grid, const std::string& fileName) {
    if (grid.Columns <= kMostRasterSide && grid.Rows <= kMostRasterSide &&
        grid.Columns * grid.Rows <= kMostRasterCells) {
        return;
    }
    WriteError(4701,
               "Die Rasterdatei '%s' hätte %lld Spalten und %lld Zeilen zu %g m.\n"
               "Möglich sind höchstens %lld je Richtung und %lld Zellen: bei -RASTER eine "
               "größere Zellgröße angeben.\n",
               fileName.c_str(), grid.Columns, grid.Rows, grid.CellM, kMostRasterSide,
               kMostRasterCells);
}

// The coordinate system of the .prj text as GDAL's WKT; empty for none.
std::string GdalProjection(std::string text, const std::string& depthFileName,
                           const std::string& levelFileName) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (text.empty()) {
        return text;
    }
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    char* wkt = nullptr;
    std::string result;
    char* input = text.data();
    if (OSRImportFromWkt(srs, &input) == OGRERR_NONE && OSRExportToWkt(srs, &wkt) == OGRERR_NONE) {
        result = wkt;
    }
    CPLFree(wkt);
    OSRDestroySpatialReference(srs);
    if (result.empty()) {
        WriteWarning(4703,
                     "GDAL kann die Projektion der Eingabedateien nicht lesen.\n"
                     "Die Rasterdateien '%s' und '%s' erhalten kein Koordinatensystem; die "
                     ".prj-Datei prüfen.\n",
                     depthFileName.c_str(), levelFileName.c_str());
    }
    return result;
}

// An uncompressed GeoTIFF of the grid for the strips.
void CreateStripFile(const TCellGrid& grid, const std::string& wkt, const std::string& fileName,
                     TTemporaryRaster* temporary) {
    TGdalOptions options({"TILED=NO", "BIGTIFF=IF_SAFER"});
    temporary->Dataset.Reset(GDALCreate(GdalDriver("GTiff", fileName), temporary->Name.c_str(),
                                        static_cast<int>(grid.Columns), static_cast<int>(grid.Rows),
                                        1, GDT_Float32, options.List()));
    GDALDatasetH dataset = temporary->Dataset.Get();
    if (dataset == nullptr) {
        GdalWriteError(fileName);
    }
    double transform[6] = {grid.FirstColumn * grid.CellM, grid.CellM, 0,
                           grid.TopRow * grid.CellM,      0,          -grid.CellM};
    if (GDALSetGeoTransform(dataset, transform) != CE_None ||
        GDALSetRasterNoDataValue(GDALGetRasterBand(dataset, 1), kRasterNoData) != CE_None ||
        (!wkt.empty() && GDALSetProjection(dataset, wkt.c_str()) != CE_None)) {
        GdalWriteError(fileName);
    }
}

// The strip file copied to the cloud-optimised fileName; a file GDAL leaves
// half-written is removed.
void CopyToCog(TTemporaryRaster* temporary, const std::string& fileName) {
    temporary->Dataset.Close(fileName);
    TGdalDataset source(GDALOpen(temporary->Name.c_str(), GA_ReadOnly));
    if (source.Get() == nullptr) {
        GdalWriteError(fileName);
    }
    TGdalOptions options({"COMPRESS=DEFLATE", "PREDICTOR=YES", "BLOCKSIZE=512",
                          "RESAMPLING=AVERAGE", "BIGTIFF=IF_SAFER"});
    GDALDriverH cog = GdalDriver("COG", fileName);
    CPLErrorReset();
    TGdalDataset copy(GDALCreateCopy(cog, fileName.c_str(), source.Get(), FALSE, options.List(),
                                     nullptr, nullptr));
    try {
        if (copy.Get() == nullptr) {
            GdalWriteError(fileName);
        }
        copy.Close(fileName);
    } catch (...) {
        VSIUnlink(fileName.c_str());
        throw;
    }
}

} // namespace

void WriteFloodRasters(const TMeshGraph& graph, const TElementList* elements,
                       const std::vector<int>& depth, const std::vector<int>& level,
                       const TErgebnisPolygonList& rings, double cellSizeM,
                       const std::string& projection, const std::string& depthFileName,
                       const std::string& levelFileName) {
    WriteProgress("->Speichern der Raster gestartet\n");
    const TCellGrid grid = FloodGrid(graph, elements, rings, cellSizeM);
    CheckLimits(grid, depthFileName);
    WriteProgress("%lld Spalten und %lld Zeilen zu %g m\n", grid.Columns, grid.Rows, grid.CellM);
    const TGdalMessages messages;
    const std::string wkt = GdalProjection(projection, depthFileName, levelFileName);
    TTemporaryRaster depthStrips(depthFileName), levelStrips(levelFileName);
    CreateStripFile(grid, wkt, depthFileName, &depthStrips);
    CreateStripFile(grid, wkt, levelFileName, &levelStrips);

    TRingScan scan(grid);
    for (const TErgebnisPolygon* ring : rings) {
        if (IsWater(ring)) {
            scan.AddRing(*ring);
        }
    }
    TFloodRasterizer rasterizer(graph, depth, level, grid);
    rasterizer.CollectTriangles(elements);
    long long wet = 0;
    for (long long s = 0; s < rasterizer.Strips; ++s) {
        wet += rasterizer.Fill(s, &scan);
        const long long row = s * rasterizer.StripRows, rows = rasterizer.StripRowsOf(s);
        WriteBandRows(depthStrips.Dataset.Get(), 1, row, rows, grid.Columns, GDT_Float32,
                      rasterizer.DepthM.data(), depthFileName);
        WriteBandRows(levelStrips.Dataset.Get(), 1, row, rows, grid.Columns, GDT_Float32,
                      rasterizer.LevelM.data(), levelFileName);
    }
    WriteProgress("%lld Zellen mit Wasser\n", wet);
    CopyToCog(&depthStrips, depthFileName);
    CopyToCog(&levelStrips, levelFileName);
    WriteProgress("Rasterdateien '%s' und '%s' gespeichert\n", depthFileName.c_str(),
                  levelFileName.c_str());
    WriteProgress("<-Speichern der Raster beendet\n");
}
