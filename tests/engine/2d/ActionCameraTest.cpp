// Camera actions: the look-at view about the anchor point installed as the
// node's additional transform, the eye's spherical coordinates, the orbit
// over the sphere (as the flip transitions use it), NaN values filled in
// from the eye once, restore, and copies.
#include "engine/2d/ActionCamera.h"

#include "engine/2d/Node.h"
#include "engine/math/Mat4.h"

#include "tests/engine/2d/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace tess {
namespace {

// A node that shows the additional transform it was given.
class ViewedNode : public Node {
public:
    static ViewedNode* create() {
        auto* node = new ViewedNode();
        node->init();
        node->autorelease();
        return node;
    }
    const Mat4& additional() const { return _additionalTransform; }
    bool usesAdditional() const { return _useAdditionalTransform; }
};

Mat4 lookAt(const Vec3& eye, const Vec3& center, const Vec3& up) {
    Mat4 matrix;
    Mat4::createLookAt(eye.x, eye.y, eye.z, center.x, center.y, center.z, up.x, up.y, up.z, &matrix);
    return matrix;
}

void expectMatrixEq(const Mat4& actual, const Mat4& expected) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(actual.m[i], expected.m[i]) << "element " << i;
    }
}

Vec3 transformed(const Mat4& matrix, const Vec3& point) {
    Vec3 out;
    matrix.transformPoint(point, &out);
    return out;
}

constexpr float kNaN = NAN;
constexpr float kEps = FLT_EPSILON;

class ActionCameraTest : public test::ActionTest {};

TEST_F(ActionCameraTest, NaNValuesComeFromTheDefaultEyeAndTheOrbitTurnsTheNodeEdgeOn) {
    ViewedNode* node = ViewedNode::create();
    node->setActionManager(manager);
    // Radius 1, angle Z 0 to 90, angle X 0: the leaving half of a flip.
    OrbitCamera* orbit = OrbitCamera::create(1.0f, kNaN, 0, kNaN, 90, kNaN, 0);
    run(orbit, node);
    EXPECT_FALSE(node->usesAdditional()); // starting touches nothing
    frames({0.0f});
    EXPECT_NEAR(orbit->getEye().x, 0.0f, 1e-12);
    EXPECT_NEAR(orbit->getEye().y, 0.0f, 1e-12);
    EXPECT_FLOAT_EQ(orbit->getEye().z, kEps);
    ASSERT_TRUE(node->usesAdditional());
    // Face on: a point of the node keeps its x and y.
    Vec3 faceOn = transformed(node->additional(), Vec3(10, 5, 0));
    EXPECT_NEAR(faceOn.x, 10.0f, 1e-4);
    EXPECT_NEAR(faceOn.y, 5.0f, 1e-4);

    frames({1.0f});
    EXPECT_FLOAT_EQ(orbit->getEye().x, kEps);
    EXPECT_NEAR(orbit->getEye().z, 0.0f, 1e-12);
    // Edge on: the x axis collapses, turned about the vertical line.
    Vec3 edgeOn = transformed(node->additional(), Vec3(10, 5, 0));
    EXPECT_NEAR(edgeOn.x, 0.0f, 1e-4);
    EXPECT_NEAR(edgeOn.y, 5.0f, 1e-4);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    // The transform stays after the action ended.
    EXPECT_TRUE(node->usesAdditional());
}

TEST_F(ActionCameraTest, SphericalCoordinatesOfTheEye) {
    struct Row {
        Vec3 eye;
        Vec3 center;
        float radius;
        float zenith;
        float azimuth;
    };
    const Row rows[] = {
        {{0, 0, kEps}, {0, 0, 0}, 1.0f, 0.0f, 0.0f},
        {{-kEps, 0, 0}, {0, 0, 0}, 1.0f, 1.5707964f, 3.1415927f},
        {{0, 2 * kEps, 0}, {0, 0, 0}, 2.0f, 1.5707964f, 1.5707964f},
        {{5, 5, 5}, {5, 5, 5}, 1.0f, 1.5707964f, 0.0f}, // no distance: taken as FLT_EPSILON
    };
    for (const Row& row : rows) {
        OrbitCamera* orbit = OrbitCamera::create(1.0f, 1, 0, 0, 0, 0, 0);
        orbit->startWithTarget(makeNode());
        orbit->setCenter(row.center);
        orbit->setEye(row.eye);
        float radius = 0, zenith = 0, azimuth = 0;
        orbit->sphericalRadius(&radius, &zenith, &azimuth);
        EXPECT_FLOAT_EQ(radius, row.radius) << row.eye.x;
        EXPECT_NEAR(zenith, row.zenith, 1e-6) << row.eye.x;
        EXPECT_NEAR(azimuth, row.azimuth, 1e-6) << row.eye.x;
    }
}

TEST_F(ActionCameraTest, AnchorPointPivotsTheView) {
    for (bool anchored : {false, true}) {
        ViewedNode* node = ViewedNode::create();
        node->setContentSize(Size(100, 60));
        node->setAnchorPoint(anchored ? Vec2(0.5f, 0.5f) : Vec2(0, 0));
        OrbitCamera* orbit = OrbitCamera::create(1.0f, 1, 0, 30, 0, 0, 0);
        orbit->startWithTarget(node);
        orbit->update(0.0f);
        Mat4 view = lookAt(orbit->getEye(), orbit->getCenter(), orbit->getUp());
        if (!anchored) {
            expectMatrixEq(node->additional(), view);
        } else {
            Mat4 toAnchor, back;
            Mat4::createTranslation(50, 30, 0, &toAnchor);
            Mat4::createTranslation(-50, -30, 0, &back);
            expectMatrixEq(node->additional(), Mat4::IDENTITY * toAnchor * view * back);
            // The anchor point itself stays where it is.
            Vec3 anchor = transformed(node->additional(), Vec3(50, 30, 0));
            EXPECT_NEAR(anchor.x, 50.0f, 1e-3);
            EXPECT_NEAR(anchor.y, 30.0f, 1e-3);
        }
    }
}

TEST_F(ActionCameraTest, RestoreResetsTheVectorsWithoutRebuilding) {
    ViewedNode* node = ViewedNode::create();
    OrbitCamera* orbit = OrbitCamera::create(1.0f, 1, 0, 0, 90, 0, 0);
    orbit->startWithTarget(node);
    orbit->update(1.0f);
    Mat4 edgeOn = node->additional();
    orbit->restore();
    expectMatrixEq(node->additional(), edgeOn);
    EXPECT_EQ(orbit->getEye(), Vec3(0, 0, kEps));

    orbit->setUp(Vec3(1, 0, 0));
    expectMatrixEq(node->additional(), lookAt(Vec3(0, 0, kEps), Vec3(0, 0, 0), Vec3(1, 0, 0)));
}

TEST_F(ActionCameraTest, CopiesAndReverse) {
    Node* node = makeNode();
    OrbitCamera* orbit = OrbitCamera::create(2.0f, kNaN, 0, kNaN, 90, kNaN, 0);
    // Put the eye on -x before the first start: the NaNs are filled from it.
    orbit->setTarget(node);
    orbit->setEye(-kEps, 0, 0);
    orbit->startWithTarget(node);

    // A plain camera copy has the default eye.
    ActionCamera* plain = orbit->ActionCamera::clone();
    EXPECT_EQ(plain->getEye(), Vec3(0, 0, kEps));
    EXPECT_EQ(plain->getDuration(), 0.0f);

    // The orbit's copy carries radius 1, angle Z 90 and angle X 180.
    OrbitCamera* copy = orbit->clone();
    EXPECT_EQ(copy->getDuration(), 2.0f);
    copy->startWithTarget(makeNode());
    copy->update(0.0f);
    EXPECT_NEAR(copy->getEye().x, -kEps, 1e-12);
    EXPECT_NEAR(copy->getEye().z, 0.0f, 1e-12);

    // The reverse plays a copy backwards: it starts where the orbit ends.
    ActionInterval* reversed = orbit->reverse();
    ASSERT_NE(dynamic_cast<ReverseTime*>(reversed), nullptr);
    EXPECT_EQ(reversed->getDuration(), 2.0f);
    ViewedNode* viewed = ViewedNode::create();
    reversed->startWithTarget(viewed);
    reversed->update(0.0f);
    Vec3 turned = transformed(viewed->additional(), Vec3(0, 0, 10));
    // Angle Z 180 at the orbit's end: the view looks from -z, so z flips.
    EXPECT_NEAR(turned.z, -10.0f, 1e-3);
}

} // namespace
} // namespace tess
