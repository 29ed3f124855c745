/*
 * Draws the flood map as a PNG picture on a grid of square pixels. The ground heights of the mesh
 * triangles and the ranks of the water classes are first rasterised into arrays with one value per
 * pixel, which the painting then turns into shaded greys and blues. Painting sets every pixel, so
 * it has to follow both rasterising steps and precede the lines, which overwrite what lies beneath
 * them. The finished colour bands go to GDAL last.
 */
#include "extent/preview.h"

#include "extent/gdal_output.h"
#include "report/report.h"
#include "xy/ergebnis.h"
#include "xy/nodes.h"
#include "xy/points.h"
#include "xy/profiles.h"

#include <cpl_vsi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace floodlib {

namespace {

// Channels on the scale 0 to 255, held as doubles so that blending and shading keep fractions
// until Set stores bytes.
struct TColour {
    double R, G, B;
};

// Outside the mesh, the lines, and the ends of the blues (ColorBrewer's
// "Blues").
constexpr TColour kPaper{255, 255, 255};
constexpr TColour kTraceColour{178, 24, 43};
constexpr TColour kDamColour{0, 0, 0};
constexpr TColour kShallowBlue{158, 202, 225};
constexpr TColour kDeepBlue{8, 48, 107};
// Line widths count pixels, not ground distance, so lines look equally thick whatever the extent
// of the map.
constexpr int kTraceWidth = 1;
constexpr int kDamWidth = 3;

// The light from the north-west, 45 degrees above the horizon.
const double kLightX = -0.5, kLightY = 0.5, kLightZ = std::sqrt(0.5);

class TPreviewImage {
public:
    // A NaN height marks a pixel without ground and class 0 one without water; both hold until a
    // rasterising step writes the pixel.
    explicit TPreviewImage(const TCellGrid& grid)
        : Grid(grid), Pixels(static_cast<size_t>(grid.Columns * grid.Rows)),
          Height(Pixels, std::numeric_limits<float>::quiet_NaN()), Class(Pixels, 0), Red(Pixels),
          Green(Pixels), Blue(Pixels) {}

    // The ground of every pixel whose centre lies in a triangle.
    void RasteriseGround(const TMeshGraph& graph, const std::vector<TMeshTriangle>& triangles) {
        TTriangleScan scan(Grid);
        for (const TMeshTriangle& t : triangles) {
            double x[3], y[3], z[3];
            for (int k = 0; k < 3; ++k) {
                x[k] = graph.X[t.Node[k]];
                y[k] = graph.Y[t.Node[k]];
                z[k] = graph.Node[t.Node[k]]->Z;
            }
            if (!scan.Set(x, y)) {
                continue;
            }
            const TPlane ground = scan.Plane(z);
            long long first = 0, end = 0;
            scan.Rows(&first, &end);
            // Row and column ranges exclude their end. Where two triangles claim the same pixel,
            // the later one in the list wins.
            for (long long j = first; j < end; ++j) {
                long long columnFirst = 0, columnEnd = 0;
                scan.Columns(j, &columnFirst, &columnEnd);
                for (long long i = columnFirst; i < columnEnd; ++i) {
                    Height[At(i, j)] =
                        static_cast<float>(ground.At(Grid.CentreX(i), Grid.CentreY(j)));
                }
            }
        }
    }

    // Class[p] = 1 + the rank of the water class whose rings hold the
    // pixel's centre; answers the number of water classes.
    int RasteriseWater(const TErgebnisPolygonList& rings) {
        std::vector<double> limits;
        for (const TErgebnisPolygon* ring : rings) {
            // Classes with a negative limit are not water and get no rank. Rings with Diff -1, 0,
            // 0.5, 0.5 and 2 leave the limits 0, 0.5, 2, hence the ranks 1, 2, 3.
            if (ring->Diff >= 0) {
                limits.push_back(ring->Diff);
            }
        }
        std::sort(limits.begin(), limits.end());
        limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
        for (size_t k = 0; k < limits.size(); ++k) {
            // Outer rings and holes of a class must share one scan, filled after the last of them
            // is added, or the holes could not be left out.
            TRingScan scan(Grid);
            for (const TErgebnisPolygon* ring : rings) {
                if (ring->Diff == limits[k]) {
                    scan.AddRing(*ring);
                }
            }
            for (long long j = 0; j < Grid.Rows; ++j) {
                scan.FillRow<uint16_t>(j, static_cast<uint16_t>(k + 1), &Class[At(0, j)]);
            }
        }
        return static_cast<int>(limits.size());
    }

    // The hillshade in greys, the water classes over it.
    void Paint(int waterClasses) {
        for (long long j = 0; j < Grid.Rows; ++j) {
            for (long long i = 0; i < Grid.Columns; ++i) {
                const size_t p = At(i, j);
                const double shade = Shade(i, j);
                TColour colour = kPaper;
                if (Class[p] > 0) {
                    // Spreads the ranks evenly over the blues: of five classes, rank 1 gives 0,
                    // rank 3 gives 0.5 and rank 5 gives 1. A single class takes the middle blue,
                    // which also avoids dividing by zero.
                    const double t = waterClasses > 1 ? (Class[p] - 1.0) / (waterClasses - 1) : 0.5;
                    // The factor runs from 0.75 to 1.1. Level ground has shade 0.707, giving about
                    // 1, so its blue stays nearly unchanged. Water on a pixel without ground is
                    // left unshaded.
                    const double light = std::isnan(shade) ? 1 : 0.75 + 0.35 * shade;
                    colour = {Mix(kShallowBlue.R, kDeepBlue.R, t) * light,
                              Mix(kShallowBlue.G, kDeepBlue.G, t) * light,
                              Mix(kShallowBlue.B, kDeepBlue.B, t) * light};
                } else if (!std::isnan(shade)) {
                    // Greys run from 40 to 240, level ground near 181, so even the brightest slope
                    // stays apart from the white paper.
                    const double grey = 40 + 200 * shade;
                    colour = {grey, grey, grey};
                }
                Set(p, colour);
            }
        }
    }

    void DrawLines(const std::vector<const TProfil*>& lines, TColour colour, int width) {
        for (const TProfil* line : lines) {
            if (line->PointList == nullptr) {
                continue;
            }
            // Lines stay open: the last point is not joined to the first, and a line of one point
            // draws nothing.
            const TPoint* previous = nullptr;
            for (const TPoint* point : *line->PointList) {
                if (previous != nullptr) {
                    DrawSegment(previous->X, previous->Y, point->X, point->Y, colour, width);
                }
                previous = point;
            }
        }
    }

    void Write(const std::string& fileName) const {
        // GDAL's PNG driver can only copy an existing dataset, so the picture is assembled in
        // memory first.
        TGdalDataset image(GDALCreate(GdalDriver("MEM", fileName), "",
                                      static_cast<int>(Grid.Columns), static_cast<int>(Grid.Rows),
                                      3, GDT_Byte, nullptr));
        if (image.Get() == nullptr) {
            GdalWriteError(fileName);
        }
        const std::vector<uint8_t>* bands[3] = {&Red, &Green, &Blue};
        for (int b = 0; b < 3; ++b) {
            WriteBandRows(image.Get(), b + 1, 0, Grid.Rows, Grid.Columns, GDT_Byte,
                          bands[b]->data(), fileName);
        }
        TGdalDataset png(GDALCreateCopy(GdalDriver("PNG", fileName), fileName.c_str(), image.Get(),
                                        FALSE, nullptr, nullptr, nullptr));
        // Closing is checked as well, since write errors may surface only when the file is
        // flushed.
        if (png.Get() == nullptr || !png.Close()) {
            // The reason is fetched before the incomplete file is deleted, as that call could
            // raise a message of its own.
            const std::string message = GdalMessage();
            VSIUnlink(fileName.c_str());
            GdalWriteError(fileName, message);
        }
    }

private:
    // Row by row from the north edge: with 100 columns, column 5 of row 2 is at 205.
    size_t At(long long i, long long j) const { return static_cast<size_t>(j * Grid.Columns + i); }

    static double Mix(double a, double b, double t) { return a + (b - a) * t; }

    void Set(size_t p, TColour colour) {
        // Clamping comes before the cast because converting a double outside the byte's range is
        // undefined. Fractions are dropped: 247.5 becomes 247.
        const auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); };
        Red[p] = byte(colour.R);
        Green[p] = byte(colour.G);
        Blue[p] = byte(colour.B);
    }

    // The height at a neighbour, the pixel's own where the neighbour has
    // none.
    double HeightNear(long long i, long long j, double own) const {
        if (i < 0 || j < 0 || i >= Grid.Columns || j >= Grid.Rows) {
            return own;
        }
        const float h = Height[At(i, j)];
        return std::isnan(h) ? own : h;
    }

    // Horn's slopes from the 3 x 3 neighbours, the light on the exaggerated
    // surface: 0 .. 1, NaN beyond the mesh.
    double Shade(long long i, long long j) const {
        const double own = Height[At(i, j)];
        if (std::isnan(own)) {
            return own;
        }
        const auto h = [&](int di, int dj) { return HeightNear(i + di, j + dj, own); };
        // Each side's weights 1, 2, 1 add up to 4 and the sides lie two cells apart, hence 8
        // cells. Dividing the distance by the exaggeration steepens the slope just as multiplying
        // the heights would.
        const double eight = 8 * Grid.Cell() / kPreviewExaggeration;
        // At an edge the missing side counts as level with the pixel: a rise of 1 per pixel sums
        // to 4 instead of 8, halving the slope.
        const double east =
            (h(1, -1) + 2 * h(1, 0) + h(1, 1) - h(-1, -1) - 2 * h(-1, 0) - h(-1, 1)) / eight;
        // Rows count southwards, so the row above (dj = -1) is the northern one.
        const double north =
            (h(-1, -1) + 2 * h(0, -1) + h(1, -1) - h(-1, 1) - 2 * h(0, 1) - h(1, 1)) / eight;
        // Dot product of the light with the normal (-east, -north, 1), divided below by the
        // normal's length. A slope of 1 rising eastwards faces the light and gets 0.85, one rising
        // westwards 0.15; slopes turned away are held at 0.
        const double lit = -east * kLightX - north * kLightY + kLightZ;
        return std::max(lit / std::sqrt(east * east + north * north + 1), 0.0);
    }

    // A line of width pixels (a square brush stepped along it every half
    // pixel).
    void DrawSegment(double x1, double y1, double x2, double y2, TColour colour, int width) {
        const double cell = Grid.Cell();
        // Shifted by half a pixel so that whole numbers are pixel centres. With 100 cm cells and
        // FirstColumn 10, x = 1050 gives 10.5 - 10 - 0.5 = 0, the centre of the first column.
        const double u1 = x1 / cell - Grid.FirstColumn - 0.5, v1 = Grid.TopRow - 0.5 - y1 / cell;
        const double u2 = x2 / cell - Grid.FirstColumn - 0.5, v2 = Grid.TopRow - 0.5 - y2 / cell;
        // A segment of 10 pixels gets 21 steps. The added one keeps the division by steps valid
        // when both ends coincide.
        const int steps = static_cast<int>(std::ceil(2 * std::hypot(u2 - u1, v2 - v1))) + 1;
        for (int s = 0; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            // The brush's first pixel, set back to centre it: width 3 at position 5 covers 4 to 6.
            const long long i0 = std::llround(u1 + t * (u2 - u1) - (width - 1) / 2.0);
            const long long j0 = std::llround(v1 + t * (v2 - v1) - (width - 1) / 2.0);
            for (long long j = j0; j < j0 + width; ++j) {
                for (long long i = i0; i < i0 + width; ++i) {
                    // Clipping works pixel by pixel, so a line leaving the picture keeps its
                    // visible part.
                    if (i >= 0 && j >= 0 && i < Grid.Columns && j < Grid.Rows) {
                        Set(At(i, j), colour);
                    }
                }
            }
        }
    }

    const TCellGrid Grid;
    // Members are initialised in the order declared here, and the arrays take their size from
    // Pixels, so it must stay above them.
    const size_t Pixels;
    std::vector<float> Height;
    std::vector<uint16_t> Class;
    std::vector<uint8_t> Red, Green, Blue;
};

// Pixels of the longer side over the box's longer side, with room for the
// snapping to add a pixel at either end.
TCellGrid PreviewGrid(TPlaneBox box) {
    // Without triangles the box becomes a single point, and the minimum of 1 cm below keeps the
    // cell size above zero.
    if (box.Empty) {
        box.Add(0, 0);
    }
    const double longer = std::max({box.MaxX - box.MinX, box.MaxY - box.MinY, 1.0});
    return SnappedGrid(box, longer / (kPreviewLongestSide - 2) / kCmPerMetre);
}

} // namespace

void WritePreview(const TMeshGraph& graph, const std::vector<TMeshTriangle>& triangles,
                  const TErgebnisPolygonList& rings, const std::vector<const TProfil*>& traces,
                  const std::vector<const TProfil*>& dams, const std::string& fileName) {
    WriteProgress("->Speichern der Vorschau gestartet\n");
    const TCellGrid grid = PreviewGrid(TriangleBox(graph, triangles));
    const TGdalMessages messages;
    TPreviewImage image(grid);
    image.RasteriseGround(graph, triangles);
    // The inner call runs first: it fills the classes, and its count sets the scale of the blues.
    image.Paint(image.RasteriseWater(rings));
    image.DrawLines(traces, kTraceColour, kTraceWidth);
    // Dams come after the traces and therefore cover them where they cross.
    image.DrawLines(dams, kDamColour, kDamWidth);
    image.Write(fileName);
    WriteProgress("Vorschau '%s' mit %lld x %lld Bildpunkten zu %.2f m gespeichert\n",
                  fileName.c_str(), grid.Columns, grid.Rows, grid.CellM);
    WriteProgress("<-Speichern der Vorschau beendet\n");
}

} // namespace floodlib
