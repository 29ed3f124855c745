// The raster samples, written through GDAL's C API: dgm.tif holds the cells
// of the ESRI grid dgm.grd as a tiled, compressed Float32 GeoTIFF in the
// samples' projection, so that loading either gives the same nodes.

#include "samples.h"

#include <gdal.h>

#include <string>
#include <vector>

namespace floodlib {

namespace {

void WriteGridAsGeoTiff(const std::string& name, const TSampleGrid& grid) {
    GDALAllRegister();
    const char* const options[] = {"TILED=YES", "BLOCKXSIZE=128", "BLOCKYSIZE=128",
                                   "COMPRESS=DEFLATE", nullptr};
    GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GTiff"), name.c_str(), grid.Cols,
                                      grid.Rows, 1, GDT_Float32, const_cast<char**>(options));
    if (dataset == nullptr)
        FailSamples("cannot write " + name);
    double transform[6] = {grid.West, grid.CellSize, 0.0, grid.South + grid.Rows * grid.CellSize,
                           0.0,       -grid.CellSize};
    std::vector<float> cells(grid.Values.begin(), grid.Values.end());
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    const bool written = GDALSetGeoTransform(dataset, transform) == CE_None &&
                         GDALSetProjection(dataset, kSampleProjection) == CE_None &&
                         GDALSetRasterNoDataValue(band, grid.NoData) == CE_None &&
                         GDALRasterIO(band, GF_Write, 0, 0, grid.Cols, grid.Rows, cells.data(),
                                      grid.Cols, grid.Rows, GDT_Float32, 0, 0) == CE_None;
    GDALClose(dataset);
    if (!written)
        FailSamples("cannot write " + name);
}

} // namespace

void WriteRasterSamples(const std::string& folder) {
    WriteGridAsGeoTiff(folder + "/dgm.tif", SampleGrid());
}

} // namespace floodlib
