// Signed distance fields of rendered glyphs: an 8-bit coverage bitmap
// becomes a field with a margin of 3 pixels on each side, in which 128 is
// the glyph's edge, values above it lie inside, values below it outside,
// and 16 levels make one pixel of distance. The distances come from the
// anti-aliased Euclidean distance transform, which places the edge inside
// partly covered pixels from their coverage and the local gradient.
//
// Pure functions without state; any thread. Work memory is allocated per
// call and freed before returning.
#pragma once

#include <cstdint>

namespace tess {

// The margin added on each side of a glyph's field, in pixels.
constexpr int kDistanceMapSpread = 3;

// The field of a `width` x `height` coverage bitmap (row-major, one byte a
// pixel, 0 outside, 255 inside): (width + 6) x (height + 6) bytes, the glyph
// centred. Allocated with malloc; the caller frees it with free. Null when
// the memory cannot be had or a side is negative.
unsigned char* makeDistanceMap(const unsigned char* img, long width, long height);

// Steps of the transform, on images of coverage in 0..1 (doubles):
// the normalised gradient of every inner pixel that is partly covered.
void computegradient(const double* img, int w, int h, double* gx, double* gy);
// The distance from the centre of an edge pixel of coverage `a` to the edge,
// for the edge direction (gx, gy).
double edgedf(double gx, double gy, double a);
// The distance of a pixel to the edge pixel its neighbour `c` points at
// through (xc, yc), reached by the new offset (xi, yi).
double distaa3(const double* img, const double* gximg, const double* gyimg, int w, int c, int xc,
               int yc, int xi, int yi);
// Distances of every pixel to the nearest edge (1.0e6 where none reaches),
// with the offsets to the edge pixel found.
void distanceTransform(const double* img, const double* gx, const double* gy, int w, int h,
                       short* distx, short* disty, double* dist);

} // namespace tess
