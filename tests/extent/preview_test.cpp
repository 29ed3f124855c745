// The preview of a V-valley, read back through GDAL: its size, blues over
// the water from light to dark, grey dry ground, the lines drawn.

#include "extent_fixture.h"
#include "raster_files.h"
#include "support/reports.h"
#include "support/test_files.h"

#include "extent/preview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace floodlib {

namespace {

// The V-valley (depth 2.37 m - 0.06 |x|, x -60 .. 60 m, y 0 .. 100 m,
// traces every 25 m from x -40 to 40 m), with a dry class below the water,
// and a dam line drawn at x = 50 m.
class PreviewOfTheValley : public ::testing::Test {
protected:
    void SetUp() override {
        AddValleyRiver(&Case.Run, kVValleyFloorDepth, 1);
        AddGridNodes(&Case.Run.Nodes, kVValleyGrid, VValleyHeight);
        Case.Compute();
        Triangles = MeshTriangles(Case.Run.Graph);
        Dam.reset(MakeLine(0, kNoWsp, {{5000, 1000}, {5000, 9000}}));
    }

    void Write(const std::string& fileName) {
        WritePreview(Case.Run.Graph, Triangles, Case.Event().Rings, LinesOf(&Case.Run.Profiles),
                     {Dam.get()}, fileName);
    }

    TMemoryCase Case{{"-DELTA=-0.5,2,0.5", "-GEL=SPERRE", "-AUSGABE=v.shp"}};
    std::vector<TMeshTriangle> Triangles;
    std::unique_ptr<TProfil> Dam;
};

struct TRgb {
    double R, G, B;
    double Sum() const { return R + G + B; }
};

TEST_F(PreviewOfTheValley, ShowsDeeperWaterDarkerBlueOverGreyGroundWithTheLines) {
    const std::string folder = FreshTestFolder("preview_");
    Write(folder + "v.png");
    const TRasterFile image = ReadRaster(folder + "v.png");
    ASSERT_EQ(image.Bands.size(), 3u);
    EXPECT_LE(image.Columns, kPreviewLongestSide);
    EXPECT_GE(image.Columns, kPreviewLongestSide - 2);
    EXPECT_NEAR(image.Rows, image.Columns * 100.0 / 120.0, 2);
    const TPlaneBox box = TriangleBox(Case.Run.Graph, Triangles);
    const auto at = [&](double x, double y) {
        return TRgb{ImageValueAt(image, box, 0, x, y), ImageValueAt(image, box, 1, x, y),
                    ImageValueAt(image, box, 2, x, y)};
    };
    const auto expectGrey = [](const TRgb& c, const char* where) {
        EXPECT_NEAR(c.R, c.G, 3) << where;
        EXPECT_NEAR(c.G, c.B, 3) << where;
        EXPECT_GT(c.R, 60) << where;
        EXPECT_LT(c.R, 250) << where;
    };
    const TRgb deep = at(0.3, 60), shallow = at(-35.3, 60);
    EXPECT_GT(deep.B, deep.R + 60);
    EXPECT_GT(deep.B, deep.G);
    EXPECT_GT(shallow.B, shallow.R + 30);
    EXPECT_GT(shallow.Sum(), deep.Sum() + 150) << "deeper is darker";
    expectGrey(at(57.3, 60), "dry bank");
    // The light from the north-west: the east bank, facing west, is the
    // brighter one.
    EXPECT_GT(at(57.3, 60).R, at(-57.3, 60).R + 10);
    expectGrey(at(39.7, 60), "dry class below the water");
    const TRgb dam = at(50, 60), trace = at(-10.3, 50);
    EXPECT_LT(dam.Sum(), 30);
    EXPECT_GT(trace.R, trace.G + 80);
    EXPECT_FALSE(std::filesystem::exists(folder + "v.png.aux.xml"));
}

TEST_F(PreviewOfTheValley, AMissingFolderIsError4702) {
    const std::string folder = FreshTestFolder("preview_") + "fehlt/";
    EXPECT_THROW(Write(folder + "v.png"), std::runtime_error);
    const std::string errors = Case.Reports.ErrorText();
    EXPECT_EQ(ReportedCodes(errors), std::vector<int>{4702});
    EXPECT_TRUE(Contains(errors, "GDAL kann die Datei '" + folder + "v.png' nicht schreiben:\n"))
        << errors;
}

} // namespace

} // namespace floodlib
