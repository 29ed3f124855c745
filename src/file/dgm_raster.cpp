#include "file/dgm_raster.h"

#include "base/path.h"
#include "file/dgm_read.h"
#include "file/prj.h"
#include "report/progress.h"
#include "report/report.h"
#include "xy/nodes.h"
#include "xy/points.h"
#include "xy/units.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace floodlib {

namespace {

// Coordinates round to a centimetre up to 1.5 cm away (truncation toward
// zero); the window is widened by more than that, so that it holds every
// cell whose node the boundary keeps.
constexpr double kWindowMargin = 0.02; // m

// GDAL's own errors and warnings go to no stream while a raster is read:
// what matters of them is part of the reader's numbered messages.
class TQuietGdal {
public:
    TQuietGdal() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~TQuietGdal() { CPLPopErrorHandler(); }
    TQuietGdal(const TQuietGdal&) = delete;
    TQuietGdal& operator=(const TQuietGdal&) = delete;
};

struct TDatasetCloser {
    void operator()(void* dataset) const { GDALClose(dataset); }
};
using TDataset = std::unique_ptr<void, TDatasetCloser>;

struct TSpatialReferenceDestroyer {
    void operator()(void* reference) const { OSRDestroySpatialReference(reference); }
};
using TSpatialReference = std::unique_ptr<void, TSpatialReferenceDestroyer>;

struct TGdalText {
    void operator()(char* text) const { CPLFree(text); }
};
using TGdalString = std::unique_ptr<char, TGdalText>;

// The reason GDAL gave for its last failure.
const char* GdalReason() {
    const char* reason = CPLGetLastErrorMsg();
    return reason[0] != '\0' ? reason : "ohne Angabe eines Grundes";
}

[[noreturn]] void CannotOpen(const std::string& fileName, const std::string& reason) {
    WriteError(2240,
               "Konnte das Raster in der Datei '%s' nicht öffnen (GDAL: %s)\nDie Datei ist "
               "beschädigt oder unvollständig; bitte erzeugen Sie sie neu\n",
               fileName.c_str(), reason.c_str());
}

[[noreturn]] void CannotReadRows(int first, int last, const std::string& fileName) {
    WriteError(2240,
               "Konnte die Zeilen %d bis %d des Rasters in der Datei '%s' nicht lesen (GDAL: "
               "%s)\nDie Datei ist beschädigt oder unvollständig; bitte erzeugen Sie sie neu\n",
               first, last, fileName.c_str(), GdalReason());
}

// Where the cells of a raster lie, in the terms of an ESRI grid so that
// their centres come out as LoadDgmGrd computes them: West and South are
// the outer edges of the first column and of the last row, CellWidth the
// step from column to column, CellHeight the step from row to row
// southwards (both negative when the raster runs the other way).
struct TRasterGrid {
    int Cols = 0;
    int Rows = 0;
    double West = 0.0;       // m
    double South = 0.0;      // m
    double CellWidth = 0.0;  // m
    double CellHeight = 0.0; // m

    double CentreX(int col) const { return col * CellWidth + West + CellWidth * 0.5; }
    double CentreY(int row) const {
        return (Rows - 1) * CellHeight + South - row * CellHeight + CellHeight * 0.5;
    }
};

// The georeference of the dataset; error 3260 unless it has one whose cells
// are parallel to the coordinate axes.
TRasterGrid RasterGrid(GDALDatasetH dataset, const std::string& fileName) {
    double transform[6];
    const bool placed =
        GDALGetGeoTransform(dataset, transform) == CE_None &&
        std::all_of(transform, transform + 6, [](double value) { return std::isfinite(value); }) &&
        transform[2] == 0.0 && transform[4] == 0.0 && transform[1] != 0.0 && transform[5] != 0.0;
    if (!placed)
        WriteError(3260,
                   "Das Raster in der Datei '%s' hat keine Georeferenzierung mit Zellen parallel "
                   "zu den Koordinatenachsen.\nBitte weisen Sie dem Raster eine solche zu (zum "
                   "Beispiel mit gdalwarp).\n",
                   fileName.c_str());
    TRasterGrid grid;
    grid.Cols = GDALGetRasterXSize(dataset);
    grid.Rows = GDALGetRasterYSize(dataset);
    grid.West = transform[0];
    grid.CellWidth = transform[1];
    grid.CellHeight = -transform[5];
    grid.South = transform[3] + grid.Rows * transform[5];
    return grid;
}

// A range of cells on one axis, first to last; empty when first > last.
struct TCellRange {
    int First;
    int Last;
};

// The cells of an axis of count cells, centred at centre0 + i * step (m),
// whose centres lie within [low, high] (m).
TCellRange CellsWithin(double centre0, double step, double low, double high, int count) {
    const double a = (low - centre0) / step, b = (high - centre0) / step;
    const double first = std::max(0.0, std::ceil(std::min(a, b)));
    const double last = std::min(count - 1.0, std::floor(std::max(a, b)));
    if (!(first <= last))
        return {0, -1};
    return {static_cast<int>(first), static_cast<int>(last)};
}

int CellCount(const TCellRange& range) {
    return range.Last - range.First + 1;
}

// The cells to read: all without a boundary, else those whose nodes may lie
// in the bounding box of the boundary's points.
struct TCellWindow {
    TCellRange Cols;
    TCellRange Rows;
};

TCellWindow WindowOf(const TRasterGrid& grid, const TXYZList* boundary) {
    if (!UsesBoundary(boundary))
        return {{0, grid.Cols - 1}, {0, grid.Rows - 1}};
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (const TXYZ* point : *boundary) {
        minX = std::min(minX, point->X);
        maxX = std::max(maxX, point->X);
        minY = std::min(minY, point->Y);
        maxY = std::max(maxY, point->Y);
    }
    const double west = CmToMetres(minX) - kWindowMargin, east = CmToMetres(maxX) + kWindowMargin;
    const double south = CmToMetres(minY) - kWindowMargin, north = CmToMetres(maxY) + kWindowMargin;
    const TCellWindow window = {
        CellsWithin(grid.CentreX(0), grid.CellWidth, west, east, grid.Cols),
        CellsWithin(grid.CentreY(0), -grid.CellHeight, south, north, grid.Rows)};
    if (CellCount(window.Cols) == 0 || CellCount(window.Rows) == 0)
        return {{0, -1}, {0, -1}};
    return window;
}

// What turns a cell value into a height, or marks it as none.
struct TCellValues {
    bool HasNoData = false;
    double NoData = 0.0; // in the band's own type, as the cells hold it
    double Scale = 1.0;
    double Offset = 0.0;

    bool IsHeight(double value) const {
        return !std::isnan(value) && !(HasNoData && value == NoData);
    }
};

TCellValues CellValuesOf(GDALRasterBandH band) {
    TCellValues values;
    int has = 0;
    const double noData = GDALGetRasterNoDataValue(band, &has);
    values.HasNoData = has != 0;
    values.NoData =
        GDALAdjustValueToDataType(GDALGetRasterDataType(band), noData, nullptr, nullptr);
    values.Scale = GDALGetRasterScale(band, nullptr);
    values.Offset = GDALGetRasterOffset(band, nullptr);
    return values;
}

void WriteRasterCounter(int read, int total, const TNodeList* nodes, int kept) {
    WriteProgress("%d von %d Werten gelesen, %d von %d Knoten im Speicher\n", read, total,
                  static_cast<int>(nodes->size()), kept);
}

// Reads the window block row by block row and appends the nodes of its
// cells, row by row.
void ReadCells(GDALRasterBandH band, const TRasterGrid& grid, const TCellWindow& window,
               TNodeList* nodes, const TXYZList* boundary, const std::string& fileName, int debug) {
    int blockWidth = 0, blockHeight = 0;
    GDALGetBlockSize(band, &blockWidth, &blockHeight);
    blockHeight = std::max(blockHeight, 1);
    const TCellValues values = CellValuesOf(band);
    const int width = CellCount(window.Cols);
    const int total = width * CellCount(window.Rows);
    std::vector<double> cells;
    int read = 0, kept = 0;
    for (int top = window.Rows.First; top <= window.Rows.Last;) {
        const int bottom = static_cast<int>(
            std::min<long long>(window.Rows.Last, (top / blockHeight + 1LL) * blockHeight - 1));
        const int height = bottom - top + 1;
        cells.resize(static_cast<size_t>(width) * height);
        if (GDALRasterIO(band, GF_Read, window.Cols.First, top, width, height, cells.data(), width,
                         height, GDT_Float64, 0, 0) != CE_None)
            CannotReadRows(top + 1, bottom + 1, fileName);
        const double* value = cells.data();
        for (int row = top; row <= bottom; ++row) {
            const double y = grid.CentreY(row);
            const TValuePlace place = AtLine(fileName.c_str(), row + 1);
            for (int col = window.Cols.First; col <= window.Cols.Last; ++col, ++value) {
                if (CounterDue(debug, ++read, 10000, 100000))
                    WriteRasterCounter(read, total, nodes, kept);
                if (values.IsHeight(*value) &&
                    AddTerrainPoint(nodes, boundary, kept + 1, grid.CentreX(col), y,
                                    *value * values.Scale + values.Offset, place))
                    kept++;
            }
        }
        top = bottom + 1;
    }
    WriteRasterCounter(read, total, nodes, kept);
}

// The horizontal part of a coordinate system: the plane that the nodes lie in.
TSpatialReference HorizontalPart(OGRSpatialReferenceH crs) {
    TSpatialReference horizontal(OSRClone(crs));
    OSRStripVertical(horizontal.get());
    return horizontal;
}

// The ESRI form of a ".prj"; empty when crs has none.
std::string EsriText(OGRSpatialReferenceH crs) {
    char* text = nullptr;
    const char* const options[] = {"FORMAT=WKT1_ESRI", nullptr};
    const OGRErr exported = OSRExportToWktEx(crs, &text, options);
    const TGdalString owned(text);
    return exported == OGRERR_NONE && text != nullptr ? text : "";
}

// Whether the first projection of the run describes the system crs.
bool IsFirstProjection(OGRSpatialReferenceH crs) {
    if (FirstProjection[0] == '\0')
        return false;
    TSpatialReference first(OSRNewSpatialReference(nullptr));
    return OSRSetFromUserInput(first.get(), FirstProjection) == OGRERR_NONE &&
           OSRIsSame(first.get(), crs) != 0;
}

void TakeRasterProjection(GDALDatasetH dataset, const std::string& fileName, int debug) {
    OGRSpatialReferenceH crs = GDALGetSpatialRef(dataset);
    const TSpatialReference horizontal = crs != nullptr ? HorizontalPart(crs) : nullptr;
    const std::string projection = horizontal != nullptr ? EsriText(horizontal.get()) : "";
    if (projection.empty()) {
        WriteProgress("Das Raster in der Datei '%s' hat kein Koordinatensystem\n",
                      fileName.c_str());
        return;
    }
    TakeProjection(IsFirstProjection(horizontal.get()) ? FirstProjection : projection, fileName,
                   debug);
}

// The dataset of fileName; null when GDAL neither opens nor recognises it,
// error 2240 when it recognises but cannot open it.
TDataset OpenRaster(const std::string& fileName) {
    const std::string name = NativeFileName(fileName);
    TDataset dataset(
        GDALOpenEx(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (dataset != nullptr)
        return dataset;
    const std::string reason = GdalReason(); // before identifying resets it
    if (GDALIdentifyDriverEx(name.c_str(), GDAL_OF_RASTER, nullptr, nullptr) != nullptr)
        CannotOpen(fileName, reason);
    return nullptr;
}

} // namespace

bool LoadDgmRaster(const std::string& fileName, TNodeList* nodes, TXYZList* boundary, int debug) {
    GDALAllRegister();
    const TQuietGdal quiet;
    const TDataset dataset = OpenRaster(fileName);
    if (dataset == nullptr)
        return false;
    WriteProgress("->Laden des DGM in Datei '%s' als Raster gestartet\n", fileName.c_str());
    if (GDALGetRasterCount(dataset.get()) < 1)
        WriteError(2241,
                   "Das Raster in der Datei '%s' hat kein Band.\nBitte geben Sie ein Raster an, "
                   "dessen erstes Band die Höhen hält (bei mehreren Rastern in einer Datei "
                   "eines davon als GDAL-Teildatensatz).\n",
                   fileName.c_str());
    const TRasterGrid grid = RasterGrid(dataset.get(), fileName);
    TakeRasterProjection(dataset.get(), fileName, debug);

    const TCellWindow window = WindowOf(grid, boundary);
    const long long cells = static_cast<long long>(CellCount(window.Cols)) * CellCount(window.Rows);
    if (cells > INT_MAX)
        WriteError(3209,
                   "In der Datei '%s' sind NCols (%d) mal NRows (%d) zu viele Werte.\nEs sind "
                   "höchstens %d Werte möglich.\n",
                   fileName.c_str(), CellCount(window.Cols), CellCount(window.Rows), INT_MAX);
    if (debug > 2)
        WriteProgress("Gelesen werden die Spalten %d bis %d und die Zeilen %d bis %d von %d x "
                      "%d Zellen\n",
                      window.Cols.First + 1, window.Cols.Last + 1, window.Rows.First + 1,
                      window.Rows.Last + 1, grid.Cols, grid.Rows);
    ReadCells(GDALGetRasterBand(dataset.get(), 1), grid, window, nodes, boundary, fileName, debug);
    WriteProgress("<-Laden des DGM in Datei '%s' als Raster beendet\n", fileName.c_str());
    return true;
}

} // namespace floodlib
