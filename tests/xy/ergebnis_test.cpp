/*
 * Checks the signed area of a polygon and the deep copying of a list of polygons. MakeRing turns
 * coordinate pairs into a heap-built ring, which the area cases use for one expression and the
 * list cases hand over with release(). The copy is compared with its source point by point and
 * then destroyed, after which the source is read again.
 */
#include "support/coordinates.h"
#include "xy/ergebnis.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

std::unique_ptr<TErgebnisPolygon> MakeRing(double diff, const TCoordinates& points) {
    auto ring = std::make_unique<TErgebnisPolygon>(diff);
    for (const auto& p : points) {
        ring->push_back(new TXYZ(p.first, p.second, 0));
    }
    return ring;
}

TEST(ErgebnisPolygonArea, SignedByOrientation) {
    struct TAreaCase {
        TCoordinates Ring;
        long double Area;
    };
    const int far = 800000000;
    // Counterclockwise rings count positive: legs of 8 and 8 give 8 * 8 / 2 = 32, and the square
    // walked clockwise gives -64. Repeating the first point at the end adds nothing, and fewer
    // than three points enclose 0.
    const std::vector<TAreaCase> cases = {
        {{{1, 1}, {9, 1}, {9, 9}}, 32},
        {{{1, 1}, {9, 1}, {9, 9}, {1, 9}}, 64},
        {{{1, 1}, {1, 9}, {9, 9}, {9, 1}}, -64},
        {{{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}, 64},
        {{{1, 1}, {9, 1}}, 0},
        {{}, 0},
        // A square metre far from the origin: plain double products of
        // 6.4e17 would lose the area.
        {{{far, far}, {far + 100, far}, {far + 100, far + 100}, {far, far + 100}}, 10000},
    };
    for (const TAreaCase& c : cases) {
        EXPECT_EQ(MakeRing(0, c.Ring)->Area(), c.Area) << c.Ring.size() << " points";
    }
}

TEST(ErgebnisPolygonList, CopyIsDeepAndKeepsDiffAndBounds) {
    TErgebnisPolygonList source;
    const TCoordinates seven = {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {4, 9}, {7, 9}, {7, 7}};
    const TCoordinates five = {{3, 4}, {7, 4}, {7, 6}, {3, 6}, {4, 5}};
    source.push_back(MakeRing(30, seven).release());
    source.push_back(MakeRing(-999999, five).release());
    // Bounds of their own, which the points appended by push_back left at 0.
    source[1]->MinX = 3;
    source[1]->MaxX = 7;
    source[1]->MinY = 4;
    source[1]->MaxY = 6;

    std::unique_ptr<TErgebnisPolygonList> copy(source.Copy());
    ASSERT_EQ(copy->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const TErgebnisPolygon* from = source[i];
        const TErgebnisPolygon* to = (*copy)[i];
        EXPECT_NE(to, from);
        EXPECT_EQ(CoordinatesOf(to), CoordinatesOf(from));
        // Different front pointers show that the points were cloned too, not just the polygon
        // around them.
        EXPECT_NE(to->front(), from->front());
        EXPECT_EQ(to->Diff, from->Diff);
        EXPECT_EQ(to->MinX, from->MinX);
        EXPECT_EQ(to->MaxX, from->MaxX);
        EXPECT_EQ(to->MinY, from->MinY);
        EXPECT_EQ(to->MaxY, from->MaxY);
        EXPECT_EQ(to->QuadTree, nullptr);
    }
    EXPECT_EQ(copy->First(), (*copy)[0]);
    // With shared points, destroying the copy would leave the source with dangling pointers here.
    copy.reset();
    EXPECT_EQ(CoordinatesOf(source[0]), seven);
    EXPECT_EQ(CoordinatesOf(source[1]), five);
    EXPECT_EQ(source.First()->size(), 7u);
}

TEST(ErgebnisPolygonList, FirstOfAnEmptyListIsNull) {
    TErgebnisPolygonList list;
    EXPECT_EQ(list.First(), nullptr);
    std::unique_ptr<TErgebnisPolygonList> copy(list.Copy());
    EXPECT_TRUE(copy->empty());
}

} // namespace

} // namespace floodlib
