// The raster terrain reader against the ESRI grid reader: rasters made from
// one grid with GDAL's own tools (gdal_translate, gdalbuildvrt) and VRT
// files written here must give the grid's nodes, numbers included.

#include "file/dgm.h"
#include "file/dgm_fixture.h"
#include "file/prj.h"
#include "support/projection.h"
#include "support/run_program.h"

#include <gdal.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace floodlib {

#ifndef FLOODLIB_TEST_DATEN
#error "FLOODLIB_TEST_DATEN must name the generated sample folder"
#endif

namespace {

// The grid that every raster here is made of: 40 x 40 cells of 0.5 m whose
// centres lie 0.4 cm west and south of whole centimetres, so that rounding
// moves every node up to 1.4 cm from its centre; every seventh cell from
// the fourth on has no data.
constexpr int kSide = 40;
constexpr int kNoDataCells = 229;
const char* const kGridHeader = "ncols 40\nnrows 40\nxllcorner -1250.504\nyllcorner -370.254\n"
                                "cellsize 0.5\nnodata_value -9999.99\n";
const char* const kGeoTransform = "-1250.504,0.5,0,-350.254,0,-0.5";

std::string GridText() {
    std::string text = kGridHeader;
    char value[32];
    for (int k = 0; k < kSide * kSide; ++k) {
        if (k % 7 == 3)
            std::snprintf(value, sizeof value, "-9999.99");
        else
            std::snprintf(value, sizeof value, "%.2f", 2.35 + 0.01 * k);
        text += value;
        text += k % kSide == kSide - 1 ? '\n' : ' ';
    }
    return text;
}

// A VRT of cols x rows cells with the given georeference (none when empty)
// and bands (the VRTRasterBand elements).
std::string Vrt(const std::string& geoTransform, const std::string& bands, int cols = kSide,
                int rows = kSide) {
    std::string text = "<VRTDataset rasterXSize=\"" + std::to_string(cols) + "\" rasterYSize=\"" +
                       std::to_string(rows) + "\">";
    if (!geoTransform.empty())
        text += "<GeoTransform>" + geoTransform + "</GeoTransform>";
    return text + bands + "</VRTDataset>\n";
}

// A Float32 band taking band 1 of the raster source beside the VRT; the
// source's cells equal to sourceNoData are left as the band's NoData.
std::string Float32Band(const std::string& noData, const std::string& source,
                        const std::string& sourceNoData = "") {
    std::string band = "<VRTRasterBand dataType=\"Float32\" band=\"1\">";
    if (!noData.empty())
        band += "<NoDataValue>" + noData + "</NoDataValue>";
    band += "<ComplexSource><SourceFilename relativeToVRT=\"1\">" + source +
            "</SourceFilename><SourceBand>1</SourceBand>";
    if (!sourceNoData.empty())
        band += "<NODATA>" + sourceNoData + "</NODATA>";
    return band + "</ComplexSource></VRTRasterBand>";
}

// The rasters of a test's folder, made with GDAL's tools.
struct TRasterFolder {
    std::string Folder;

    std::string PathOf(const std::string& name) const { return Folder + "/" + name; }
    void Write(const std::string& name, const std::string& content) const {
        WriteWholeFile(PathOf(name), content);
    }
    std::string Read(const std::string& name) const { return ReadWholeFile(PathOf(name)); }

    // Runs a GDAL tool in the folder; answers whether it succeeded.
    bool Gdal(const std::string& tool, const std::vector<std::string>& arguments) const {
        const TProgramRun run =
            RunProgram(tool, arguments, Folder, PathOf("tool_out.txt"), PathOf("tool_err.txt"));
        EXPECT_EQ(run.ExitCode, 0) << tool << ": " << run.Err;
        return run.ExitCode == 0;
    }

    // The grid as the Float32 GeoTIFF name, with GDAL's options.
    void Translate(const std::string& name, const std::vector<std::string>& options = {}) const {
        std::vector<std::string> arguments = {"-q", "-ot", "Float32"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"dgm.asc", name});
        Gdal("gdal_translate", arguments);
    }

    // The grid as a tiled, compressed GeoTIFF of 3 x 3 blocks of 16 x 16 cells.
    void TranslateTiled(const std::string& name) const {
        Translate(name, {"-co", "TILED=YES", "-co", "BLOCKXSIZE=16", "-co", "BLOCKYSIZE=16", "-co",
                         "COMPRESS=DEFLATE"});
    }

    // The grid as a VRT mosaic of its western and its eastern half.
    void MosaicOfTwoTiles(const std::string& name) const {
        Gdal("gdal_translate", {"-q", "-srcwin", "0", "0", "20", "40", "dgm.asc", "west.tif"});
        Gdal("gdal_translate", {"-q", "-srcwin", "20", "0", "20", "40", "dgm.asc", "east.tif"});
        Gdal("gdalbuildvrt", {"-q", name, "west.tif", "east.tif"});
    }

    // The projection that GDAL writes into a .prj for srs, on one line.
    std::string EsriProjection(const std::string& srs) const {
        Gdal("gdalsrsinfo", {"--single-line", "-o", "wkt_esri", srs});
        std::string text = Read("tool_out.txt");
        text.erase(text.find_last_not_of(" \n") + 1);
        return text;
    }
};

class TRasterTest : public TDgmFixture {
protected:
    void SetUp() override {
        TDgmFixture::SetUp();
        CurrentProjection[0] = '\0';
        FirstProjection[0] = '\0';
        Made.Folder = Folder;
        WriteFile("dgm.asc", GridText());
    }

    // LoadDgm's nodes of name (a file in the test's folder), with the
    // fixture's boundary when withBoundary.
    std::vector<TExpectedNode> Loaded(const std::string& name, bool withBoundary) {
        LoadDgm(PathOf(name), &NodeList, &Elements, withBoundary ? &Boundary : nullptr, 0);
        return Nodes();
    }

    void LoadTraceProjection(const std::string& projection) {
        WriteFile("profile.prj", projection);
        LoadPrj(PathOf("profile.shp"), 0);
    }

    TRasterFolder Made;
};

// Overwrites every block of the tiled GeoTIFF path but the one in block
// column keepCol and block row keepRow with bytes that no decompressor takes.
void SpoilBlocksBut(const std::string& path, int keepCol, int keepRow) {
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
    ASSERT_NE(dataset, nullptr);
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    int width = 0, height = 0;
    GDALGetBlockSize(band, &width, &height);
    std::vector<std::pair<long, long>> spoilt; // offset and size of each block
    for (int row = 0; row * height < GDALGetRasterYSize(dataset); ++row) {
        for (int col = 0; col * width < GDALGetRasterXSize(dataset); ++col) {
            if (col == keepCol && row == keepRow)
                continue;
            const std::string block = std::to_string(col) + "_" + std::to_string(row);
            const char* offset =
                GDALGetMetadataItem(band, ("BLOCK_OFFSET_" + block).c_str(), "TIFF");
            const char* size = GDALGetMetadataItem(band, ("BLOCK_SIZE_" + block).c_str(), "TIFF");
            ASSERT_TRUE(offset != nullptr && size != nullptr) << block;
            spoilt.emplace_back(std::stol(offset), std::stol(size));
        }
    }
    GDALClose(dataset);
    ASSERT_EQ(spoilt.size(), 8u);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    for (const auto& [offset, size] : spoilt) {
        file.seekp(offset);
        file << std::string(static_cast<size_t>(size), '\xff');
    }
}

// A raster of the grid's cells; Make writes it into the folder and answers its name.
struct TRasterForm {
    const char* Name;
    std::function<std::string(const TRasterFolder&)> Make;
};

void PrintTo(const TRasterForm& c, std::ostream* out) {
    *out << c.Name;
}

const TRasterForm kRasterForms[] = {
    {"GeoTiff",
     [](const TRasterFolder& t) {
         t.Translate("dgm.tif");
         return "dgm.tif";
     }},
    {"TiledCompressedGeoTiff",
     [](const TRasterFolder& t) {
         t.TranslateTiled("dgm.tiff");
         return "dgm.tiff";
     }},
    {"VrtOfTwoTiles",
     [](const TRasterFolder& t) {
         t.MosaicOfTwoTiles("dgm.vrt");
         return "dgm.vrt";
     }},
    // The NoData value as the user wrote it, not as a Float32 cell holds it.
    {"Float32NoDataNotInFloat32",
     [](const TRasterFolder& t) {
         t.Translate("cells.tif", {"-a_nodata", "none"});
         WriteWholeFile(t.PathOf("dgm.vrt"),
                        Vrt(kGeoTransform, Float32Band("-9999.99", "cells.tif")));
         return "dgm.vrt";
     }},
    // Cells without data hold NaN, which is the NoData value too.
    {"NaNNoData",
     [](const TRasterFolder& t) {
         t.Translate("cells.tif");
         WriteWholeFile(t.PathOf("dgm.vrt"),
                        Vrt(kGeoTransform, Float32Band("nan", "cells.tif", "-9999.99")));
         return "dgm.vrt";
     }},
    // Cells without data hold NaN, and the raster names no NoData value.
    {"NaNCellsWithoutNoData",
     [](const TRasterFolder& t) {
         t.Translate("cells.tif");
         WriteWholeFile(t.PathOf("nan.vrt"),
                        Vrt(kGeoTransform, Float32Band("nan", "cells.tif", "-9999.99")));
         t.Gdal("gdal_translate", {"-q", "-a_nodata", "none", "nan.vrt", "dgm.tif"});
         return "dgm.tif";
     }},
};

class TRasterForms : public TRasterTest, public ::testing::WithParamInterface<TRasterForm> {};

TEST_P(TRasterForms, GiveTheNodesOfTheGridReader) {
    const std::string name = GetParam().Make(Made);
    const std::vector<TExpectedNode> grid = Loaded("dgm.asc", false);
    ASSERT_EQ(grid.size(), static_cast<size_t>(kSide * kSide - kNoDataCells));
    EXPECT_EQ(Loaded(name, false), grid);

    SetBoundary({{-125000, -36000}, {-123000, -35200}, {-124200, -36900}});
    const std::vector<TExpectedNode> gridInside = Loaded("dgm.asc", true);
    ASSERT_GT(gridInside.size(), 40u);
    ASSERT_LT(gridInside.size(), grid.size() / 2);
    EXPECT_EQ(Loaded(name, true), gridInside);
}

INSTANTIATE_TEST_SUITE_P(Rasters, TRasterForms, ::testing::ValuesIn(kRasterForms),
                         [](const ::testing::TestParamInfo<TRasterForm>& c) {
                             return c.param.Name;
                         });

// A boundary around one corner block of the tiled GeoTIFF, whose other
// blocks cannot be read: loading succeeds only when none of them is
// touched. Its edges run through nodes of the block's outer cells, whose
// centres lie up to 1.4 cm outside it, and close to the neighbour blocks.
struct TCornerBlock {
    const char* Name;
    int Col; // block column and row
    int Row;
    std::vector<std::pair<int, int>> Boundary; // cm
    std::pair<int, int> NodesOnEdges[2];       // (x, 0): nodes with that X; (0, y): that Y
};

void PrintTo(const TCornerBlock& c, std::ostream* out) {
    *out << c.Name;
}

const TCornerBlock kCornerBlocks[] = {
    // Up to the block's last column and row, from the nodes of the first
    // column (west) and row (north).
    {"NorthWest",
     0,
     0,
     {{-125024, -35799}, {-124274, -35799}, {-124274, -35300}, {-125024, -35049}},
     {{-125024, 0}, {0, -35799}}},
    // From the block's first column (west) and row (north), next to the
    // neighbour blocks' last cells, out beyond the raster.
    {"SouthEast",
     2,
     2,
     {{-123424, -36649}, {-123000, -36649}, {-123000, -37200}, {-123424, -37000}},
     {{-123424, 0}, {0, -36649}}},
};

class TCornerBlocks : public TRasterTest, public ::testing::WithParamInterface<TCornerBlock> {};

TEST_P(TCornerBlocks, ReadOnlyTheBlockTheBoundaryMeets) {
    const TCornerBlock& c = GetParam();
    Made.TranslateTiled("dgm.tif");
    SpoilBlocksBut(PathOf("dgm.tif"), c.Col, c.Row);
    for (const auto& corner : c.Boundary)
        Boundary.AddPoint(corner.first, corner.second, 0);
    const std::vector<TExpectedNode> grid = Loaded("dgm.asc", true);
    EXPECT_EQ(Loaded("dgm.tif", true), grid);
    EXPECT_EQ(ReturnCode, 0) << Reports.ErrorText();
    for (const auto& [x, y] : c.NodesOnEdges) {
        const auto onEdge = std::count_if(grid.begin(), grid.end(), [&](const TExpectedNode& n) {
            return (x == 0 || n.X == x) && (y == 0 || n.Y == y);
        });
        EXPECT_GE(onEdge, 6) << x << " " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Rasters, TCornerBlocks, ::testing::ValuesIn(kCornerBlocks),
                         [](const ::testing::TestParamInfo<TCornerBlock>& c) {
                             return c.param.Name;
                         });

TEST_F(TRasterTest, MosaicWithAMissingTileGivesTheTileTheBoundaryMeets) {
    Made.MosaicOfTwoTiles("dgm.vrt");
    std::remove(PathOf("east.tif").c_str());
    SetBoundary({{-125100, -36000}, {-124100, -36000}, {-124100, -35100}});
    const std::vector<TExpectedNode> grid = Loaded("dgm.asc", true);
    ASSERT_GT(grid.size(), 40u);
    EXPECT_EQ(Loaded("dgm.vrt", true), grid);
}

// West of the raster, beside its rows, and north of it, above its columns:
// no cell is read, so the spoilt blocks do not matter.
TEST_F(TRasterTest, BoundaryBesideTheRasterReadsNoCell) {
    Made.TranslateTiled("dgm.tif");
    SpoilBlocksBut(PathOf("dgm.tif"), 1, 1);
    const std::vector<std::pair<int, int>> besides[] = {
        {{-126000, -36000}, {-125100, -36000}, {-125100, -35000}},
        {{-125000, -34900}, {-124000, -34900}, {-124000, -34000}}};
    for (const auto& corners : besides) {
        Boundary.Clear();
        for (const auto& corner : corners)
            Boundary.AddPoint(corner.first, corner.second, 0);
        EXPECT_TRUE(Loaded("dgm.tif", true).empty()) << corners[0].first;
    }
    EXPECT_EQ(ReturnCode, 0);
}

TEST_F(TRasterTest, ScaleAndOffsetOfTheBandGiveTheHeights) {
    WriteFile("cm.asc", "ncols 2\nnrows 2\nxllcorner -10\nyllcorner -20\ncellsize 2\n"
                        "nodata_value -9999\n235 -9999\n1001 -40\n");
    Made.Gdal("gdal_translate",
              {"-q", "-a_scale", "0.01", "-a_offset", "0.25", "cm.asc", "cm.tif"});
    const std::vector<TExpectedNode> expected = {
        {1, -899, -1699, 260}, {2, -899, -1899, 1026}, {3, -699, -1899, -14}};
    EXPECT_EQ(Loaded("cm.tif", false), expected);
}

TEST_F(TRasterTest, FileThatGdalDoesNotRecogniseIsError1222) {
    WriteFile("dgm.dat", "kein Raster\n");
    EXPECT_THROW(Loaded("dgm.dat", false), std::runtime_error);
    EXPECT_TRUE(HasError(Reports, 1222));
}

// A raster that cannot be read, and the start and end of its error's
// message (%s stands for the file's path; GDAL's reason lies between).
struct TRasterError {
    const char* Name;
    std::function<std::string(const TRasterFolder&)> Make;
    int Code;
    std::string Start;
    std::string End;
};

void PrintTo(const TRasterError& c, std::ostream* out) {
    *out << c.Name;
}

const std::string kRenew =
    ")\nDie Datei ist beschädigt oder unvollständig; bitte erzeugen Sie sie neu\n";
const std::string kNotPlaced = "Das Raster in der Datei '%s' hat keine Georeferenzierung mit "
                               "Zellen parallel zu den Koordinatenachsen.\nBitte weisen Sie dem "
                               "Raster eine solche zu (zum Beispiel mit gdalwarp).\n";

const TRasterError kRasterErrors[] = {
    {"TruncatedGeoTiff",
     [](const TRasterFolder& t) {
         t.Translate("dgm.tif");
         WriteWholeFile(t.PathOf("dgm.tif"), t.Read("dgm.tif").substr(0, 8));
         return "dgm.tif";
     },
     2240, "Konnte das Raster in der Datei '%s' nicht öffnen (GDAL: ", kRenew},
    {"UnreadableBlocks",
     [](const TRasterFolder& t) {
         t.TranslateTiled("dgm.tif");
         SpoilBlocksBut(t.PathOf("dgm.tif"), 0, 0);
         return "dgm.tif";
     },
     2240, "Konnte die Zeilen 1 bis 16 des Rasters in der Datei '%s' nicht lesen (GDAL: ", kRenew},
    {"MosaicWithAMissingTile",
     [](const TRasterFolder& t) {
         t.MosaicOfTwoTiles("dgm.vrt");
         std::remove(t.PathOf("east.tif").c_str());
         return "dgm.vrt";
     },
     2240, "Konnte die Zeilen 1 bis 40 des Rasters in der Datei '%s' nicht lesen (GDAL: ", kRenew},
    {"NoGeoreference",
     [](const TRasterFolder& t) {
         t.Translate("cells.tif");
         WriteWholeFile(t.PathOf("dgm.vrt"), Vrt("", Float32Band("", "cells.tif")));
         return "dgm.vrt";
     },
     3260, kNotPlaced, ""},
    {"RotatedCells",
     [](const TRasterFolder& t) {
         t.Translate("cells.tif");
         WriteWholeFile(t.PathOf("dgm.vrt"),
                        Vrt("-1250.5,0.5,0.01,-350.25,0,-0.5", Float32Band("", "cells.tif")));
         return "dgm.vrt";
     },
     3260, kNotPlaced, ""},
    {"TwoRastersAndNoBand",
     [](const TRasterFolder& t) {
         t.Gdal("gdal_translate", {"-q", "-of", "GPKG", "-ot", "Byte", "-co", "RASTER_TABLE=a",
                                   "dgm.asc", "dgm.gpkg"});
         t.Gdal("gdal_translate", {"-q", "-of", "GPKG", "-ot", "Byte", "-co", "RASTER_TABLE=b",
                                   "-co", "APPEND_SUBDATASET=YES", "dgm.asc", "dgm.gpkg"});
         return "dgm.gpkg";
     },
     2241,
     "Das Raster in der Datei '%s' hat kein Band.\nBitte geben Sie ein Raster an, dessen erstes "
     "Band die Höhen hält (bei mehreren Rastern in einer Datei eines davon als "
     "GDAL-Teildatensatz).\n",
     ""},
    {"MoreCellsThanAnIntCounts",
     [](const TRasterFolder& t) {
         WriteWholeFile(
             t.PathOf("dgm.vrt"),
             Vrt(kGeoTransform, "<VRTRasterBand dataType=\"Float32\" band=\"1\"/>", 65536, 32768));
         return "dgm.vrt";
     },
     3209,
     "In der Datei '%s' sind NCols (65536) mal NRows (32768) zu viele Werte.\nEs sind höchstens "
     "2147483647 Werte möglich.\n",
     ""},
};

class TRasterErrors : public TRasterTest, public ::testing::WithParamInterface<TRasterError> {};

TEST_P(TRasterErrors, ReportTheirNumberedErrorNamingTheFile) {
    const std::string path = PathOf(GetParam().Make(Made));
    const std::string text = ErrorOf([&] { LoadDgm(path, &NodeList, &Elements, nullptr, 0); });
    const std::string number = std::to_string(GetParam().Code);
    std::string start = GetParam().Start;
    start.replace(start.find("%s"), 2, path);
    const std::string head = "->Fehler (" + number + ")\n" + start;
    const std::string tail = GetParam().End + "<-Fehler (" + number + ")\n";
    ASSERT_GE(text.size(), head.size() + tail.size()) << text;
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(ReportedCodes(text).size(), 1u) << text;
    EXPECT_FALSE(Contains(text, "(GDAL: ohne Angabe eines Grundes)")) << text;
}

INSTANTIATE_TEST_SUITE_P(Rasters, TRasterErrors, ::testing::ValuesIn(kRasterErrors),
                         [](const ::testing::TestParamInfo<TRasterError>& c) {
                             return c.param.Name;
                         });

TEST_F(TRasterTest, WithoutCoordinateSystemCountsAsAMissingProjectionFile) {
    Made.Translate("dgm.tif");
    const std::string traces = Made.EsriProjection("EPSG:25832");
    LoadTraceProjection(traces);
    Loaded("dgm.tif", false);
    EXPECT_EQ(FirstProjection, traces);
    EXPECT_EQ(CurrentProjection, traces);
    EXPECT_TRUE(Contains(PlainProgress(Reports.ProgressText()),
                         "Das Raster in der Datei '" + PathOf("dgm.tif") +
                             "' hat kein Koordinatensystem\n"));

    FirstProjection[0] = '\0';
    Loaded("dgm.tif", false);
    EXPECT_EQ(FirstProjection, std::string());
    LoadTraceProjection(traces);
    EXPECT_EQ(FirstProjection, traces);
    EXPECT_EQ(ReturnCode, 0);
    EXPECT_EQ(Reports.ErrorText(), "");
}

// The projection of the traces loaded before the raster (none when empty),
// the raster's coordinate system, and the projection the raster leaves as
// the current one (the traces' own text when empty).
struct TRasterSystem {
    const char* Name;
    std::string Traces;
    std::string Raster;
    bool Warns;
    std::string Current;
};

void PrintTo(const TRasterSystem& c, std::ostream* out) {
    *out << c.Name;
}

const TRasterSystem kRasterSystems[] = {
    {"SameSystemInOtherWordsTakesTheTracesText", kDhdnProjection, kDhdnProjection, false, ""},
    {"OtherSystemWarns", kDhdnProjection, "EPSG:25832", true, "EPSG:25832"},
    {"HeightSystemIsLeftOut", "", "EPSG:25832+7837", false, "EPSG:25832"},
};

class TRasterSystems : public TRasterTest, public ::testing::WithParamInterface<TRasterSystem> {};

TEST_P(TRasterSystems, CountAsTheRastersProjectionFile) {
    const TRasterSystem& c = GetParam();
    Made.Translate("dgm.tif", {"-a_srs", c.Raster});
    const std::string current = c.Current.empty() ? c.Traces : Made.EsriProjection(c.Current);
    ASSERT_FALSE(current.empty());
    if (!c.Traces.empty())
        LoadTraceProjection(c.Traces);
    Loaded("dgm.tif", false);
    EXPECT_EQ(CurrentProjection, current);
    EXPECT_EQ(FirstProjection, c.Traces.empty() ? current : c.Traces);
    EXPECT_EQ(HasWarning(Reports, 3115), c.Warns) << Reports.ErrorText();
}

INSTANTIATE_TEST_SUITE_P(Rasters, TRasterSystems, ::testing::ValuesIn(kRasterSystems),
                         [](const ::testing::TestParamInfo<TRasterSystem>& c) {
                             return c.param.Name;
                         });

// The GeoTIFF of the sample folder, written by the generator through GDAL,
// holds the cells of its ESRI grid.
TEST_F(TRasterTest, SampleGeoTiffHoldsTheSampleGrid) {
    const std::string folder = FLOODLIB_TEST_DATEN;
    LoadDgm(folder + "/dgm.grd", &NodeList, &Elements, nullptr, 0);
    const std::vector<TExpectedNode> grid = Nodes();
    LoadDgm(folder + "/dgm.tif", &NodeList, &Elements, nullptr, 0);
    EXPECT_EQ(Nodes(), grid);
    EXPECT_EQ(grid.size(), 300u * 250u - 75u * 50u);
}

} // namespace

} // namespace floodlib
