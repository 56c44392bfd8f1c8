#pragma once

// The frameless window's own frame rules, shared by both shells and free of platform types.

namespace velmora::shell {

// Width, in logical pixels, of the band along each edge of the frameless window that resizes it.
inline constexpr int resizeBand = 6;

enum class ResizeZone {
    none,
    north,
    south,
    west,
    east,
    northWest,
    northEast,
    southWest,
    southEast,
};

// The zone at (x, y) of a window `width` by `height`, all in one unit; `band` wide along each
// edge. Corners win over edges, so a corner square of band by band resizes both ways.
ResizeZone resizeZoneAt(double x, double y, int width, int height, int band = resizeBand);

// A length in logical pixels (96 per inch) as device pixels at `dpi`, rounded to nearest.
int scaleForDpi(int logical, unsigned dpi);

}  // namespace velmora::shell
