// Node transforms: the node-to-parent matrix for position, anchor, scale,
// rotation, rotation-skew, skew and depth against matrices composed
// independently (T(position) x R x T(-scaled anchor) x S, with the skew
// and the ignored anchor folded in as products, computed in double
// precision outside the engine), the caches and their flags, the parent and
// world chains, point conversions, the bounding box and the helpers.
#include "engine/2d/Node.h"

#include "tests/engine/2d/NodeTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

namespace tess {
namespace {

// Exposes the cache flags.
class ProbeNode : public Node {
public:
    static ProbeNode* create() {
        auto* node = new ProbeNode();
        node->autorelease();
        return node;
    }
    bool transformUpdated() const { return _transformUpdated; }
    bool transformDirty() const { return _transformDirty; }
    bool inverseDirty() const { return _inverseDirty; }
    // Reading both matrices rebuilds the caches, which lowers the two dirty flags. The getters do
    // not lower _transformUpdated, so it is reset by hand.
    void clearFlags() {
        getNodeToParentTransform();
        getParentToNodeTransform();
        _transformUpdated = false;
    }
};

// Compares element by element so that a failure names the case and the index. In column-major
// order, elements 12 to 14 are the translation.
void expectMatrixNear(const Mat4& actual, const std::array<float, 16>& expected, const char* what) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected[static_cast<size_t>(i)], 1e-4f) << what << ", element " << i;
    }
}

// Maps a point of the z = 0 plane and drops the resulting depth.
Vec2 apply(const Mat4& m, float x, float y) {
    Vec3 p(x, y, 0.0f);
    m.transformPoint(&p);
    return Vec2(p.x, p.y);
}

// One row of the matrix table: setUp configures a fresh node, and expected is the node-to-parent
// matrix it must then produce.
struct TransformCase {
    const char* what;
    std::function<void(Node*)> setUp;
    std::array<float, 16> expected; // column-major
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.what; }

class NodeMatrixTest : public ::testing::TestWithParam<TransformCase> {
protected:
    void TearDown() override { test::drainAutoreleasePool(); }
};

TEST_P(NodeMatrixTest, NodeToParentMatchesTheComposedMatrix) {
    const TransformCase& c = GetParam();
    Node* node = Node::create();
    c.setUp(node);
    expectMatrixNear(node->getNodeToParentTransform(), c.expected, c.what);
    // The inverse cache is the inverse of it.
    const Mat4 product = node->getNodeToParentTransform() * node->getParentToNodeTransform();
    // This holds only for invertible matrices, so a case with a zero scale would not fit this
    // table.
    expectMatrixNear(product, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, c.what);
}

// Expected values printed by a short script composing the products above
// in double precision; setScale(s) scales Z as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeMatrixTest,
    ::testing::Values(
        TransformCase{"scale about the anchor",
                      [](Node* n) {
                          // The anchor is (10, 5) in points and (20, 10) once scaled, so the
                          // translation is (100 - 20, 50 - 10) = (80, 40).
                          n->setPosition(100, 50);
                          n->setContentSize(Size(20, 10));
                          n->setAnchorPoint(Vec2(0.5f, 0.5f));
                          n->setScale(2);
                      },
                      {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 80, 40, 0, 1}},
        TransformCase{"anchor ignored, scale 2",
                      [](Node* n) {
                          // Ignoring the anchor adds the unscaled anchor back: 100 - 20 + 10 = 90
                          // and 50 - 10 + 5 = 45. The node still scales about its anchor.
                          n->setPosition(100, 50);
                          n->setContentSize(Size(20, 10));
                          n->setAnchorPoint(Vec2(0.5f, 0.5f));
                          n->setScale(2);
                          n->ignoreAnchorPointForPosition(true);
                      },
                      {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 90, 45, 0, 1}},
        TransformCase{"anchor ignored, scale 1",
                      [](Node* n) {
                          // At scale 1 the subtracted and the restored anchor cancel, so the
                          // translation is the plain position.
                          n->setPosition(100, 50);
                          n->setContentSize(Size(20, 10));
                          n->setAnchorPoint(Vec2(0.5f, 0.5f));
                          n->ignoreAnchorPointForPosition(true);
                      },
                      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 50, 0, 1}},
        TransformCase{"rotation 90 about the anchor",
                      [](Node* n) {
                          // Positive angles turn clockwise, so the X axis maps to (0, -1) and the
                          // Y axis to (1, 0). The anchor (10, 5) becomes (5, -10), and (100 - 5,
                          // 50 + 10) = (95, 60).
                          n->setPosition(100, 50);
                          n->setContentSize(Size(20, 10));
                          n->setAnchorPoint(Vec2(0.5f, 0.5f));
                          n->setRotation(90);
                      },
                      {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 95, 60, 0, 1}},
        TransformCase{"rotation 30 with uneven scale",
                      [](Node* n) {
                          // Each scale factor multiplies its own column: 2 x (cos 30, -sin 30) =
                          // (1.732, -1) and 0.5 x (sin 30, cos 30) = (0.25, 0.433). With no
                          // content size there is no anchor offset.
                          n->setPosition(7, -3);
                          n->setScale(2, 0.5f);
                          n->setRotation(30);
                      },
                      {1.732051f, -1, 0, 0, 0.25f, 0.4330127f, 0, 0, 0, 0, 1, 0, 7, -3, 0, 1}},
        TransformCase{"skew X at the origin",
                      [](Node* n) {
                          // Skew X puts tan 20 = 0.364 in the second column, so x grows with y
                          // while y itself is unchanged.
                          n->setPosition(10, 0);
                          n->setSkewX(20);
                      },
                      {1, 0, 0, 0, 0.3639702f, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}},
        TransformCase{"both skews, anchor and scale",
                      [](Node* n) {
                          // The columns are (1.5, 1.5 tan 15) and (1.5 tan 10, 1.5). They take the
                          // anchor (20, 10) to (32.645, 23.038), and subtracting that from (5, 6)
                          // gives the translation. The anchor therefore still lands on the
                          // position under skew.
                          n->setPosition(5, 6);
                          n->setContentSize(Size(40, 20));
                          n->setAnchorPoint(Vec2(0.5f, 0.5f));
                          n->setScale(1.5f);
                          n->setSkewX(10);
                          n->setSkewY(15);
                      },
                      {1.5f, 0.4019238f, 0, 0, 0.2644905f, 1.5f, 0, 0, 0, 0, 1.5f, 0, -27.6449f, -17.03848f, 0, 1}},
        TransformCase{"rotation-skew X only",
                      [](Node* n) {
                          // Only the second column turns, to (sin 30, cos 30); the X axis stays
                          // put. The default anchor is the origin, so the content size adds no
                          // translation.
                          n->setContentSize(Size(10, 10));
                          n->setRotationSkewX(30);
                      },
                      {1, 0, 0, 0, 0.5f, 0.8660254f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        TransformCase{"rotation-skew both, scale and anchor",
                      [](Node* n) {
                          // The Y angle drives the first column, 2 x (cos 40, -sin 40), and the X
                          // angle the second, 2 x (sin 10, cos 10). The anchor (2, 3) maps to
                          // (4.106, 3.338), and (3, 4) minus that is the translation.
                          n->setPosition(3, 4);
                          n->setContentSize(Size(8, 4));
                          n->setAnchorPoint(Vec2(0.25f, 0.75f));
                          n->setScale(2);
                          n->setRotationSkewX(10);
                          n->setRotationSkewY(40);
                      },
                      {1.532089f, -1.285575f, 0, 0, 0.3472964f, 1.969616f, 0, 0, 0, 0, 2, 0, -1.106067f, 0.6623039f,
                       0, 1}},
        TransformCase{"depth and scale Z",
                      [](Node* n) {
                          // Scale Z touches element 10 alone, and the depth goes to element 14.
                          n->setPosition3D(Vec3(1, 2, 3));
                          n->setScaleZ(2);
                      },
                      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}},
        TransformCase{"3-D rotation",
                      [](Node* n) {
                          // With the position at zero, the translation is minus the rotated anchor
                          // (5, 5, 0). For x that is -(5 x 0.3536 + 5 x 0.9268) = -6.402. A
                          // rotation out of the plane gives the anchor a depth too, hence the
                          // nonzero z.
                          n->setContentSize(Size(10, 10));
                          n->setAnchorPoint(Vec2(0.5f, 0.5f));
                          n->setRotation3D(Vec3(30, 45, 60));
                      },
                      {0.3535534f, -0.6123724f, -0.7071068f, 0, 0.9267767f, 0.1268265f, 0.3535534f, 0, -0.1268265f,
                       -0.7803301f, 0.6123724f, 0, -6.40165f, 2.42773f, 1.767767f, 1}}));

class NodeTransformTest : public ::testing::Test {
protected:
    void TearDown() override { test::drainAutoreleasePool(); }
};

TEST_F(NodeTransformTest, AnchorAndBoundingBox) {
    Node* node = Node::create();
    node->setPosition(100, 50);
    node->setContentSize(Size(20, 10));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    EXPECT_EQ(node->getAnchorPointInPoints(), Vec2(10, 5));
    node->setScale(2);
    // The anchor in node coordinates must land on the position whatever the scale is.
    const Vec2 corner = apply(node->getNodeToParentTransform(), 10, 5);
    EXPECT_NEAR(corner.x, 100, 1e-4);
    EXPECT_NEAR(corner.y, 50, 1e-4);
    // The box is in parent coordinates: the corners (0, 0) and (20, 10) map to (80, 40) and (120,
    // 60), so the size is 40 x 20.
    const Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 80, 1e-4);
    EXPECT_NEAR(box.origin.y, 40, 1e-4);
    EXPECT_NEAR(box.size.width, 40, 1e-4);
    EXPECT_NEAR(box.size.height, 20, 1e-4);
}

TEST_F(NodeTransformTest, SettersCompareBeforeRaisingFlags) {
    ProbeNode* node = ProbeNode::create();
    node->clearFlags();

    // Rows: a setter that stores an equal (or close enough) value raises
    // nothing; one that changes the value raises all three flags.
    struct Row {
        const char* what;
        std::function<void()> change;
        bool raises;
    };
    // These are the values the "same ..." rows below store again, so changing one here means
    // changing its row as well.
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(Size(20, 10));
    node->setScale(2);
    node->setPosition(1, 2);
    node->clearFlags();
    const float tiny = 1e-8f;
    // The rows share one node and run in order, so "hiding" has to come before "showing again".
    // Hiding raises nothing, while becoming visible raises all three flags. Position is compared
    // exactly: adding 1.0e-6 to 1 is only about eight float steps, yet it counts as a change.
    const Row rows[] = {
        {"anchor within 2^-23", [&] { node->setAnchorPoint(Vec2(0.5f + tiny, 0.5f)); }, false},
        {"content size within 2^-23", [&] { node->setContentSize(Size(20 + 1e-7f, 10)); }, false},
        {"same scale", [&] { node->setScale(2); }, false},
        {"same scale X", [&] { node->setScaleX(2); }, false},
        {"same position", [&] { node->setPosition(Vec2(1, 2)); }, false},
        {"same rotation", [&] { node->setRotation(0); }, false},
        {"same visibility", [&] { node->setVisible(true); }, false},
        {"hiding", [&] { node->setVisible(false); }, false},
        {"showing again", [&] { node->setVisible(true); }, true},
        {"position by a hair", [&] { node->setPositionX(1.0f + 1.0e-6f); }, true},
        {"skew", [&] { node->setSkewY(3); }, true},
        {"ignored anchor", [&] { node->ignoreAnchorPointForPosition(true); }, true},
        {"quaternion (never compared)", [&] { node->setRotationQuat(node->getRotationQuat()); }, true},
        {"parent link (never compared)", [&] { node->setParent(nullptr); }, true},
    };
    for (const Row& row : rows) {
        // Lowers what the previous row raised, so each row is judged on its own change.
        node->clearFlags();
        row.change();
        EXPECT_EQ(node->transformUpdated(), row.raises) << row.what;
        EXPECT_EQ(node->transformDirty(), row.raises) << row.what;
        EXPECT_EQ(node->inverseDirty(), row.raises) << row.what;
    }
}

TEST_F(NodeTransformTest, ContentSizeRecomputesTheAnchorInPoints) {
    Node* node = Node::create();
    // The anchor is set while the content size is still zero, so the value in points can only come
    // from the later size changes: 0.5 x 20 = 10, then 0.5 x 4 = 2.
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(Size(20, 10));
    EXPECT_EQ(node->getAnchorPointInPoints(), Vec2(10, 5));
    node->setContentSize(Size(4, 8));
    EXPECT_EQ(node->getAnchorPointInPoints(), Vec2(2, 4));
}

TEST_F(NodeTransformTest, ExplicitMatrixHoldsUntilTheNextSetter) {
    Node* node = Node::create();
    Mat4 m;
    Mat4::createTranslation(5, 6, 0, &m);
    // The matrix now maps x to 2x + 5 and y to y + 6. Its inverse takes x to (x - 5) / 2, which is
    // where 0.5 and -2.5 come from.
    m.m[0] = 2;
    node->setNodeToParentTransform(m);
    expectMatrixNear(node->getNodeToParentTransform(), {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1}, "set");
    expectMatrixNear(node->getParentToNodeTransform(), {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2.5f, -6, 0, 1},
                     "inverse");
    // Any change that dirties the transform rebuilds the matrix from the node's own properties, so
    // the X scale of 2 is lost as well as the translation.
    node->setPosition(1, 1);
    expectMatrixNear(node->getNodeToParentTransform(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1},
                     "recomputed");
}

TEST_F(NodeTransformTest, AdditionalTransformAppliesAfterAndCanBeDropped) {
    Node* node = Node::create();
    node->setPosition(10, 0);
    Mat4 extra;
    Mat4::createTranslation(0, 3, 0, &extra);
    // The X scale makes the order of the product visible: with the factors swapped, the position
    // 10 would be doubled to 20.
    extra.m[0] = 2;
    node->setAdditionalTransform(&extra);
    // node x extra: the extra scale acts first, then the position.
    expectMatrixNear(node->getNodeToParentTransform(), {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 3, 0, 1}, "extra");
    // Null removes the extra matrix and restores the node's own one without any other setter being
    // called.
    node->setAdditionalTransform(nullptr);
    expectMatrixNear(node->getNodeToParentTransform(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}, "dropped");
    // The affine overload takes a, b, c, d, tx, ty, so the 7 is a Y translation and ends up in
    // element 13.
    node->setAdditionalTransform(AffineTransform{1, 0, 0, 1, 0, 7});
    EXPECT_NEAR(node->getNodeToParentTransform().m[13], 7, 1e-5);
}

TEST_F(NodeTransformTest, WorldChainAndConversionsRoundTrip) {
    Node* root = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    root->setPosition(10, 20);
    root->setScale(2);
    middle->setRotation(90);
    middle->setPosition(5, 0);
    leaf->setPosition(1, 0);
    // Skew leaves the leaf's origin where it is, so it does not affect the hand-computed point
    // below. It makes the round trips harder, since the inverse has to undo it.
    leaf->setSkewX(15);

    // leaf (0,0) -> middle (1,0) -> root: rotated clockwise (0,-1) + (5,0)
    // = (5,-1) -> world: x2 + (10,20) = (20,18).
    const Vec2 world = leaf->convertToWorldSpace(Vec2::ZERO);
    EXPECT_NEAR(world.x, 20, 1e-4);
    EXPECT_NEAR(world.y, 18, 1e-4);
    // Up to (not including) the middle node: only the leaf's own matrix.
    const Vec2 inMiddle = apply(leaf->getNodeToParentTransform(middle), 0, 0);
    EXPECT_NEAR(inMiddle.x, 1, 1e-5);
    EXPECT_NEAR(inMiddle.y, 0, 1e-5);
    const AffineTransform affine = leaf->getNodeToWorldAffineTransform();
    EXPECT_NEAR(affine.tx, 20, 1e-4);
    EXPECT_NEAR(affine.ty, 18, 1e-4);

    // Each point is taken as a world point, converted into the leaf and back. The affine inverse
    // is then applied by hand and must agree with convertToNodeSpace().
    for (const Vec2& p : {Vec2(0, 0), Vec2(3.5f, -7), Vec2(100, 40)}) {
        const Vec2 back = leaf->convertToWorldSpace(leaf->convertToNodeSpace(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
        const AffineTransform inverse = leaf->getWorldToNodeAffineTransform();
        const Vec2 local = leaf->convertToNodeSpace(p);
        EXPECT_NEAR(inverse.a * p.x + inverse.c * p.y + inverse.tx, local.x, 1e-3);
        EXPECT_NEAR(inverse.b * p.x + inverse.d * p.y + inverse.ty, local.y, 1e-3);
    }

    // Set only now because the anchor, (2, 1) in points, shifts the leaf and would invalidate the
    // (20, 18) checked above. It also makes the anchor-relative conversions differ from the plain
    // ones.
    leaf->setContentSize(Size(4, 2));
    leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Vec2 ar = leaf->convertToNodeSpaceAR(leaf->convertToWorldSpaceAR(Vec2(1, 1)));
    EXPECT_NEAR(ar.x, 1, 1e-3);
    EXPECT_NEAR(ar.y, 1, 1e-3);
}

TEST_F(NodeTransformTest, QuaternionAndAnglesFollowEachOther) {
    Node* node = Node::create();
    // Three different angles with mixed signs expose swapped axes or a lost sign. All stay well
    // away from 90 degrees, where angles recovered from a quaternion become ambiguous.
    node->setRotation3D(Vec3(20, -35, 50));
    Node* copy = Node::create();
    copy->setRotationQuat(node->getRotationQuat());
    const Vec3 angles = copy->getRotation3D();
    EXPECT_NEAR(angles.x, 20, 1e-3);
    EXPECT_NEAR(angles.y, -35, 1e-3);
    EXPECT_NEAR(angles.z, 50, 1e-3);
    // Setting a quaternion writes the same Z angle to both rotation-skews, so the node counts as
    // plainly rotated.
    EXPECT_NEAR(copy->getRotationSkewX(), copy->getRotationSkewY(), 1e-6);

    // Clears the earlier rotation first, so that a nonzero z in the quaternion could only come
    // from the rotation-skew.
    node->setRotation3D(Vec3(0, 0, 0));
    node->setRotationSkewX(30);
    EXPECT_EQ(node->getRotationQuat().z, 0.0f); // a rotation-skew is not a rotation
}

TEST_F(NodeTransformTest, AmbiguousGettersAreReported) {
    // Has to exist before the getters run in order to catch their messages. The failed assertions
    // are logged and execution continues, so the returned values can be checked too.
    test::LogCapture log;
    Node* node = Node::create();
    node->setScale(2, 3);
    // When the axes differ, the X value is returned: 2 here, and the X angle 30 for getRotation()
    // below.
    EXPECT_EQ(node->getScale(), 2);
    node->setRotationSkewX(30);
    EXPECT_EQ(node->getRotation(), 30);
    // Called only for its message; the result is not used.
    node->getRotation3D();
    EXPECT_TRUE(log.contains("Assert failed: Node#scale. ScaleX != ScaleY. Don't know which one to return"));
    EXPECT_TRUE(log.contains("Assert failed: Node#rotation. RotationX != RotationY. Don't know which one to return"));
    EXPECT_TRUE(log.contains("Assert failed: _rotationZ_X != _rotationZ_Y"));
}

TEST(NodeHelpersTest, Clampf) {
    // The first and last rows pass the bounds in reverse, and clampf has to swap them: 5 within
    // 10..0 stays 5, and -20 becomes 0. The others cover both sides, a value on the bound and a
    // range of zero width.
    struct Row {
        float value, low, high, expected;
    } rows[] = {{5, 10, 0, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {10, 0, 10, 10}, {3, 3, 3, 3}, {-20, 10, 0, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(clampf(r.value, r.low, r.high), r.expected) << r.value << " in " << r.low << ".." << r.high;
    }
    // Covers the operator with the scalar on the left.
    const Vec3 scaled = 2.0f * Vec3(1, -2, 3);
    EXPECT_EQ(scaled, Vec3(2, -4, 6));
}

TEST(NodeHelpersTest, ScreenPointNeedsACameraAndAnArea) {
    Mat4 identity;
    // The point (1, 1) lies inside the 10 x 10 rectangle, so its coordinates are not the reason
    // for the false. The last argument, also null here, shows that no output point is required.
    EXPECT_FALSE(isScreenPointInRect(Vec2(1, 1), nullptr, identity, Rect(0, 0, 10, 10), nullptr));
}

} // namespace
} // namespace tess
