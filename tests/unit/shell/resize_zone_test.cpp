/*
 * Tests the sums behind resizing the window by its edges: which edge or corner a point belongs to,
 * and how many device pixels a logical length takes at a DPI. They meet on a scaled monitor, where
 * the 6-pixel band becomes 9 at 144 DPI and is passed as the last argument.
 */
#include "shell/resize_zone.hpp"

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

TEST(ResizeZone, SixPixelBandsOnEveryEdgeWithCornersFirst) {
    struct Case {
        double x, y;
        ResizeZone zone;
    };
    // In a 1120 by 760 window the west band is x < 6, the east band starts at 1120 - 6 = 1114 and
    // the south band at 760 - 6 = 754. A point in two bands, such as (5, 5), is a corner, and
    // points outside the window count towards the edge they passed.
    const Case cases[] = {
        {0, 0, ResizeZone::northWest},      {5, 5, ResizeZone::northWest},
        {5.9, 300, ResizeZone::west},       {6, 300, ResizeZone::none},
        {500, 0, ResizeZone::north},        {500, 5, ResizeZone::north},
        {500, 6, ResizeZone::none},         {1119, 5, ResizeZone::northEast},
        {1114, 0, ResizeZone::northEast},   {1114, 300, ResizeZone::east},
        {1113.9, 300, ResizeZone::none},    {500, 754, ResizeZone::south},
        {500, 753, ResizeZone::none},       {2, 759, ResizeZone::southWest},
        {1119, 759, ResizeZone::southEast}, {560, 380, ResizeZone::none},
        {-3, 300, ResizeZone::west},        {1200, 800, ResizeZone::southEast},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resizeZoneAt(c.x, c.y, 1120, 760), c.zone) << c.x << "," << c.y;
    }
    // A wider band, as the Windows frame uses at 150 % scale.
    EXPECT_EQ(resizeZoneAt(8, 300, 1680, 1140, 9), ResizeZone::west);
    EXPECT_EQ(resizeZoneAt(9, 300, 1680, 1140, 9), ResizeZone::none);
}

TEST(ResizeZone, LogicalPixelsScaleWithTheMonitor) {
    struct Case {
        int logical;
        unsigned dpi;
        int device;
    };
    // The length is multiplied by dpi / 96 and rounded to the nearest pixel: 6 at 120 DPI is 7.5
    // and gives 8, 5 is 6.25 and gives 6.
    const Case cases[] = {
        {960, 96, 960}, {680, 96, 680},    {960, 120, 1200}, {680, 144, 1020}, {6, 144, 9},
        {6, 120, 8},    {1120, 192, 2240}, {5, 120, 6},      {0, 144, 0},      {-6, 144, -9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaleForDpi(c.logical, c.dpi), c.device) << c.logical << " at " << c.dpi;
    }
}

}  // namespace
}  // namespace velmora::shell
