/*
 * Checks which axis-aligned boxes a Frustum reports as out of view, and the planes it derives from
 * a view-projection matrix. Two matrix builders supply an orthographic and a perspective camera,
 * and tables of boxes go through one shared helper that asks about each box with depth clipping on
 * and then off. The expected flags follow from the camera numbers, so changing a builder means
 * working out the tables again. Further tests cover the state before initFrustum and the direction
 * and length of the plane normals.
 */
#include "engine/math/Frustum.h"

#include "engine/math/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tess {
namespace {

// The default 2-D camera of a 1280 x 720 window: the view is the identity.
Mat4 orthographicViewProjection() {
    Mat4 projection;
    // A near value of -1024 lies at world z = 1024 and a far value of 1024 at z = -1024, so larger
    // z is closer to the viewer. That is why the box at z 1500 to 2000 below counts as before the
    // near plane.
    Mat4::createOrthographicOffCenter(0, 1280, 0, 720, -1024, 1024, &projection);
    return projection;
}

// 60 degrees, square, near 1, far 100, the eye at (0, 0, 10) looking at the origin.
Mat4 perspectiveViewProjection() {
    Mat4 projection;
    Mat4::createPerspective(60, 1, 1, 100, &projection);
    Mat4 view;
    Mat4::createLookAt(Vec3(0, 0, 10), Vec3::ZERO, Vec3::UNIT_Y, &view);
    // The right factor applies first: world points go through the view, then the projection.
    // Swapping the two would give planes that don't belong to this camera.
    return projection * view;
}

// One box with its two expected answers. They differ just for boxes that the near or far plane
// alone excludes; a box outside a side plane is out in both modes.
struct CullCase {
    const char* name;
    AABB box;
    bool outWithNearFar;
    bool outWithoutNearFar;
};

void expectCulling(const Mat4& viewProjection, const std::vector<CullCase>& cases) {
    for (const CullCase& c : cases) {
        SCOPED_TRACE(c.name);
        Frustum frustum;
        frustum.setClipZ(true);
        // ASSERT_TRUE returns from this helper only, not from the calling test, and needs a
        // function that returns void.
        ASSERT_TRUE(frustum.initFrustum(viewProjection));
        EXPECT_EQ(frustum.isOutOfFrustum(c.box), c.outWithNearFar);
        // The frustum is not initialised again here, so the switch has to take effect on planes
        // that were already built.
        frustum.setClipZ(false);
        EXPECT_EQ(frustum.isOutOfFrustum(c.box), c.outWithoutNearFar);
    }
}

// Before initFrustum there are no planes to test against, so even a box a million units away must
// be reported as not out. The same box is out once the frustum is initialised, which shows that
// the first answer came from the missing initialisation and not from the box.
TEST(Frustum, NeverInitialisedCullsNothing) {
    Frustum frustum;
    EXPECT_FALSE(frustum.isInitialized());
    EXPECT_TRUE(frustum.isClipZ());
    EXPECT_FALSE(frustum.isOutOfFrustum(AABB(Vec3(1e6f, 1e6f, 1e6f), Vec3(2e6f, 2e6f, 2e6f))));
    ASSERT_TRUE(frustum.initFrustum(orthographicViewProjection()));
    EXPECT_TRUE(frustum.isInitialized());
    EXPECT_TRUE(frustum.isOutOfFrustum(AABB(Vec3(1e6f, 1e6f, 1e6f), Vec3(2e6f, 2e6f, 2e6f))));
}

// A box is out only when it lies entirely on the outer side of a plane. Contact counts as visible:
// the box from x = -10 to x = 0 just reaches the left plane at x = 0 and must be kept, while one
// ending at x = -10 is culled.
TEST(Frustum, OrthographicCullsBoxesWhollyOutsideOnePlane) {
    expectCulling(orthographicViewProjection(),
                  {
                      {"inside", AABB(Vec3(100, 100, 0), Vec3(200, 200, 10)), false, false},
                      {"covering the view", AABB(Vec3(-1e4f, -1e4f, -1e4f), Vec3(1e4f, 1e4f, 1e4f)),
                       false, false},
                      {"left of the window", AABB(Vec3(-300, 100, 0), Vec3(-10, 200, 0)), true,
                       true},
                      {"right of the window", AABB(Vec3(1281, 100, 0), Vec3(1400, 200, 0)), true,
                       true},
                      {"below the window", AABB(Vec3(100, -50, 0), Vec3(200, -1, 0)), true, true},
                      {"above the window", AABB(Vec3(100, 721, 0), Vec3(200, 800, 0)), true, true},
                      {"crossing the left edge", AABB(Vec3(-10, 100, 0), Vec3(10, 200, 0)), false,
                       false},
                      {"touching the left edge", AABB(Vec3(-10, 100, 0), Vec3(0, 200, 0)), false,
                       false},
                      {"beyond the far plane", AABB(Vec3(100, 100, -2000), Vec3(200, 200, -1500)),
                       true, false},
                      {"before the near plane", AABB(Vec3(100, 100, 1500), Vec3(200, 200, 2000)),
                       true, false},
                      {"crossing the far plane", AABB(Vec3(100, 100, -1100), Vec3(200, 200, -900)),
                       false, false},
                  });
}

// With the eye at z = 10 the visible depth runs from z = 9 to z = -90, and the half width is
// tan(30 degrees), about 0.577, times the distance from the eye. The box beside the view is at
// most 11 away, where the half width is about 6.4, so x = 50 is far outside. The wide box is 210
// to 310 away, where the half width stays below 180, so its 500 to either side crosses the side
// planes and depth alone can exclude it.
TEST(Frustum, PerspectiveCullsByTheSidesAndByDepth) {
    expectCulling(perspectiveViewProjection(),
                  {
                      {"around the target", AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)), false, false},
                      {"beside the view", AABB(Vec3(50, -1, -1), Vec3(60, 1, 1)), true, true},
                      {"far beyond the far plane", AABB(Vec3(-1, -1, -300), Vec3(1, 1, -200)),
                       true, false},
                      {"between the eye and the near plane", AABB(Vec3(-0.1f, -0.1f, 9.5f),
                                                                   Vec3(0.1f, 0.1f, 9.8f)),
                       true, false},
                      // Behind the eye the side planes alone exclude it.
                      {"behind the eye", AABB(Vec3(-1, -1, 20), Vec3(1, 1, 30)), true, true},
                      {"wide box beyond the far plane", AABB(Vec3(-500, -500, -300),
                                                              Vec3(500, 500, -200)),
                       true, false},
                  });
}

TEST(Frustum, PlanesHaveUnitNormalsPointingInwards) {
    Frustum frustum;
    ASSERT_TRUE(frustum.initFrustum(perspectiveViewProjection()));
    // The target lies inside, at a positive distance from every plane.
    for (int i = 0; i < Frustum::PLANE_COUNT; ++i) {
        SCOPED_TRACE(i);
        const Plane& plane = frustum.getPlane(i);
        EXPECT_NEAR(plane.getNormal().length(), 1.0f, 1e-6f);
        // A plane with a flipped normal would still have unit length, so the sign is checked
        // separately.
        EXPECT_GT(plane.dist2Plane(Vec3::ZERO), 0.0f);
    }
    // The near plane lies one unit in front of the eye, the far plane 100.
    EXPECT_NEAR(frustum.getPlane(Frustum::NEAR).dist2Plane(Vec3(0, 0, 9)), 0.0f, 1e-4f);
    // Measured from the eye at z = 10, the two planes cross the axis at z = 9 and z = -90.
    EXPECT_NEAR(frustum.getPlane(Frustum::FAR).dist2Plane(Vec3(0, 0, -90)), 0.0f, 1e-3f);
}

} // namespace
} // namespace tess
