/*
 * Plain arithmetic for the window frame: the edge band a point lies in, and a length scaled to a
 * display's dpi.
 */
#include "shell/resize_zone.hpp"

#include <cstdint>

namespace velmora::shell {

ResizeZone resizeZoneAt(double x, double y, int width, int height, int band) {
    bool west = x < band;
    bool east = x >= width - band;
    bool north = y < band;
    bool south = y >= height - band;
    if (north) {
        return west ? ResizeZone::northWest : (east ? ResizeZone::northEast : ResizeZone::north);
    }
    if (south) {
        return west ? ResizeZone::southWest : (east ? ResizeZone::southEast : ResizeZone::south);
    }
    if (west) {
        return ResizeZone::west;
    }
    if (east) {
        return ResizeZone::east;
    }
    return ResizeZone::none;
}

int scaleForDpi(int logical, unsigned dpi) {
    std::int64_t scaled = static_cast<std::int64_t>(logical) * dpi;
    // Division truncates towards zero, so half of 96 is added with the value's sign: 6 at 120 dpi
    // is (720 + 48) / 96 = 8.
    std::int64_t half = scaled >= 0 ? 48 : -48;
    return static_cast<int>((scaled + half) / 96);
}

}  // namespace velmora::shell
