// The face search: a cascade of pixel-comparison trees run over every
// square window of a grey image, at growing window sizes.
//
// A cascade is raw bytes in this layout (little-endian):
//   0   8 bytes   not read
//   8   int32 d   depth of every tree (2^d leaves per tree)
//   12  int32 n   number of trees
//   16  n trees of 8 * 2^d bytes each:
//         the internal nodes 1 .. 2^d - 1, four signed bytes each
//         (r1, c1, r2, c2: two pixel positions relative to the window
//         centre, in 1/256 of the window size), then 2^d float32 leaf
//         values, then the float32 threshold.
// Node k has the children 2k and 2k + 1; the walk starts at node 1 and goes
// to 2k + 1 when the first pixel is not brighter than the second.
//
// The runtime trusts its cascade: check outside bytes with cascade_fits
// before handing them over. Pixels are row-major bytes, the pixel at row y
// and column x being pixels[y * stride + x].
#pragma once

#include <cstddef>

// True when `bytes` holds a whole cascade: the header, a depth of 0 to 8,
// a tree count of at least 0 and every tree the header announces.
bool cascade_fits(const void* bytes, size_t size);

// Searches windows from `minsize` to `maxsize` pixels, each size
// `scalefactor` times the one before, stepping `stridefactor` times the
// window size (at least one pixel). Stores up to `capacity` detections,
// four floats each (row, column, size, score), and returns how many it
// stored. `angle` turns every window by that fraction of a full turn.
int find_objects(float* detections, int capacity, const void* cascade, float angle,
                 const void* pixels, int rows, int columns, int stride, float scalefactor,
                 float stridefactor, float minsize, float maxsize);

// +1 with `score` set when the window of side `size` centred at
// (row, column) passes every tree; -1 otherwise (also for windows that
// leave the image).
int run_cascade(const void* cascade, float* score, int row, int column, int size,
                const void* pixels, int rows, int columns, int stride);

// As run_cascade, for the window turned by `angle` (a fraction of a turn).
int run_rotated_cascade(const void* cascade, float* score, int row, int column, int size,
                        float angle, const void* pixels, int rows, int columns, int stride);

// Merges detections whose windows overlap (intersection over union above
// 0.3, transitively) into one each: mean row, column and size, summed
// score, written from the front of `detections`. Returns their number.
// At most kMaxClusteredDetections are considered.
constexpr int kMaxClusteredDetections = 4096;
int cluster_detections(float* detections, int n);

// Labels 1, 2, ... for the groups of overlapping detections; returns the
// number of labels.
int find_connected_components(int* labels, const float* detections, int n);
void ccdfs(int* labels, int index, const float* detections, int n);

// Intersection over union of two square windows given by centre and side.
float get_overlap(float r1, float c1, float s1, float r2, float c2, float s2);
