// Built without GDAL, floodlib takes a raster for a file of no format.

#include "file/dgm.h"
#include "file/dgm_fixture.h"
#include "support/run_program.h"

namespace floodlib {

namespace {

using TWithoutRasterTest = TDgmFixture;

TEST_F(TWithoutRasterTest, GeoTiffIsError1222) {
    WriteFile("dgm.asc",
              "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 2\nnodata_value -9\n5\n");
    const TProgramRun run = RunProgram("gdal_translate", {"-q", "dgm.asc", "dgm.tif"}, Folder,
                                       PathOf("tool_out.txt"), PathOf("tool_err.txt"));
    if (run.ExitCode != 0)
        GTEST_SKIP() << "gdal_translate cannot make the GeoTIFF: " << run.Err;
    EXPECT_THROW(LoadDgm(PathOf("dgm.tif"), &NodeList, &Elements, nullptr, 0), std::runtime_error);
    EXPECT_TRUE(HasError(Reports, 1222)) << Reports.ErrorText();
}

} // namespace

} // namespace floodlib
