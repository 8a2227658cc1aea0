// Costs of the math kernels the scene graph and renderer run every frame:
// matrix products, point and vector transforms over vertex-sized arrays,
// quaternion rotations, rectangle and affine-transform operations, culling.
#include "engine/math/Math.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace tess {
namespace {

// Every array in the transform and culling benchmarks has this length, and their item counts
// multiply by it, so the reported rate is per element. The culling grid also relies on it: 64
// columns by 16 rows is exactly 1024 boxes.
constexpr int kPointCount = 1024;

Mat4 sampleMatrix() {
    Mat4 rotation;
    Mat4::createRotation(Quaternion(Vec3(1, 2, 3), 0.7f), &rotation);
    Mat4 m;
    Mat4::createTranslation(10, -5, 3, &m);
    // The translation stands on the left, as projection does before view further down, so a point
    // is rotated first and then moved by (10, -5, 3). Swapped, the offset itself would be rotated.
    return m * rotation;
}

// The coordinates follow from the index, so every run transforms the same data: i = 40 gives (40,
// 3, 20).
std::vector<Vec3> samplePoints() {
    std::vector<Vec3> points(kPointCount);
    for (int i = 0; i < kPointCount; ++i) {
        points[i].set(static_cast<float>(i), static_cast<float>(i % 37), 0.5f * i);
    }
    return points;
}

void BM_Mat4Multiply(benchmark::State& state) {
    Mat4 a = sampleMatrix();
    // Inverted before the loop, so only the product is timed.
    const Mat4 b = sampleMatrix().getInversed();
    for (auto _ : state) {
        // Tells the compiler that the matrix may have changed. Without it the operands are the
        // same on every pass, and the product could be computed once outside the loop.
        benchmark::DoNotOptimize(a);
        Mat4 product = a * b;
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(BM_Mat4Multiply);

void BM_Mat4Inverse(benchmark::State& state) {
    Mat4 m = sampleMatrix();
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        Mat4 inverse = m.getInversed();
        benchmark::DoNotOptimize(inverse);
    }
}
BENCHMARK(BM_Mat4Inverse);

void BM_Mat4TransformPoint(benchmark::State& state) {
    const Mat4 m = sampleMatrix();
    std::vector<Vec3> points = samplePoints();
    std::vector<Vec3> out(kPointCount);
    for (auto _ : state) {
        for (int i = 0; i < kPointCount; ++i) {
            m.transformPoint(points[i], &out[i]);
        }
        // Lets the array's address escape, so that the clobber after it forces the stores to
        // memory; without the pair the unread results could be dropped.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_Mat4TransformPoint);

void BM_Mat4TransformVector4(benchmark::State& state) {
    const Mat4 m = sampleMatrix();
    std::vector<Vec4> vectors(kPointCount);
    for (int i = 0; i < kPointCount; ++i) {
        // With w = 1 the matrix's translation takes part in the result; with w = 0 it would
        // vanish.
        vectors[i].set(static_cast<float>(i), 1.0f, -2.0f, 1.0f);
    }
    std::vector<Vec4> out(kPointCount);
    for (auto _ : state) {
        for (int i = 0; i < kPointCount; ++i) {
            m.transformVector(vectors[i], &out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_Mat4TransformVector4);

void BM_QuaternionRotateVectors(benchmark::State& state) {
    const Quaternion q(Vec3(0.3f, -1, 0.2f), 1.1f);
    std::vector<Vec3> points = samplePoints();
    std::vector<Vec3> out(kPointCount);
    for (auto _ : state) {
        // Rebuilt on every pass, so the time covers one quaternion conversion plus 1024
        // transforms, though only the vectors count as items. BM_Mat4CreateRotation times the
        // conversion alone.
        Mat4 rotation;
        Mat4::createRotation(q, &rotation);
        for (int i = 0; i < kPointCount; ++i) {
            rotation.transformVector(points[i], &out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_QuaternionRotateVectors);

void BM_Mat4CreateRotation(benchmark::State& state) {
    Quaternion q(Vec3(0.3f, -1, 0.2f), 1.1f);
    Mat4 m;
    for (auto _ : state) {
        benchmark::DoNotOptimize(q);
        Mat4::createRotation(q, &m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_Mat4CreateRotation);

void BM_QuaternionFromRotationMatrix(benchmark::State& state) {
    Mat4 m;
    // The same rotation as in BM_Mat4CreateRotation, here converted in the opposite direction.
    Mat4::createRotation(Quaternion(Vec3(0.3f, -1, 0.2f), 1.1f), &m);
    Quaternion q;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        Quaternion::createFromRotationMatrix(m, &q);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_QuaternionFromRotationMatrix);

void BM_RectApplyAffineTransform(benchmark::State& state) {
    // Scale, offset and a turn of 0.5 radians together: the turned rectangle no longer lies along
    // the axes, so its bounds depend on all the corners.
    const AffineTransform t = AffineTransformRotate(AffineTransformMake(2, 0, 0, 3, 10, 20), 0.5f);
    Rect r(1, 2, 30, 40);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r);
        Rect bounds = RectApplyAffineTransform(r, t);
        benchmark::DoNotOptimize(bounds);
    }
}
BENCHMARK(BM_RectApplyAffineTransform);

void BM_RectApplyTransform(benchmark::State& state) {
    const Mat4 m = sampleMatrix();
    Rect r(1, 2, 30, 40);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r);
        Rect bounds = RectApplyTransform(r, m);
        benchmark::DoNotOptimize(bounds);
    }
}
BENCHMARK(BM_RectApplyTransform);

void BM_AffineTransformConcat(benchmark::State& state) {
    // All six coefficients are non-zero, so no term of the product drops out because of this
    // operand.
    AffineTransform a = AffineTransformMake(2, 1, -1, 3, 5, 7);
    const AffineTransform b = AffineTransformRotate(AffineTransform::IDENTITY, 0.3f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        AffineTransform both = AffineTransformConcat(a, b);
        benchmark::DoNotOptimize(both);
    }
}
BENCHMARK(BM_AffineTransformConcat);

void BM_FrustumCullBoxes(benchmark::State& state) {
    Mat4 projection;
    Mat4::createPerspective(60, 16.0f / 9.0f, 1, 1000, &projection);
    Mat4 view;
    // The eye is 50 units from the plane of the boxes, looking at its centre.
    Mat4::createLookAt(Vec3(0, 0, 50), Vec3::ZERO, Vec3::UNIT_Y, &view);
    Frustum frustum;
    (void)frustum.initFrustum(projection * view);
    std::vector<AABB> boxes(kPointCount);
    for (int i = 0; i < kPointCount; ++i) {
        // Boxes 2 wide at a spacing of 4, with x from -128 and y from -32: i = 100 is column 36,
        // row 1, so its corner is (16, -28). The grid is wider than the view, with the outermost
        // columns about 68 degrees off the axis, so both outcomes of the test occur.
        float x = static_cast<float>(i % 64) * 4 - 128;
        float y = static_cast<float>(i / 64) * 4 - 32;
        boxes[i].set(Vec3(x, y, -1), Vec3(x + 2, y + 2, 1));
    }
    for (auto _ : state) {
        // Summing the results gives each test a use, so the calls cannot be removed as dead code.
        int culled = 0;
        for (const AABB& box : boxes) {
            culled += frustum.isOutOfFrustum(box) ? 1 : 0;
        }
        benchmark::DoNotOptimize(culled);
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_FrustumCullBoxes);

} // namespace
} // namespace tess
