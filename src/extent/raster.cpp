#include "extent/raster.h"

#include "base/parallel.h"
#include "extent/gdal_output.h"
#include "extent/rasterize.h"
#include "report/report.h"
#include "xy/ergebnis.h"
#include "xy/nodes.h"
#include "xy/units.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>

namespace floodlib {

namespace {

// Cells per strip: the buffers of a strip stay at some ten megabytes.
constexpr long long kStripCells = 1 << 20;
// How far a cell centre may lie outside the triangles and still take the
// plane of one: beyond the rounding of the rings' points to whole cm.
constexpr double kNearTriangleCm = 2;
// The rows of a strip a thread fills at least.
constexpr size_t kRowsPerRange = 16;
// Cells per side of a tile of the cloud-optimised files.
constexpr long long kTile = 512;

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

class TFloodRasterizer {
public:
    TFloodRasterizer(const TMeshGraph& graph, const std::vector<TMeshTriangle>& triangles,
                     const std::vector<int>& depth, const std::vector<int>& level,
                     const TCellGrid& grid)
        : StripRows(std::clamp(kStripCells / grid.Columns, 1LL, grid.Rows)),
          Strips((grid.Rows + StripRows - 1) / StripRows), Graph(graph), Triangles(triangles),
          Depth(depth), Level(level), Grid(grid) {}

    // The triangles with a corner at depth 0 or more that reach the grid,
    // in the order of the first strip they reach.
    void CollectTriangles() {
        const double west = Grid.FirstColumn * Grid.Cell() - kNearTriangleCm;
        const double east = (Grid.FirstColumn + Grid.Columns) * Grid.Cell() + kNearTriangleCm;
        std::vector<int> kept, firstStrip;
        for (size_t k = 0; k < Triangles.size(); ++k) {
            const int a = Triangles[k].Node[0], b = Triangles[k].Node[1], c = Triangles[k].Node[2];
            long long first = 0, end = 0;
            if (std::max({Depth[a], Depth[b], Depth[c]}) >= 0 &&
                std::max({Graph.X[a], Graph.X[b], Graph.X[c]}) >= west &&
                std::min({Graph.X[a], Graph.X[b], Graph.X[c]}) <= east &&
                (Rows(Triangles[k], &first, &end), first < end)) {
                kept.push_back(static_cast<int>(k));
                firstStrip.push_back(static_cast<int>(StripOf(first)));
            }
        }
        First.assign(Strips + 1, 0);
        for (int s : firstStrip) {
            ++First[s + 1];
        }
        for (long long s = 0; s < Strips; ++s) {
            First[s + 1] += First[s];
        }
        Order.resize(kept.size());
        std::vector<long long> next(First.begin(), First.end() - 1);
        for (size_t k = 0; k < kept.size(); ++k) {
            Order[next[firstStrip[k]]++] = kept[k];
        }
    }

    // Fills strip s from the mask of the rings and the triangles that reach
    // it; answers the number of cells with a value.
    long long Fill(long long s, TRingScan* rings) {
        const long long row = s * StripRows;
        const long long rows = StripRowsOf(s);
        const size_t cells = static_cast<size_t>(rows * Grid.Columns);
        Mask.assign(cells, 0);
        for (long long j = 0; j < rows; ++j) {
            rings->FillRow<uint8_t>(row + j, 1, Mask.data() + j * Grid.Columns);
        }
        DepthM.assign(cells, kRasterNoData);
        LevelM.assign(cells, kRasterNoData);
        for (long long k = First[s]; k < First[s + 1]; ++k) {
            long long first = 0, end = 0;
            Rows(Triangles[Order[k]], &first, &end);
            Active.push_back({Order[k], first, end, StripOf(end - 1)});
        }
        FillActive(row, rows, 0);
        // Centres in the rings but in no triangle lie within the rounding of
        // the rings' points of the mesh's outline: the triangles near them
        // give their value.
        if (std::any_of(Mask.begin(), Mask.end(), [](uint8_t m) { return m != 0; })) {
            FillActive(row, rows, kNearTriangleCm);
        }
        Active.erase(std::remove_if(Active.begin(), Active.end(),
                                    [&](const TActive& a) { return a.LastStrip <= s; }),
                     Active.end());
        return static_cast<long long>(cells) -
               std::count(DepthM.begin(), DepthM.end(), kRasterNoData);
    }

    long long StripRowsOf(long long s) const {
        return std::min(StripRows, Grid.Rows - s * StripRows);
    }

    const long long StripRows;
    const long long Strips;
    std::vector<float> DepthM;
    std::vector<float> LevelM;

private:
    // A triangle that reaches the strips up to LastStrip, with its rows
    // [FirstRow, EndRow) as Rows gives them.
    struct TActive {
        int Triangle;
        long long FirstRow;
        long long EndRow;
        long long LastStrip;
    };

    // The active triangles within tolerance of the strip's rows, which begin
    // at row, the rows shared out among the threads. Each thread takes the
    // triangles in the same order, so a cell takes the first triangle of
    // Active that holds it, whichever thread fills its row.
    void FillActive(long long row, long long rows, double tolerance) {
        ForRanges(static_cast<size_t>(rows), kRowsPerRange, [&](int, size_t begin, size_t end) {
            const long long first = row + static_cast<long long>(begin);
            const long long last = row + static_cast<long long>(end);
            for (const TActive& a : Active) {
                if (a.EndRow > first && a.FirstRow < last) {
                    FillTriangle(Triangles[a.Triangle], row, first, last, tolerance);
                }
            }
        });
    }

    int LevelOf(int v) const { return Level[v] != kNoWsp ? Level[v] : Graph.Node[v]->Z + Depth[v]; }

    long long StripOf(long long row) const { return row / StripRows; }

    // The rows [*first, *end) that hold every row whose centre lies within
    // kNearTriangleCm of the triangle, and perhaps one more at either end.
    void Rows(const TMeshTriangle& t, long long* first, long long* end) const {
        const int a = t.Node[0], b = t.Node[1], c = t.Node[2];
        Grid.RowsAround(std::min({Graph.Y[a], Graph.Y[b], Graph.Y[c]}) - kNearTriangleCm,
                        std::max({Graph.Y[a], Graph.Y[b], Graph.Y[c]}) + kNearTriangleCm, first,
                        end);
    }

    // The cells of the rows [rowFirst, rowEnd) of the strip that begins at
    // row that are in the mask and whose centre lies within tolerance (cm)
    // of the triangle take its planes; the mask is cleared behind them.
    void FillTriangle(const TMeshTriangle& t, long long row, long long rowFirst, long long rowEnd,
                      double tolerance) {
        // The planes in metres; Float32 keeps fewer digits than the product
        // with 0.01 rounds away.
        double x[3], y[3], depth[3], level[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = Graph.X[t.Node[k]];
            y[k] = Graph.Y[t.Node[k]];
            depth[k] = CmToMetres(Depth[t.Node[k]]);
            level[k] = CmToMetres(LevelOf(t.Node[k]));
        }
        TTriangleScan scan(Grid);
        if (!scan.Set(x, y)) {
            return;
        }
        const TPlane depthPlane = scan.Plane(depth), levelPlane = scan.Plane(level);
        long long first = 0, end = 0;
        if (tolerance > 0) {
            scan.RowsNear(tolerance, &first, &end);
        } else {
            scan.Rows(&first, &end);
        }
        const double step = Grid.Cell();
        for (long long j = std::max(first, rowFirst); j < std::min(end, rowEnd); ++j) {
            long long columnFirst = 0, columnEnd = 0;
            if (tolerance > 0) {
                scan.ColumnsNear(j, tolerance, &columnFirst, &columnEnd);
            } else {
                scan.Columns(j, &columnFirst, &columnEnd);
            }
            if (columnFirst >= columnEnd) {
                continue;
            }
            const double cx = Grid.CentreX(columnFirst), cy = Grid.CentreY(j);
            double d = depthPlane.At(cx, cy), l = levelPlane.At(cx, cy);
            const double dStep = depthPlane.PerX * step, lStep = levelPlane.PerX * step;
            const size_t rowStart = static_cast<size_t>((j - row) * Grid.Columns);
            for (long long i = columnFirst; i < columnEnd; ++i, d += dStep, l += lStep) {
                const size_t cell = rowStart + static_cast<size_t>(i);
                if (Mask[cell] != 0 &&
                    (tolerance == 0 || scan.Distance(Grid.CentreX(i), cy) <= tolerance)) {
                    Mask[cell] = 0;
                    DepthM[cell] = static_cast<float>(std::max(d, 0.0));
                    LevelM[cell] = static_cast<float>(l);
                }
            }
        }
    }

    const TMeshGraph& Graph;
    const std::vector<TMeshTriangle>& Triangles;
    const std::vector<int>& Depth;
    const std::vector<int>& Level;
    const TCellGrid Grid;
    // The triangles by their first strip: those of strip s are
    // Triangles[Order[First[s]]] .. Triangles[Order[First[s + 1] - 1]].
    std::vector<int> Order;
    std::vector<long long> First;
    std::vector<TActive> Active;
    // The cells inside the rings that have no value yet.
    std::vector<uint8_t> Mask;
};

bool IsWater(const TErgebnisPolygon* ring) {
    return ring->Diff >= 0;
}

TCellGrid FloodGrid(const TMeshGraph& graph, const std::vector<TMeshTriangle>& triangles,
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
        const TPlaneBox mesh = TriangleBox(graph, triangles);
        if (!mesh.Empty) {
            box.Add(mesh.MinX, mesh.MinY);
        }
    }
    return SnappedGrid(box, cellSizeM);
}

void CheckLimits(const TCellGrid& grid, const std::string& fileName) {
    if (FitsRasterLimits(grid)) {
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

// The overview factors that the COG driver would choose: halving until
// the larger side fits into one tile.
std::vector<int> OverviewFactors(const TCellGrid& grid) {
    std::vector<int> factors;
    for (long long factor = 1; (std::max(grid.Columns, grid.Rows) + factor - 1) / factor > kTile;) {
        factor *= 2;
        factors.push_back(static_cast<int>(factor));
    }
    return factors;
}

// The strip file with its overviews (averaged over the cells with a value),
// copied to the cloud-optimised fileName. Building the overviews in the
// uncompressed strip file spares the COG driver its own compressed
// temporary file for them. Answers GDAL's message when it fails (and
// removes what it left of fileName), empty when it succeeds; reports
// nothing, so that it runs beside the other file's copy.
std::string CopyToCog(const TCellGrid& grid, TTemporaryRaster* temporary,
                      const std::string& fileName) {
    const TGdalMessages messages;
    const std::vector<int> factors = OverviewFactors(grid);
    TGdalOptions options({"COMPRESS=DEFLATE", "PREDICTOR=YES", "BLOCKSIZE=" + std::to_string(kTile),
                          "OVERVIEWS=FORCE_USE_EXISTING", "BIGTIFF=IF_SAFER",
                          "NUM_THREADS=ALL_CPUS"});
    if (!temporary->Dataset.Close()) {
        return GdalMessage();
    }
    TGdalDataset source(GDALOpen(temporary->Name.c_str(), GA_Update));
    if (source.Get() == nullptr ||
        (!factors.empty() &&
         GDALBuildOverviews(source.Get(), "AVERAGE", static_cast<int>(factors.size()),
                            const_cast<int*>(factors.data()), 0, nullptr, nullptr,
                            nullptr) != CE_None)) {
        return GdalMessage();
    }
    GDALDriverH cog = GDALGetDriverByName("COG");
    TGdalDataset copy(cog != nullptr ? GDALCreateCopy(cog, fileName.c_str(), source.Get(), FALSE,
                                                      options.List(), nullptr, nullptr)
                                     : nullptr);
    if (copy.Get() == nullptr || !copy.Close()) {
        const std::string message = cog != nullptr ? GdalMessage() : "GDAL has no COG driver";
        VSIUnlink(fileName.c_str());
        return message;
    }
    return "";
}

// Both strip files copied side by side, each file's copy using GDAL's
// threads for the compression; error 4702 for the first that failed.
void CopyBothToCog(const TCellGrid& grid, TTemporaryRaster* depthStrips,
                   const std::string& depthFileName, TTemporaryRaster* levelStrips,
                   const std::string& levelFileName) {
    std::string levelMessage;
    std::thread levelCopy([&] {
        try {
            levelMessage = CopyToCog(grid, levelStrips, levelFileName);
        } catch (const std::exception& e) {
            levelMessage = e.what();
        }
    });
    std::string depthMessage;
    try {
        depthMessage = CopyToCog(grid, depthStrips, depthFileName);
    } catch (const std::exception& e) {
        depthMessage = e.what();
    }
    levelCopy.join();
    if (!depthMessage.empty()) {
        GdalWriteError(depthFileName, depthMessage);
    }
    if (!levelMessage.empty()) {
        GdalWriteError(levelFileName, levelMessage);
    }
}

} // namespace

bool FitsRasterLimits(const TCellGrid& grid) {
    return grid.Columns <= kMostRasterSide && grid.Rows <= kMostRasterSide &&
           grid.Columns * grid.Rows <= kMostRasterCells;
}

void WriteFloodRasters(const TMeshGraph& graph, const std::vector<TMeshTriangle>& triangles,
                       const std::vector<int>& depth, const std::vector<int>& level,
                       const TErgebnisPolygonList& rings, double cellSizeM,
                       const std::string& projection, const std::string& depthFileName,
                       const std::string& levelFileName) {
    WriteProgress("->Speichern der Raster gestartet\n");
    const TCellGrid grid = FloodGrid(graph, triangles, rings, cellSizeM);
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
    TFloodRasterizer rasterizer(graph, triangles, depth, level, grid);
    rasterizer.CollectTriangles();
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
    CopyBothToCog(grid, &depthStrips, depthFileName, &levelStrips, levelFileName);
    WriteProgress("Rasterdateien '%s' und '%s' gespeichert\n", depthFileName.c_str(),
                  levelFileName.c_str());
    WriteProgress("<-Speichern der Raster beendet\n");
}

} // namespace floodlib
