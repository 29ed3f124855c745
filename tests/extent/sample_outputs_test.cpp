// The rasters and the preview of the meandering sample valley of test_daten,
// from the computation's steps run in this process, read back through GDAL.

#include "extent_fixture.h"
#include "raster_files.h"
#include "support/test_files.h"

#include "extent/contour.h"
#include "extent/preview.h"
#include "extent/raster.h"
#include "file/prj.h"
#include "xy/nodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace floodlib {

#ifndef FLOODEXTENT_WORKDIR
#error "FLOODEXTENT_WORKDIR must name the build directory holding test_daten"
#endif

namespace {

// A point of the sample valley (m): x metres down the valley, d metres to
// the left bank of the meandering centre line.
double SampleX(double x) {
    return 3456000.0 + x;
}

double SampleY(double x, double d) {
    return 5432000.0 + 80.0 * std::sin(2.0 * 3.14159265358979323846 * x / 1200.0) + d;
}

// The sample computed up to its rings; the outputs go into a folder of the
// test below the build directory.
class SampleOutputs : public ::testing::Test, protected TSampleRun {
protected:
    SampleOutputs() : TSampleRun(FLOODEXTENT_WORKDIR) {}
    // The run, not the test's Run().
    using TSampleRun::Run;

    void SetUp() override {
        MeshSample();
        FindBarriers(&Run);
        ComputeLevels(&Run, Run.Events.front().get());
        ComputeContours(&Run, Run.Events.front().get());
        Triangles = MeshTriangles(Run.Graph);
        Folder = FreshTestFolder("sample_outputs_");
    }
    std::vector<TMeshTriangle> Triangles;
    std::string Folder;
};

TEST_F(SampleOutputs, RastersCoverTheFloodedAreaInTheInputsCoordinateSystem) {
    const TFloodEvent& event = *Run.Events.front();
    const std::vector<int> depth = ContourDepths(Run.Graph, event.Wsp, event.Wet, Run.CutOff);
    WriteFloodRasters(Run.Graph, Triangles, depth, event.Wsp, event.Rings, 1.0, FirstProjection,
                      Folder + "tal_tiefe.tif", Folder + "tal_wsp.tif");
    const TRasterFile raster = ReadRaster(Folder + "tal_tiefe.tif");
    long long wet = 0;
    for (double d : raster.Bands.at(0)) {
        wet += d != -9999.0;
    }
    const double flooded = static_cast<double>(event.WetArea);
    EXPECT_NEAR(static_cast<double>(wet), flooded, 0.01 * flooded);
    const std::string info = GdalInfo(Folder, "tal_tiefe.tif");
    EXPECT_NE(info.find("PROJCRS[\"DHDN / 3-degree Gauss-Kruger zone 3\""), std::string::npos)
        << info;
    EXPECT_NE(info.find("  LAYOUT=COG\n"), std::string::npos) << info;
}

TEST_F(SampleOutputs, PreviewShowsTheRiverInBlueOverTheGreyTerrain) {
    WritePreview(Run.Graph, Triangles, Run.Events.front()->Rings, LinesOf(&Run.Profiles),
                 LinesOf(&Run.Dams), Folder + "tal.png");
    const TRasterFile image = ReadRaster(Folder + "tal.png");
    ASSERT_EQ(image.Bands.size(), 3u);
    EXPECT_LE(std::max(image.Columns, image.Rows), kPreviewLongestSide);
    EXPECT_GE(std::max(image.Columns, image.Rows), kPreviewLongestSide - 2);
    const TPlaneBox box = TriangleBox(Run.Graph, Triangles);
    const auto pixel = [&](double x, double y, int band) {
        return ImageValueAt(image, box, band, x, y);
    };
    const double riverX = SampleX(500.0), riverY = SampleY(500.0, 0.0);
    EXPECT_GT(pixel(riverX, riverY, 2), pixel(riverX, riverY, 0) + 60);
    EXPECT_GT(pixel(riverX, riverY, 2), pixel(riverX, riverY, 1));
    const double polderX = SampleX(975.0), polderY = SampleY(975.0, 225.0);
    EXPECT_NEAR(pixel(polderX, polderY, 0), pixel(polderX, polderY, 1), 3);
    EXPECT_NEAR(pixel(polderX, polderY, 1), pixel(polderX, polderY, 2), 3);
    EXPECT_GT(pixel(polderX, polderY, 0), 60);
}

} // namespace

} // namespace floodlib
