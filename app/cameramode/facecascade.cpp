#include "app/cameramode/facecascade.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxDepth = 8;
constexpr size_t kHeaderBytes = 16;

int32_t readInt(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

float readFloat(const uint8_t* at) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// trunc(256 * cos(2 pi i / 32)) and trunc(256 * sin(2 pi i / 32)).
constexpr int kCos[33] = {256,  251,  236,  212,  181,  142,  97,   49,   0,    -49,  -97,
                          -142, -181, -212, -236, -251, -256, -251, -236, -212, -181, -142,
                          -97,  -49,  0,    49,   97,   142,  181,  212,  236,  251,  256};
constexpr int kSin[33] = {0,   49,   97,   142,  181,  212,  236,  251,  256,  251, 236,
                          212, 181,  142,  97,   49,   0,    -49,  -97,  -142, -181, -212,
                          -236, -251, -256, -251, -236, -212, -181, -142, -97,  -49,  0};

// The tree walk shared by both evaluations: `pixelAt` maps a node's two
// offsets to one pixel value.
template <typename PixelAt>
int walkTrees(const uint8_t* cascade, float* score, PixelAt pixelAt) {
    const int depth = readInt(cascade + 8);
    const int trees = readInt(cascade + 12);
    const int leaves = 1 << depth;
    const size_t treeBytes = 8u * static_cast<size_t>(leaves);
    const uint8_t* tree = cascade + kHeaderBytes;
    float sum = 0.0f;
    float threshold = 0.0f;
    for (int t = 0; t < trees; ++t, tree += treeBytes) {
        int node = 1;
        for (int level = 0; level < depth; ++level) {
            const int8_t* offsets = reinterpret_cast<const int8_t*>(tree + 4 * (node - 1));
            const int p1 = pixelAt(offsets[0], offsets[1]);
            const int p2 = pixelAt(offsets[2], offsets[3]);
            node = 2 * node + (p1 <= p2 ? 1 : 0);
        }
        const uint8_t* leafValues = tree + 4 * (leaves - 1);
        sum += readFloat(leafValues + 4 * (node - leaves));
        threshold = readFloat(tree + treeBytes - 4);
        if (sum <= threshold) {
            return -1;
        }
    }
    *score = sum - threshold;
    return 1;
}

} // namespace

bool cascade_fits(const void* bytes, size_t size) {
    if (bytes == nullptr || size < kHeaderBytes) {
        return false;
    }
    const auto* data = static_cast<const uint8_t*>(bytes);
    const int32_t depth = readInt(data + 8);
    const int32_t trees = readInt(data + 12);
    if (depth < 0 || depth > kMaxDepth || trees < 0) {
        return false;
    }
    const uint64_t needed =
        kHeaderBytes + static_cast<uint64_t>(trees) * 8u * (uint64_t{1} << depth);
    return needed <= size;
}

int run_cascade(const void* cascade, float* score, int row, int column, int size,
                const void* pixels, int rows, int columns, int stride) {
    const int64_t r = 256 * int64_t{row};
    const int64_t c = 256 * int64_t{column};
    const int64_t s = size;
    if ((r + 128 * s) / 256 >= rows || (r - 128 * s) / 256 < 0 || (c + 128 * s) / 256 >= columns ||
        (c - 128 * s) / 256 < 0) {
        return -1;
    }
    const auto* image = static_cast<const uint8_t*>(pixels);
    return walkTrees(static_cast<const uint8_t*>(cascade), score, [&](int dr, int dc) {
        const int64_t y = (r + dr * s) / 256;
        const int64_t x = (c + dc * s) / 256;
        return static_cast<int>(image[y * stride + x]);
    });
}

int run_rotated_cascade(const void* cascade, float* score, int row, int column, int size,
                        float angle, const void* pixels, int rows, int columns, int stride) {
    const int64_t r = 65536 * int64_t{row};
    const int64_t c = 65536 * int64_t{column};
    const int64_t s = size;
    // 46341 / 65536 is just over half the diagonal: every turned offset
    // stays inside it.
    if ((r + 46341 * s) / 65536 >= rows || (r - 46341 * s) / 65536 < 0 ||
        (c + 46341 * s) / 65536 >= columns || (c - 46341 * s) / 65536 < 0) {
        return -1;
    }
    // Whole turns change nothing; keeping the angle in [0, 1) keeps the
    // table index inside its 33 entries.
    float turn = std::isfinite(angle) ? angle - std::floor(angle) : 0.0f;
    if (!(turn >= 0.0f && turn < 1.0f)) {
        turn = 0.0f;
    }
    const int index = static_cast<int>(32.0f * turn);
    const int64_t qcos = s * kCos[index];
    const int64_t qsin = s * kSin[index];
    const auto* image = static_cast<const uint8_t*>(pixels);
    return walkTrees(static_cast<const uint8_t*>(cascade), score, [&](int dr, int dc) {
        const int64_t y = (r + qcos * dr - qsin * dc) / 65536;
        const int64_t x = (c + qsin * dr + qcos * dc) / 65536;
        return static_cast<int>(image[y * stride + x]);
    });
}

int find_objects(float* detections, int capacity, const void* cascade, float angle,
                 const void* pixels, int rows, int columns, int stride, float scalefactor,
                 float stridefactor, float minsize, float maxsize) {
    // A scale that does not grow, or no size to grow from, would never end.
    if (!(scalefactor > 1.0f) || !(minsize >= 1.0f)) {
        return 0;
    }
    int stored = 0;
    for (float s = minsize; s <= maxsize; s *= scalefactor) {
        const float step = stridefactor * s > 1.0f ? stridefactor * s : 1.0f;
        for (float r = s / 2 + 1; r <= rows - s / 2 - 1; r += step) {
            for (float c = s / 2 + 1; c <= columns - s / 2 - 1; c += step) {
                float score = 0.0f;
                const int row = static_cast<int>(r);
                const int column = static_cast<int>(c);
                const int side = static_cast<int>(s);
                const int passed =
                    angle == 0.0f
                        ? run_cascade(cascade, &score, row, column, side, pixels, rows, columns,
                                      stride)
                        : run_rotated_cascade(cascade, &score, row, column, side, angle, pixels,
                                              rows, columns, stride);
                if (passed == 1 && stored < capacity) {
                    float* out = detections + 4 * stored;
                    out[0] = r;
                    out[1] = c;
                    out[2] = s;
                    out[3] = score;
                    ++stored;
                }
            }
        }
    }
    return stored;
}

float get_overlap(float r1, float c1, float s1, float r2, float c2, float s2) {
    const float h1 = s1 / 2;
    const float h2 = s2 / 2;
    const float overRows =
        std::fmax(0.0f, std::fmin(r1 + h1, r2 + h2) - std::fmax(r1 - h1, r2 - h2));
    const float overColumns =
        std::fmax(0.0f, std::fmin(c1 + h1, c2 + h2) - std::fmax(c1 - h1, c2 - h2));
    return overRows * overColumns / (s1 * s1 + s2 * s2 - overRows * overColumns);
}

void ccdfs(int* labels, int index, const float* detections, int n) {
    // Depth first over an explicit stack: every member reached takes the
    // label of `index`.
    std::vector<int> pending{index};
    while (!pending.empty()) {
        const int at = pending.back();
        pending.pop_back();
        const float* a = detections + 4 * at;
        for (int other = 0; other < n; ++other) {
            if (labels[other] != 0) {
                continue;
            }
            const float* b = detections + 4 * other;
            if (get_overlap(a[0], a[1], a[2], b[0], b[1], b[2]) > 0.3f) {
                labels[other] = labels[index];
                pending.push_back(other);
            }
        }
    }
}

int find_connected_components(int* labels, const float* detections, int n) {
    for (int i = 0; i < n; ++i) {
        labels[i] = 0;
    }
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (labels[i] == 0) {
            labels[i] = ++count;
            ccdfs(labels, i, detections, n);
        }
    }
    return count;
}

int cluster_detections(float* detections, int n) {
    if (n <= 0) {
        return 0;
    }
    if (n > kMaxClusteredDetections) {
        n = kMaxClusteredDetections;
    }
    std::vector<int> labels(static_cast<size_t>(n));
    const int count = find_connected_components(labels.data(), detections, n);
    // Sums per label first: the output overwrites the input from the front.
    std::vector<float> sums(4 * static_cast<size_t>(count) + 4, 0.0f);
    std::vector<int> members(static_cast<size_t>(count) + 1, 0);
    for (int i = 0; i < n; ++i) {
        const int label = labels[static_cast<size_t>(i)];
        float* sum = sums.data() + 4 * label;
        for (int k = 0; k < 4; ++k) {
            sum[k] += detections[4 * i + k];
        }
        ++members[static_cast<size_t>(label)];
    }
    for (int label = 1; label <= count; ++label) {
        const float* sum = sums.data() + 4 * label;
        const float m = static_cast<float>(members[static_cast<size_t>(label)]);
        float* out = detections + 4 * (label - 1);
        out[0] = sum[0] / m;
        out[1] = sum[1] / m;
        out[2] = sum[2] / m;
        out[3] = sum[3];
    }
    return count;
}
