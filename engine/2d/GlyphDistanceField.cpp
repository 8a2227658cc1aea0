/*
 * Turns an 8-bit coverage bitmap into an 8-bit signed distance map. makeDistanceMap copies the
 * bitmap into a larger array of doubles, runs computegradient and then distanceTransform on it,
 * repeats both on the inverted image and joins the two results into bytes. distanceTransform seeds
 * partly covered pixels through edgedf, which needs the gradients, then sweeps the image until
 * nothing improves, with distaa3 measuring the candidates.
 */
#include "engine/2d/GlyphDistanceField.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace tess {
namespace {

constexpr double kSqrt2 = 1.4142136;
// Also what distaa3 answers for an empty source pixel, so a neighbour that has found no edge yet
// can never win.
constexpr double kUnreached = 1.0e6;
// A gain must exceed this to count, so rounding differences cannot keep the sweeps running.
constexpr double kImprovement = 0.001;
constexpr double kEdgeValue = 128.0;
constexpr double kLevelsPerPixel = 16.0;

// One sweep step: the pixel's candidates through its neighbours, each taken
// when it beats the distance left by the one before.
struct Propagator {
    const double* img;
    const double* gx;
    const double* gy;
    int w;
    short* distx;
    short* disty;
    double* dist;
    bool changed = false;

    // (ndx, ndy) is the new offset as the neighbour's offset plus a step.
    void tryNeighbour(int i, int c, int stepX, int stepY) {
        const int cdx = distx[c];
        const int cdy = disty[c];
        const int ndx = cdx + stepX;
        const int ndy = cdy + stepY;
        const double candidate = distaa3(img, gx, gy, w, c, cdx, cdy, ndx, ndy);
        if (candidate < dist[i] - kImprovement) {
            distx[i] = static_cast<short>(ndx);
            disty[i] = static_cast<short>(ndy);
            dist[i] = candidate;
            changed = true;
        }
    }
};

} // namespace

// Border pixels and pixels that are empty or full are skipped and keep what the arrays held, so
// the caller has to supply zeroed arrays.
void computegradient(const double* img, int w, int h, double* gx, double* gy) {
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int k = y * w + x;
            if (img[k] > 0.0 && img[k] < 1.0) {
                gx[k] = img[k - w + 1] + kSqrt2 * img[k + 1] + img[k + w + 1] - img[k - w - 1] -
                        kSqrt2 * img[k - 1] - img[k + w - 1];
                gy[k] = img[k + w - 1] + kSqrt2 * img[k + w] + img[k + w + 1] - img[k - w - 1] -
                        kSqrt2 * img[k - w] - img[k - w + 1];
                const double length = gx[k] * gx[k] + gy[k] * gy[k];
                if (length > 0.0) {
                    const double root = std::sqrt(length);
                    gx[k] /= root;
                    gy[k] /= root;
                }
            }
        }
    }
}

double edgedf(double gx, double gy, double a) {
    if (gx == 0.0 || gy == 0.0) {
        return 0.5 - a;
    }
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) {
        std::swap(gx, gy);
    }
    // a1 is the coverage at which the edge stops cutting off a corner triangle and starts crossing
    // two opposite sides. For the direction (0.8, 0.6) it is 0.375, where both formulas give 0.1,
    // so the result has no jump. Above 1 - a1 the uncovered part is the triangle, and the formula
    // returns with its sign turned.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) {
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    }
    if (a < 1.0 - a1) {
        return (0.5 - a) * gx;
    }
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

double distaa3(const double* img, const double* gximg, const double* gyimg, int w, int c, int xc,
               int yc, int xi, int yi) {
    // Offsets are subtracted to get back to the edge pixel: with w = 10, c = 25 and (xc, yc) = (2,
    // 1) it is pixel 25 - 2 - 10 = 13.
    const int closest = c - xc - yc * w;
    double a = img[closest];
    if (a > 1.0) a = 1.0;
    if (a < 0.0) a = 0.0;
    if (a == 0.0) {
        return kUnreached;
    }
    const double dx = xi;
    const double dy = yi;
    const double di = std::sqrt(dx * dx + dy * dy);
    // Away from the edge pixel the offset itself serves as the edge direction; at offset zero the
    // gradient has to. A full pixel at offset (1, 0) gives 1 + (0.5 - 1) = 0.5, from the centre to
    // the shared side.
    const double df = di == 0.0 ? edgedf(gximg[closest], gyimg[closest], a) : edgedf(dx, dy, a);
    return di + df;
}

void distanceTransform(const double* img, const double* gx, const double* gy, int w, int h,
                       short* distx, short* disty, double* dist) {
    for (int i = 0; i < w * h; ++i) {
        distx[i] = 0;
        disty[i] = 0;
        if (img[i] <= 0.0) {
            dist[i] = kUnreached;
        } else if (img[i] < 1.0) {
            // Negative above half coverage. The sweeps pass over pixels at or below zero, so such
            // a seed stays as it is.
            dist[i] = edgedf(gx[i], gy[i], img[i]);
        } else {
            dist[i] = 0.0;
        }
    }

    Propagator p{img, gx, gy, w, distx, disty, dist};
    // Offsets point from a pixel back to its edge pixel, so a neighbour to
    // the left (c = i - 1) gives the new offset (cdx + 1, cdy).
    auto left = [&](int i) { p.tryNeighbour(i, i - 1, 1, 0); };
    auto right = [&](int i) { p.tryNeighbour(i, i + 1, -1, 0); };
    auto up = [&](int i) { p.tryNeighbour(i, i - w, 0, 1); };
    auto upLeft = [&](int i) { p.tryNeighbour(i, i - w - 1, 1, 1); };
    auto upRight = [&](int i) { p.tryNeighbour(i, i - w + 1, -1, 1); };
    auto down = [&](int i) { p.tryNeighbour(i, i + w, 0, -1); };
    auto downLeft = [&](int i) { p.tryNeighbour(i, i + w - 1, 1, -1); };
    auto downRight = [&](int i) { p.tryNeighbour(i, i + w + 1, -1, -1); };

    // The first half of a pass carries distances down the rows, the second half up them, with a
    // run in each direction along the row. A late find may still help pixels already visited,
    // hence the repeat until a pass changes nothing.
    do {
        p.changed = false;
        for (int y = 1; y < h; ++y) {
            int i = y * w;
            if (dist[i] > 0.0) {
                up(i);
                upRight(i);
            }
            for (int x = 1; x < w - 1; ++x) {
                i = y * w + x;
                if (dist[i] > 0.0) {
                    left(i);
                    upLeft(i);
                    up(i);
                    upRight(i);
                }
            }
            i = y * w + w - 1;
            if (dist[i] > 0.0) {
                left(i);
                upLeft(i);
                up(i);
            }
            for (int x = w - 2; x >= 0; --x) {
                i = y * w + x;
                if (dist[i] > 0.0) right(i);
            }
        }
        for (int y = h - 2; y >= 0; --y) {
            int i = y * w + w - 1;
            if (dist[i] > 0.0) {
                down(i);
                downLeft(i);
            }
            for (int x = w - 2; x > 0; --x) {
                i = y * w + x;
                if (dist[i] > 0.0) {
                    right(i);
                    downRight(i);
                    down(i);
                    downLeft(i);
                }
            }
            i = y * w;
            if (dist[i] > 0.0) {
                right(i);
                downRight(i);
                down(i);
            }
            for (int x = 1; x < w; ++x) {
                i = y * w + x;
                if (dist[i] > 0.0) left(i);
            }
        }
    } while (p.changed);
}

unsigned char* makeDistanceMap(const unsigned char* img, long width, long height) {
    if (width < 0 || height < 0) {
        return nullptr;
    }
    const long outWidth = width + 2 * kDistanceMapSpread;
    const long outHeight = height + 2 * kDistanceMapSpread;
    const size_t pixels = size_t(outWidth) * size_t(outHeight);
    const int w = int(outWidth);
    const int h = int(outHeight);

    // distanceTransform fills the offsets itself, so malloc will do for them. gx, gy and data rely
    // on calloc's zeros: computegradient skips pixels, and the copy below leaves the margin of
    // data untouched.
    auto* xdist = static_cast<short*>(std::malloc(pixels * sizeof(short)));
    auto* ydist = static_cast<short*>(std::malloc(pixels * sizeof(short)));
    auto* gx = static_cast<double*>(std::calloc(pixels, sizeof(double)));
    auto* gy = static_cast<double*>(std::calloc(pixels, sizeof(double)));
    auto* data = static_cast<double*>(std::calloc(pixels, sizeof(double)));
    auto* outside = static_cast<double*>(std::calloc(pixels, sizeof(double)));
    auto* inside = static_cast<double*>(std::calloc(pixels, sizeof(double)));
    auto* out = static_cast<unsigned char*>(std::malloc(pixels));
    const bool allocated = xdist && ydist && gx && gy && data && outside && inside && out;

    if (allocated) {
        for (long y = 0; y < height; ++y) {
            for (long x = 0; x < width; ++x) {
                data[(y + kDistanceMapSpread) * outWidth + x + kDistanceMapSpread] =
                    img[y * width + x] / 255.0;
            }
        }
        computegradient(data, w, h, gx, gy);
        distanceTransform(data, gx, gy, w, h, xdist, ydist, outside);
        for (size_t i = 0; i < pixels; ++i) {
            // Pixels covered by more than half can come out negative. They count as zero because
            // the inverted run measures the same depth: coverage 0.75 on an upright edge gives
            // outside 0 and inside 0.25, hence 128 + 4 = 132.
            if (outside[i] < 0.0) outside[i] = 0.0;
        }

        // The inside distances are the outside distances of the inverted
        // image; the gradients are computed afresh into the same arrays.
        for (size_t i = 0; i < pixels; ++i) {
            data[i] = 1.0 - data[i];
        }
        computegradient(data, w, h, gx, gy);
        distanceTransform(data, gx, gy, w, h, xdist, ydist, inside);
        for (size_t i = 0; i < pixels; ++i) {
            if (inside[i] < 0.0) inside[i] = 0.0;
        }

        for (size_t i = 0; i < pixels; ++i) {
            double value = kEdgeValue - kLevelsPerPixel * (outside[i] - inside[i]);
            // Converting a double beyond the range of a byte is undefined, so the value is clamped
            // first. Two pixels outside gives 96, and from 8 pixels outwards it is 0.
            if (value < 0.0) value = 0.0;
            if (value > 255.0) value = 255.0;
            out[i] = static_cast<unsigned char>(value);
        }
    } else {
        std::free(out);
        out = nullptr;
    }

    std::free(xdist);
    std::free(ydist);
    std::free(gx);
    std::free(gy);
    std::free(data);
    std::free(outside);
    std::free(inside);
    return out;
}

} // namespace tess
