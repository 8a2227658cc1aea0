#include "app/cameramode/facecascade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

struct Node {
    int8_t r1, c1, r2, c2;
};

struct Tree {
    std::vector<Node> nodes;   // 2^d - 1
    std::vector<float> leaves; // 2^d
    float threshold;
};

template <typename T> void append(std::vector<uint8_t>& out, T value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

std::vector<uint8_t> makeCascade(int32_t depth, const std::vector<Tree>& trees) {
    std::vector<uint8_t> out(8, 0xEE); // the unread prefix
    append(out, depth);
    append(out, static_cast<int32_t>(trees.size()));
    for (const Tree& tree : trees) {
        for (const Node& node : tree.nodes) {
            append(out, node);
        }
        for (float leaf : tree.leaves) {
            append(out, leaf);
        }
        append(out, tree.threshold);
    }
    EXPECT_TRUE(cascade_fits(out.data(), out.size()));
    return out;
}

// A 16 x 16 grey image, 10 everywhere but one bright (200) pixel.
std::vector<uint8_t> imageWithBright(int row, int column) {
    std::vector<uint8_t> image(16 * 16, 10);
    if (row >= 0) {
        image[static_cast<size_t>(row * 16 + column)] = 200;
    }
    return image;
}

// One node comparing the pixel a quarter window left of the centre with the
// one a quarter window right of it: for an 8-pixel window at (8, 8) the
// pixels (8, 6) and (8, 10).
const Node kLeftRight{0, -64, 0, 64};
// Above and below the centre: (6, 8) and (10, 8).
const Node kUpDown{-64, 0, 64, 0};

// The 8-pixel window at (8, 8) over an image with one bright pixel.
struct WindowCase {
    int brightRow, brightColumn;
    int result;
    float score;
};

template <size_t N>
void expectWindows(const std::vector<uint8_t>& cascade, const WindowCase (&cases)[N]) {
    for (const WindowCase& c : cases) {
        const auto image = imageWithBright(c.brightRow, c.brightColumn);
        float score = -99.0f;
        EXPECT_EQ(run_cascade(cascade.data(), &score, 8, 8, 8, image.data(), 16, 16, 16),
                  c.result)
            << c.brightRow << "," << c.brightColumn;
        if (c.result == 1) {
            EXPECT_FLOAT_EQ(score, c.score);
        }
    }
}

} // namespace

TEST(Facecascade, DepthOneTreeTakesItsBranchAndSubtractsTheThreshold) {
    // Not brighter on the left goes to node 3, whose leaf is the second.
    const auto cascade = makeCascade(1, {{{kLeftRight}, {-1.0f, 2.0f}, 0.5f}});
    const WindowCase cases[] = {
        {8, 10, 1, 1.5f}, // right brighter: leaf 2.0 - 0.5
        {-1, 0, 1, 1.5f}, // equal pixels count as "not brighter"
        {8, 6, -1, 0},    // left brighter: leaf -1.0 is below the threshold
    };
    expectWindows(cascade, cases);
}

TEST(Facecascade, DepthTwoTreesSumTheirLeavesAndStopAtTheFirstFailedThreshold) {
    // Tree 1: node 1 left/right, node 2 (left brighter) and node 3 both up/down.
    // Leaves for indices 4..7: 4 = left brighter and top brighter, 5 = left
    // brighter and not top brighter, 6 = right side, top brighter, 7 = right,
    // not top brighter.
    const Tree first{{kLeftRight, kUpDown, kUpDown}, {0.25f, 0.5f, 1.0f, 4.0f}, 0.0f};
    // Tree 2 adds 1.0 whatever it sees and demands a sum above 1.6.
    const Tree second{{kLeftRight, kLeftRight, kLeftRight}, {1.0f, 1.0f, 1.0f, 1.0f}, 1.6f};
    const auto cascade = makeCascade(2, {first, second});
    const WindowCase cases[] = {
        {-1, 0, 1, 4.0f + 1.0f - 1.6f}, // flat: 7
        {6, 8, 1, 1.0f + 1.0f - 1.6f},  // top brighter: 6
        {8, 6, -1, 0},                  // left brighter, then 5: 0.5 + 1.0 fails the second
        {10, 8, 1, 4.0f + 1.0f - 1.6f}, // bottom brighter is "not top brighter": 7
    };
    expectWindows(cascade, cases);
}

TEST(Facecascade, WindowsLeavingTheImageAreRefused) {
    const auto cascade = makeCascade(0, {{{}, {1.0f}, 0.0f}});
    const auto image = imageWithBright(-1, 0);
    struct Case {
        int row, column, size, result;
    };
    const Case cases[] = {
        {8, 8, 8, 1},   {4, 8, 8, 1},   {3, 8, 8, -1}, {8, 4, 8, 1},
        {8, 3, 8, -1},  {11, 8, 8, 1},  {12, 8, 8, -1}, {8, 12, 8, -1},
        {8, 8, 15, 1},  {8, 8, 16, -1},
    };
    for (const Case& c : cases) {
        float score = 0;
        EXPECT_EQ(run_cascade(cascade.data(), &score, c.row, c.column, c.size, image.data(), 16,
                              16, 16),
                  c.result)
            << c.row << "," << c.column << " size " << c.size;
    }
}

TEST(Facecascade, TurnedWindowsCompareTurnedPixels) {
    // A quarter turn maps the left/right pair onto (r + 2, c) and (r - 2, c).
    const auto cascade = makeCascade(1, {{{kLeftRight}, {-1.0f, 2.0f}, 0.5f}});
    struct Case {
        float angle;
        int brightRow, brightColumn;
        int result;
    };
    const Case cases[] = {
        {0.25f, 6, 8, 1},   // the second pixel, (6, 8), is the brighter one
        {0.25f, 10, 8, -1}, // the first, (10, 8), is
        {0.25f, 8, 6, 1},   // left and right no longer matter
        {1.25f, 10, 8, -1}, // whole turns change nothing
        {-0.75f, 10, 8, -1},
        {0.5f, 8, 10, -1},  // a half turn swaps left and right
        {0.5f, 8, 6, 1},
        {std::numeric_limits<float>::quiet_NaN(), 8, 6, -1}, // taken as no turn
    };
    for (const Case& c : cases) {
        const auto image = imageWithBright(c.brightRow, c.brightColumn);
        float score = 0;
        EXPECT_EQ(run_rotated_cascade(cascade.data(), &score, 8, 8, 8, c.angle, image.data(), 16,
                                      16, 16),
                  c.result)
            << c.angle << " bright " << c.brightRow << "," << c.brightColumn;
    }
    // The turned bound is half the diagonal, 5.66 rows for an 8-pixel window.
    const auto flat = imageWithBright(-1, 0);
    for (const auto& [row, result] : {std::pair{4, -1}, {5, 1}, {10, 1}, {11, -1}}) {
        float score = 0;
        EXPECT_EQ(run_rotated_cascade(cascade.data(), &score, row, 8, 8, 0.1f, flat.data(), 16,
                                      16, 16),
                  result)
            << row;
    }
}

TEST(Facecascade, SearchVisitsEveryWindowOfEverySizeAndStoresUpToItsCapacity) {
    // A tree of depth 0 passes every window with score 1.
    const auto cascade = makeCascade(0, {{{}, {1.0f}, 0.0f}});
    const std::vector<uint8_t> image(20 * 20, 0);
    std::vector<float> found(4 * 100, -1.0f);
    struct Case {
        int capacity;
        float scale, stride, minsize, maxsize;
        int stored;
    };
    const Case cases[] = {
        // size 8, step 2: centres 5, 7, ..., 15 in both directions.
        {100, 1.1f, 0.25f, 8, 8, 36},
        // and size 10, step 2.5: centres 6, 8.5, 11, 13.5.
        {100, 1.25f, 0.25f, 8, 10, 36 + 16},
        // a step below one pixel becomes one pixel: centres 5 to 15.
        {100, 1.1f, 0.01f, 8, 8, 100}, // of 11 x 11
        {10, 1.1f, 0.25f, 8, 8, 10},
        {0, 1.1f, 0.25f, 8, 8, 0},
        {100, 1.1f, 0.25f, 30, 40, 0}, // no window fits
        {100, 1.0f, 0.25f, 8, 8, 0},   // a scale that never grows ends at once
        {100, 1.1f, 0.25f, 0, 8, 0},   // as does a size of nothing
    };
    for (const Case& c : cases) {
        const int stored = find_objects(found.data(), c.capacity, cascade.data(), 0.0f,
                                        image.data(), 20, 20, 20, c.scale, c.stride, c.minsize,
                                        c.maxsize);
        EXPECT_EQ(stored, c.stored) << c.capacity << " " << c.minsize << "-" << c.maxsize;
    }
    // The first detections are stored row by row, with their score.
    std::fill(found.begin(), found.end(), -1.0f);
    ASSERT_EQ(find_objects(found.data(), 10, cascade.data(), 0.0f, image.data(), 20, 20, 20, 1.1f,
                           0.25f, 8, 8),
              10);
    const float expected[][4] = {{5, 5, 8, 1}, {5, 7, 8, 1}, {5, 15, 8, 1}, {7, 5, 8, 1}};
    const int at[] = {0, 1, 5, 6};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(found[static_cast<size_t>(4 * at[i] + k)], expected[i][k]);
        }
    }
    EXPECT_FLOAT_EQ(found[4 * 10], -1.0f) << "nothing past the capacity is written";
}

TEST(Facecascade, SearchFindsOnlyTheWindowsAroundAPattern) {
    // Passes where the pixel a quarter window right of the centre is
    // brighter than the one a quarter left.
    const auto cascade = makeCascade(1, {{{kLeftRight}, {-1.0f, 2.0f}, 0.5f}});
    // The whole image bright from column 10 on.
    std::vector<uint8_t> image(16 * 16, 10);
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            image[static_cast<size_t>(row * 16 + column)] = column >= 10 ? 200 : 10;
        }
    }
    // A window fails only where its left pixel is the brighter one.
    std::vector<float> found(4 * 64);
    const int stored = find_objects(found.data(), 64, cascade.data(), 0.0f, image.data(), 16, 16,
                                    16, 1.5f, 0.125f, 8, 8);
    // Centres 5 .. 11 by 1; the left pixel is column c - 2: bright for c >= 12,
    // which no centre reaches, so every window passes.
    EXPECT_EQ(stored, 7 * 7);
    // With the pattern mirrored, windows whose left pixel is bright fail.
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            image[static_cast<size_t>(row * 16 + column)] = column <= 5 ? 200 : 10;
        }
    }
    // Left pixel c - 2 <= 5 for c <= 7: centres 5, 6, 7 fail in each row.
    EXPECT_EQ(find_objects(found.data(), 64, cascade.data(), 0.0f, image.data(), 16, 16, 16, 1.5f,
                           0.125f, 8, 8),
              4 * 7);
    for (int i = 0; i < 4 * 7; ++i) {
        EXPECT_GE(found[static_cast<size_t>(4 * i + 1)], 8.0f);
    }
}

TEST(Facecascade, OverlapIsIntersectionOverUnionOfTheSquares) {
    struct Case {
        float r1, c1, s1, r2, c2, s2, overlap;
    };
    const Case cases[] = {
        {10, 10, 10, 10, 10, 10, 1.0f},
        {10, 10, 10, 15, 10, 10, 50.0f / 150.0f},
        {10, 10, 10, 16, 16, 10, 16.0f / 184.0f},
        {10, 10, 10, 30, 10, 10, 0.0f},
        {10, 10, 10, 10, 10, 20, 100.0f / 400.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(get_overlap(c.r1, c.c1, c.s1, c.r2, c.c2, c.s2), c.overlap);
        EXPECT_FLOAT_EQ(get_overlap(c.r2, c.c2, c.s2, c.r1, c.c1, c.s1), c.overlap);
    }
}

TEST(Facecascade, ClusteringMergesChainsOfOverlappingWindows) {
    // A, B and C in a chain (A-B and B-C overlap by a third, A-C not at all),
    // D apart, E overlapping A by only a quarter.
    std::vector<float> d = {
        0,  0,  10, 1.0f, // A
        5,  0,  10, 2.0f, // B
        10, 0,  10, 3.0f, // C
        50, 50, 20, 0.5f, // D
        0,  6,  10, 4.0f, // E
    };
    int labels[5];
    EXPECT_EQ(find_connected_components(labels, d.data(), 5), 3);
    EXPECT_EQ(labels[0], 1);
    EXPECT_EQ(labels[1], 1);
    EXPECT_EQ(labels[2], 1);
    EXPECT_EQ(labels[3], 2);
    EXPECT_EQ(labels[4], 3);

    ASSERT_EQ(cluster_detections(d.data(), 5), 3);
    const float expected[3][4] = {{5, 0, 10, 6.0f}, {50, 50, 20, 0.5f}, {0, 6, 10, 4.0f}};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(d[static_cast<size_t>(4 * i + k)], expected[i][k]) << i << "," << k;
        }
    }
    EXPECT_EQ(cluster_detections(d.data(), 0), 0);
}

TEST(Facecascade, OnlyWholeCascadesFit) {
    auto header = [](int32_t depth, int32_t trees, size_t body) {
        std::vector<uint8_t> out(8, 0);
        append(out, depth);
        append(out, trees);
        out.resize(out.size() + body, 0);
        return out;
    };
    struct Case {
        int32_t depth, trees;
        size_t body;
        bool fits;
    };
    const Case cases[] = {
        {0, 0, 0, true},
        {1, 1, 16, true},
        {1, 1, 15, false},
        {2, 3, 96, true},
        {2, 3, 95, false},
        {8, 1, 2048, true},
        {9, 1, 4096, false}, // deeper than eight
        {-1, 1, 64, false},
        {1, -1, 64, false},
        {8, std::numeric_limits<int32_t>::max(), 64, false},
    };
    for (const Case& c : cases) {
        const auto bytes = header(c.depth, c.trees, c.body);
        EXPECT_EQ(cascade_fits(bytes.data(), bytes.size()), c.fits)
            << "depth " << c.depth << " trees " << c.trees << " body " << c.body;
    }
    const auto whole = header(1, 1, 16);
    for (size_t size = 0; size < 16; ++size) {
        EXPECT_FALSE(cascade_fits(whole.data(), size)) << size;
    }
    EXPECT_FALSE(cascade_fits(nullptr, 100));
}
