#pragma once
// Raster files read back through GDAL's C API as an independent reader:
// size, georeferencing, NoData and the values of every band; and gdalinfo
// as a user runs it.

#include "program_gdal.h"

#include "extent/rasterize.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace floodlib {

struct TRasterFile {
    int Columns = 0;
    int Rows = 0;
    // GDAL's geotransform: west edge, cell width, 0, north edge, 0, -cell
    // height (m).
    double Transform[6] = {};
    bool HasNoData = false;
    double NoData = 0;
    // Per band the values, row by row from the north.
    std::vector<std::vector<double>> Bands;

    double CentreX(int i) const { return Transform[0] + (i + 0.5) * Transform[1]; }
    double CentreY(int j) const { return Transform[3] + (j + 0.5) * Transform[5]; }
    double At(int band, int i, int j) const {
        return Bands[band][static_cast<size_t>(j) * Columns + i];
    }
};

// The raster file as GDAL reads it; a file GDAL cannot open fails the test
// and gives an empty raster.
inline TRasterFile ReadRaster(const std::string& path) {
    GDALAllRegister();
    TRasterFile raster;
    GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
    EXPECT_NE(dataset, nullptr) << path;
    if (dataset == nullptr) {
        return raster;
    }
    raster.Columns = GDALGetRasterXSize(dataset);
    raster.Rows = GDALGetRasterYSize(dataset);
    GDALGetGeoTransform(dataset, raster.Transform);
    for (int b = 1; b <= GDALGetRasterCount(dataset); ++b) {
        GDALRasterBandH band = GDALGetRasterBand(dataset, b);
        int hasNoData = 0;
        const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
        if (b == 1) {
            raster.HasNoData = hasNoData != 0;
            raster.NoData = noData;
        }
        std::vector<double> values(static_cast<size_t>(raster.Columns) * raster.Rows);
        EXPECT_EQ(GDALRasterIO(band, GF_Read, 0, 0, raster.Columns, raster.Rows, values.data(),
                               raster.Columns, raster.Rows, GDT_Float64, 0, 0),
                  CE_None)
            << path;
        raster.Bands.push_back(std::move(values));
    }
    GDALClose(dataset);
    return raster;
}

// The value of band at the point (x, y) (m) of an image without
// georeferencing that spans box (cm), as the preview spans the mesh's box
// (to a pixel at either end).
inline double ImageValueAt(const TRasterFile& image, const TPlaneBox& box, int band, double x,
                           double y) {
    const int i = static_cast<int>((x * 100 - box.MinX) / (box.MaxX - box.MinX) * image.Columns);
    const int j = static_cast<int>((box.MaxY - y * 100) / (box.MaxY - box.MinY) * image.Rows);
    return image.At(band, std::clamp(i, 0, image.Columns - 1), std::clamp(j, 0, image.Rows - 1));
}

// What gdalinfo prints for the file (run in folder); a failed run fails the
// test.
inline std::string GdalInfo(const std::string& folder, const std::string& name) {
    const TProgramRun run = RunInFolder("gdalinfo", {name}, folder);
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    return run.Out;
}

} // namespace floodlib
