/*
 * Keeps a tree of nodes, each with its own transform, child list, colour, opacity and links to the
 * engine's services. Setters mostly store a value and raise dirty flags; matrices are rebuilt
 * later, when read or when the tree is visited. A visit goes from parent to child:
 * processParentFlags merges the parent's flags with the node's own and refreshes the model-view
 * matrix, which the children then receive as their parent matrix. Enter, exit and cleanup calls go
 * down the same tree over copies of the child lists, because callbacks may change them. Physics
 * bodies get poses from updatePhysicsBodyTransform and return them during the visit.
 */
#include "engine/2d/Node.h"

#include "engine/2d/Action.h"
#include "engine/2d/Camera.h"
#include "engine/2d/ChildVisit.h"
#include "engine/2d/Scene.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/Component.h"
#include "engine/2d/ComponentContainer.h"
#include "engine/base/Director.h"
#include "engine/base/DoubleClick.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/FrameDirty.h"
#include "engine/base/Log.h"
#include "engine/base/Regex.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ScriptSupport.h"
#include "engine/base/StringUtils.h"
#include "engine/base/Touch.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"


#include <algorithm>
#include <cmath>
#include <new>

namespace tess {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr ssize_t kReservedChildren = 4;
constexpr const char* kVersion = "tess-engine-1.0";
// One path step that matches a child whose name consists of letters and digits only. With it in
// front, the rest of a search path is tried on that child's own children.
constexpr const char* kFromParentPrefix = "[[:alnum:]]+/";

// The constructor stores the result in _scriptType, so the lifecycle hooks compare a recorded
// number instead of asking the manager at each event.
int scriptTypeOfInstalledEngine() {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    return engine != nullptr ? static_cast<int>(engine->getScriptType()) : kScriptTypeNone;
}

// Script hook shared by the lifecycle operations: a JavaScript engine may
// take the event whole, a Lua engine is told at the named point. No engine
// is installed in this program, so both only look at the recorded type.
bool sentToJavascript(Node* node, int scriptType, int action) {
    // A true result makes the lifecycle method return at once, so its callbacks, its state changes
    // and the walk to the children are all skipped. The type test comes first, so the manager is
    // called only for JavaScript nodes.
    return scriptType == kScriptTypeJavascript && ScriptEngineManager::sendNodeEventToJS(node, action);
}

void sendToLua(Node* node, int scriptType, int action) {
    // The enter and exit methods call this last, after the children have been handled. cleanup()
    // calls it first, while the node's actions and timers still exist.
    if (scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEventToLua(node, action);
    }
}

} // namespace

// Shared by all nodes. Adding or reordering a child stamps it with the current value and then
// increments the counter, so a larger number means a later arrival among siblings with the same z.
int Node::s_globalOrderOfArrival = 1;

const char* tessVersion() { return kVersion; }

// Bounds given in the wrong order are swapped, so clampf(12, 10, 0) works on 0..10 and returns 10.
// A NaN value fails both comparisons and comes out as the upper bound.
float clampf(float value, float minInclusive, float maxInclusive) {
    if (minInclusive > maxInclusive) {
        std::swap(minInclusive, maxInclusive);
    }
    return value < minInclusive ? minInclusive : value < maxInclusive ? value : maxInclusive;
}

Vec3 operator*(float s, const Vec3& v) { return Vec3(s * v.x, s * v.y, s * v.z); }

// Turns the screen point into a line through the scene, moves that line into the rectangle's local
// space and tests where it crosses the plane z = 0. The caller supplies worldToLocal, normally the
// node's world-to-node matrix.
bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToLocal, const Rect& rect,
                         Vec3* hit) {
    // A missing camera or an empty rectangle is a miss, and hit is left untouched.
    if (camera == nullptr || rect.size.width <= 0 || rect.size.height <= 0) {
        return false;
    }
    // The same screen point is unprojected at two depths, because one point alone gives no
    // direction for the line.
    Vec3 nearPoint(point.x, point.y, -1.0f);
    Vec3 farPoint(point.x, point.y, 1.0f);
    nearPoint = camera->unprojectGL(nearPoint);
    farPoint = camera->unprojectGL(farPoint);
    worldToLocal.transformPoint(&nearPoint);
    worldToLocal.transformPoint(&farPoint);

    const Vec3 direction = farPoint - nearPoint;
    const Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    const Vec3 b = Vec3(rect.origin.x + rect.size.width, rect.origin.y, 0.0f) - a;
    const Vec3 c = Vec3(rect.origin.x, rect.origin.y + rect.size.height, 0.0f) - a;
    Vec3 normal;
    // The two edges lie along x and y, so the normal is (0, 0, width * height). It can't be zero
    // here, since empty rectangles were rejected above.
    Vec3::cross(b, c, &normal);
    const float normalDotDirection = normal.dot(direction);
    // The line runs parallel to the rectangle's plane and has no single crossing point; going on
    // would divide by zero.
    if (normalDotDirection == 0.0f) {
        return false;
    }
    // Solves for the point on the line that lies in the plane. With a local near z of 10 and a far
    // z of -10 the direction is -20 in z, so t = (0 - 10) / -20 = 0.5 and the crossing is halfway.
    const float t = (normal.dot(a) - normal.dot(nearPoint)) / normalDotDirection;
    const Vec3 p = nearPoint + t * direction;
    // The crossing point is written even when it falls outside the rectangle, so callers must go
    // by the return value, not by whether hit changed.
    if (hit != nullptr) {
        *hit = p;
    }
    return rect.containsPoint(Vec2(p.x, p.y));
}

// Orders siblings by local z and then by arrival. std::sort isn't stable, so without the second
// key siblings of equal z could change places between sorts. Pairs (z, arrival) of (0, 5), (0, 3)
// and (-1, 9) end up as (-1, 9), (0, 3), (0, 5).
bool nodeComparisonLess(Node* n1, Node* n2) {
    return n1->getLocalZOrder() < n2->getLocalZOrder() ||
           (n1->getLocalZOrder() == n2->getLocalZOrder() && n1->getOrderOfArrival() < n2->getOrderOfArrival());
}

// ---- construction and destruction ----

Node::Node() : _director(Director::getInstance()), _scriptType(scriptTypeOfInstalledEngine()) {
    // These are the director's shared services. A node can be given others later through
    // setScheduler, setActionManager and setEventDispatcher, so the methods below go through the
    // members and not the director.
    _scheduler = _director->getScheduler();
    _actionManager = _director->getActionManager();
    _eventDispatcher = _director->getEventDispatcher();
}

// The nothrow form yields null instead of an exception, and a failed init() deletes the node, so
// callers get either a ready node or null. The node is autoreleased: a caller that wants to keep
// it must retain it or give it to a parent.
Node* Node::create() {
    Node* node = new (std::nothrow) Node();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool Node::init() { return true; }

// The order matters: the calls that stop actions and timers go through _actionManager and
// _scheduler, so those handles are dropped only afterwards, and the event dispatcher is released
// last.
Node::~Node() {
    // Zero means that no script handler is registered. Otherwise the engine holds an entry for
    // this node that has to be given back.
    if (_updateScriptHandler != 0) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
            engine->removeScriptHandler(_updateScriptHandler);
        }
    }
    _userObject.reset();
    _glProgramState.reset();
    // Children may outlive this node if something else holds them, so their back pointers are
    // cleared. They get no exit or cleanup call here.
    for (Node* child : _children) {
        child->_parent = nullptr;
    }

    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    // Takes the body out of its world, clears the body's pointer to this node and releases it, so
    // the body isn't left pointing at a destroyed node.
    setPhysicsBody(nullptr);

    stopAllActions();
    unscheduleAllCallbacks();
    _actionManager.reset();
    _scheduler.reset();

    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this);
    }
    // _running is cleared only in Node::onExit, so an override that doesn't call the base version
    // ends up in this assertion.
    TESS_ASSERT(!_running, "Node still marked as running on node destruction! Was base class onExit() called "
                           "in derived class onExit() implementations?");
    _eventDispatcher.reset();
}

std::string Node::getDescription() const { return StringUtils::format("<Node | Tag = %d", _tag); }

// ---- order ----

void Node::setLocalZOrder(int z) {
    // Setting the same value returns early and keeps the node's place among its equals. A new
    // value goes through reorderChild, which gives a fresh arrival number, so the node comes after
    // siblings that already have that z.
    if (_localZOrder == z) {
        return;
    }
    _localZOrder = z;
    FrameDirty::mark();
    if (_parent) {
        _parent->reorderChild(this, z);
    }
    if (_eventDispatcher) {
        _eventDispatcher->setDirtyForNode(this);
    }
}

void Node::setZOrder(int z) { setLocalZOrder(z); }

// Writes the field alone: no arrival number, no request to sort, no frame mark. Use setLocalZOrder
// when the drawing order has to follow.
void Node::_setLocalZOrder(int z) { _localZOrder = z; }

int Node::getZOrder() const { return getLocalZOrder(); }

// The parent's child list isn't re-sorted, because nodeComparisonLess looks at the local z only.
void Node::setGlobalZOrder(float globalZOrder) {
    if (_globalZOrder != globalZOrder) {
        _globalZOrder = globalZOrder;
        FrameDirty::mark();
        if (_eventDispatcher) {
            _eventDispatcher->setDirtyForNode(this);
        }
    }
}

void Node::setOrderOfArrival(int orderOfArrival) {
    TESS_CHECK(orderOfArrival >= 0, "Invalid orderOfArrival");
    _orderOfArrival = orderOfArrival;
}

// ---- transform setters ----

void Node::markTransformDirty() {
    // Three flags with three readers: _transformDirty makes getNodeToParentTransform rebuild the
    // matrix, _inverseDirty does the same for getParentToNodeTransform, and _transformUpdated
    // tells the next visit to recompute the model-view matrix here and below. Each is cleared by
    // its own reader, so one can't stand in for another.
    _transformUpdated = _transformDirty = _inverseDirty = true;
    FrameDirty::mark();
}

void Node::setScaleX(float scaleX) {
    if (_scaleX == scaleX) {
        return;
    }
    _scaleX = scaleX;
    markTransformDirty();
    // Bodies in this subtree take their scale from the nodes, so the world is told to pass the new
    // value on. The z setters don't do this, because the physics is two-dimensional.
    markPhysicsWorldDirty();
}

void Node::setScaleY(float scaleY) {
    if (_scaleY == scaleY) {
        return;
    }
    _scaleY = scaleY;
    markTransformDirty();
    markPhysicsWorldDirty();
}

void Node::setScaleZ(float scaleZ) {
    if (_scaleZ == scaleZ) {
        return;
    }
    _scaleZ = scaleZ;
    markTransformDirty();
    warnPhysicsBody("Node WARNING: PhysicsBody doesn't support setScaleZ");
}

void Node::setScale(float scale) {
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) {
        return;
    }
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
    markPhysicsWorldDirty();
}

float Node::getScale() const {
    // Only x and y are compared; a different z scale goes unnoticed here.
    TESS_ASSERT(_scaleX == _scaleY, "Node#scale. ScaleX != ScaleY. Don't know which one to return");
    return _scaleX;
}

// Leaves the z scale as it is, while the one-argument form sets all three axes.
void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) {
        return;
    }
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
    markPhysicsWorldDirty();
}

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

void Node::setPosition(float x, float y) {
    if (_position.x == x && _position.y == y) {
        return;
    }
    _position.x = x;
    _position.y = y;
    markTransformDirty();
    // An absolute position ends normalized positioning. If the flag stayed set, processParentFlags
    // could later replace x and y with values taken from the parent's size.
    _usingNormalizedPosition = false;
    markPhysicsWorldDirty();
}

void Node::getPosition(float* x, float* y) const {
    if (x) {
        *x = _position.x;
    }
    if (y) {
        *y = _position.y;
    }
}

void Node::setPositionX(float x) { setPosition(x, _position.y); }

void Node::setPositionY(float y) { setPosition(_position.x, y); }

void Node::setPosition3D(const Vec3& position) {
    // Each of the two setters compares its own part, so an unchanged position marks nothing dirty.
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

Vec3 Node::getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }

void Node::setPositionZ(float positionZ) {
    if (_positionZ == positionZ) {
        return;
    }
    _positionZ = positionZ;
    markTransformDirty();
}

// Another name for the same value: vertex z and position z share _positionZ.
void Node::setVertexZ(float vertexZ) { setPositionZ(vertexZ); }

float Node::getVertexZ() const { return getPositionZ(); }

// Only the fraction is stored here. The real position is worked out in processParentFlags, so
// getPosition() keeps returning the former value until the node is next visited.
void Node::setNormalizedPosition(const Vec2& position) {
    if (_normalizedPosition.equals(position)) {
        return;
    }
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    markTransformDirty();
    markPhysicsWorldDirty();
}

void Node::setSkewX(float skewX) {
    if (_skewX == skewX) {
        return;
    }
    _skewX = skewX;
    markTransformDirty();
    warnPhysicsBody("Node WARNING: PhysicsBody doesn't support setSkewX");
}

void Node::setSkewY(float skewY) {
    if (_skewY == skewY) {
        return;
    }
    _skewY = skewY;
    markTransformDirty();
    warnPhysicsBody("Node WARNING: PhysicsBody doesn't support setSkewY");
}

void Node::setAnchorPoint(const Vec2& point) {
    if (point.equals(_anchorPoint)) {
        return;
    }
    _anchorPoint = point;
    // The anchor is a fraction of the content size and this is its cached form in points: for a
    // size of 200 x 100 and an anchor of (0.5, 0.5) it is (100, 50). It depends on both values, so
    // setContentSize computes it as well.
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size.equals(_contentSize)) {
        return;
    }
    _contentSize = size;
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
    // Passed down as a flag during the next visit, so that children with a normalized position are
    // placed again for the new size.
    _contentSizeDirty = true;
}

void Node::setVisible(bool visible) {
    if (visible == _visible) {
        return;
    }
    _visible = visible;
    FrameDirty::mark();
    // visit() skips hidden nodes, so this one may have missed changes higher up the tree while it
    // was hidden. Marking it dirty forces its model-view matrix to be computed again before it is
    // drawn.
    if (_visible) {
        markTransformDirty();
        markAppeared();
    }
}

void Node::markAppeared() { _appearance = nextAppearance(); }

// Climbs through the ancestors, because a node also comes into view when a parent is shown or
// enters. The comparison is strict: a mark equal to the given one doesn't count as newer.
bool Node::hasAppearedSince(uint64_t appearance) const {
    for (const Node* node = this; node != nullptr; node = node->_parent) {
        if (node->_appearance > appearance) {
            return true;
        }
    }
    return false;
}

void Node::setRotation(float rotation) {
    if (_rotationZ_X == rotation) {
        return;
    }
    // Both z angles get the same value, and updateRotationQuat puts the z turn into the quaternion
    // only when they are equal.
    _rotationZ_X = _rotationZ_Y = rotation;
    markTransformDirty();
    markPhysicsWorldDirty();
    updateRotationQuat();
}

// There is one answer only while both z angles agree; after setRotationSkewX or setRotationSkewY,
// read them separately.
float Node::getRotation() const {
    TESS_ASSERT(_rotationZ_X == _rotationZ_Y, "Node#rotation. RotationX != RotationY. Don't know which one to return");
    return _rotationZ_X;
}

void Node::setRotation3D(const Vec3& rotation) {
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z) {
        return;
    }
    markTransformDirty();
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_Y = _rotationZ_X = rotation.z;
    updateRotationQuat();
    warnPhysicsBody("Node WARNING: PhysicsBody doesn't support setRotation3D");
}

Vec3 Node::getRotation3D() const {
    TESS_ASSERT(_rotationZ_X == _rotationZ_Y, "_rotationZ_X != _rotationZ_Y");
    return Vec3(_rotationX, _rotationY, _rotationZ_X);
}

// Here the quaternion is the source and the angles are derived from it, the reverse of the other
// rotation setters. Both forms must be kept in step, since the matrix uses the quaternion and the
// getters return the angles.
void Node::setRotationQuat(const Quaternion& quat) {
    _rotationQuat = quat;
    updateRotation3D();
    markTransformDirty();
}

void Node::setRotationSkewX(float rotationX) {
    if (_rotationZ_X == rotationX) {
        return;
    }
    _rotationZ_X = rotationX;
    markTransformDirty();
    warnPhysicsBody("Node WARNING: PhysicsBody doesn't support setRotationSkewX");
    // Once the two z angles differ, the quaternion loses its z part and getNodeToParentTransform
    // applies the two angles itself.
    updateRotationQuat();
}

// Sets the angle _rotationZ_X, not the turn about the x axis that setRotation3D stores in
// _rotationX. The same goes for setRotationY and _rotationZ_Y.
void Node::setRotationX(float rotationX) { setRotationSkewX(rotationX); }

float Node::getRotationX() const { return getRotationSkewX(); }

void Node::setRotationSkewY(float rotationY) {
    if (_rotationZ_Y == rotationY) {
        return;
    }
    _rotationZ_Y = rotationY;
    markTransformDirty();
    warnPhysicsBody("Node WARNING: PhysicsBody doesn't support setRotationSkewY");
    updateRotationQuat();
}

void Node::setRotationY(float rotationY) { setRotationSkewY(rotationY); }

float Node::getRotationY() const { return getRotationSkewY(); }

// Builds the quaternion from half angles. The z angle is negated because a positive node rotation
// turns clockwise with y pointing up. For a rotation of 90 and no x or y turn the half angle is
// -45 degrees, giving z = -0.7071 and w = 0.7071.
void Node::updateRotationQuat() {
    const float halfRadx = (_rotationX / 2.f) * kDegreesToRadians;
    const float halfRady = (_rotationY / 2.f) * kDegreesToRadians;
    const float halfRadz = _rotationZ_X == _rotationZ_Y ? -((_rotationZ_X / 2.f) * kDegreesToRadians) : 0.0f;
    const float coshalfRadx = std::cos(halfRadx);
    const float sinhalfRadx = std::sin(halfRadx);
    const float coshalfRady = std::cos(halfRady);
    const float sinhalfRady = std::sin(halfRady);
    const float coshalfRadz = std::cos(halfRadz);
    const float sinhalfRadz = std::sin(halfRadz);
    _rotationQuat.x = sinhalfRadx * coshalfRady * coshalfRadz - coshalfRadx * sinhalfRady * sinhalfRadz;
    _rotationQuat.y = coshalfRadx * sinhalfRady * coshalfRadz + sinhalfRadx * coshalfRady * sinhalfRadz;
    _rotationQuat.z = coshalfRadx * coshalfRady * sinhalfRadz - sinhalfRadx * sinhalfRady * coshalfRadz;
    _rotationQuat.w = coshalfRadx * coshalfRady * coshalfRadz + sinhalfRadx * sinhalfRady * sinhalfRadz;
}

// The inverse of updateRotationQuat. For z = -0.7071 and w = 0.7071 the z line computes atan2(-1,
// 0), which is -90 degrees, and the final negation restores 90.
void Node::updateRotation3D() {
    const float x = _rotationQuat.x;
    const float y = _rotationQuat.y;
    const float z = _rotationQuat.z;
    const float w = _rotationQuat.w;
    _rotationX = std::atan2(2.f * (w * x + y * z), 1.f - 2.f * (x * x + y * y));
    // Rounding can push the argument slightly past 1 or -1, where asin would return NaN, so it is
    // clamped first.
    _rotationY = std::asin(clampf(2.f * (w * y - z * x), -1.0f, 1.0f));
    _rotationZ_X = std::atan2(2.f * (w * z + x * y), 1.f - 2.f * (y * y + z * z));
    _rotationX = kRadiansToDegrees * _rotationX;
    _rotationY = kRadiansToDegrees * _rotationY;
    // Both z angles get the same value, so a quaternion never produces the split angles of the
    // skewed rotation.
    _rotationZ_X = _rotationZ_Y = -(kRadiansToDegrees * _rotationZ_X);
}

void Node::ignoreAnchorPointForPosition(bool newValue) {
    if (newValue == _ignoreAnchorPointForPosition) {
        return;
    }
    _ignoreAnchorPointForPosition = newValue;
    markTransformDirty();
}

// The matrix is copied, so the caller may discard its own afterwards. Null switches the extra
// transform off and leaves the stored matrix unused.
void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    if (additionalTransform == nullptr) {
        _useAdditionalTransform = false;
    } else {
        _additionalTransform = *additionalTransform;
        _useAdditionalTransform = true;
    }
    markTransformDirty();
}

void Node::setAdditionalTransform(const AffineTransform& additionalTransform) {
    Mat4 matrix;
    CGAffineToGL(additionalTransform, matrix.m);
    // Passing the address of a local is fine because the overload above copies the matrix before
    // returning.
    setAdditionalTransform(&matrix);
}

// Puts a ready matrix in place without touching position, rotation or scale. Clearing
// _transformDirty keeps the next read from rebuilding over it; it lasts until a setter calls
// markTransformDirty.
void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    FrameDirty::mark();
    _inverseDirty = true;
}

// ---- transforms ----

const Mat4& Node::getNodeToParentTransform() const {
    // The matrix is built lazily and cached, even though the method is const. A local point meets
    // the parts in this order: additional transform, skew, scale, shift by the anchor, rotation,
    // translation. Swapping steps changes the result, because matrix products don't commute.
    if (!_transformDirty) {
        return _transform;
    }
    float x = _position.x;
    float y = _position.y;
    const float z = _positionZ;
    // Adding the anchor here cancels its shift further down: with an anchor of (100, 50) in
    // points, a position of (300, 200) and a scale of 1, the node's origin instead of its anchor
    // lands on (300, 200).
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    // With skew the anchor shift isn't taken off in advance; it is applied after the skew matrix
    // at the end.
    const bool needsSkew = _skewX != 0.0f || _skewY != 0.0f || std::isnan(_skewX) || std::isnan(_skewY);
    const Vec2 anchorPoint(_anchorPointInPoints.x * _scaleX, _anchorPointInPoints.y * _scaleY);
    if (!needsSkew && !_anchorPointInPoints.isZero()) {
        x -= anchorPoint.x;
        y -= anchorPoint.y;
    }

    Mat4 translation;
    // Without skew the anchor subtracted above is added back, so the translation is the position
    // itself. The negative translate after the rotation then makes the node turn about its anchor:
    // with position (300, 200) and anchor (100, 50), local point (100, 50) stays at (300, 200) at
    // any angle.
    Mat4::createTranslation(x + anchorPoint.x, y + anchorPoint.y, z, &translation);
    Mat4::createRotation(_rotationQuat, &_transform);

    // The quaternion has no z turn in this case, so two separate angles are mixed into the x and y
    // rows here. If they were equal, this would be an ordinary rotation matrix.
    if (_rotationZ_X != _rotationZ_Y) {
        const float radiansX = -(kDegreesToRadians * _rotationZ_X);
        const float radiansY = -(kDegreesToRadians * _rotationZ_Y);
        const float cx = std::cos(radiansX);
        const float sx = std::sin(radiansX);
        const float cy = std::cos(radiansY);
        const float sy = std::sin(radiansY);
        float* m = _transform.m;
        // The old values are saved first, because the lines for m[1], m[5] and m[9] still need
        // what the lines for m[0], m[4] and m[8] overwrite.
        const float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9];
        m[0] = cy * m0 - sx * m1;
        m[4] = cy * m4 - sx * m5;
        m[8] = cy * m8 - sx * m9;
        m[1] = sy * m0 + cx * m1;
        m[5] = sy * m4 + cx * m5;
        m[9] = sy * m8 + cx * m9;
    }
    _transform = translation * _transform;
    _transform.translate(-anchorPoint.x, -anchorPoint.y, 0.0f);

    // Scaling the first three columns directly equals multiplying by a scale matrix on the right,
    // at less cost. The translation in m[12] to m[14] must stay unscaled.
    float* m = _transform.m;
    if (_scaleX != 1.0f) {
        m[0] *= _scaleX;
        m[1] *= _scaleX;
        m[2] *= _scaleX;
    }
    if (_scaleY != 1.0f) {
        m[4] *= _scaleY;
        m[5] *= _scaleY;
        m[6] *= _scaleY;
    }
    if (_scaleZ != 1.0f) {
        m[8] *= _scaleZ;
        m[9] *= _scaleZ;
        m[10] *= _scaleZ;
    }

    if (needsSkew) {
        Mat4 skew;
        // Each entry shifts one axis in proportion to the other. A skew x of 45 degrees has a
        // tangent of 1, so a point at a height of 10 moves 10 to the right before the scale is
        // applied.
        skew.m[1] = std::tan(_skewY * kDegreesToRadians);
        skew.m[4] = std::tan(_skewX * kDegreesToRadians);
        _transform = _transform * skew;
        if (!_anchorPointInPoints.isZero()) {
            // Shifts by the unscaled anchor, since m already contains the scale. m points into
            // _transform, so it reads the values assigned by the product above.
            m[12] += m[0] * -_anchorPointInPoints.x + m[4] * -_anchorPointInPoints.y;
            m[13] += m[1] * -_anchorPointInPoints.x + m[5] * -_anchorPointInPoints.y;
        }
    }

    if (_useAdditionalTransform) {
        // Multiplied on the right, so the extra transform acts in the node's own space, before
        // scale and rotation.
        _transform = _transform * _additionalTransform;
    }
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    AffineTransform result;
    GLToCGAffine(getNodeToParentTransform().m, &result);
    return result;
}

// Works on a copy, so the cached matrix isn't changed. The ancestor's own transform is left out;
// with null, or a node that isn't above this one, the loop runs on through the root and the result
// is in world space.
Mat4 Node::getNodeToParentTransform(Node* ancestor) const {
    Mat4 result(getNodeToParentTransform());
    for (Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent()) {
        result = p->getNodeToParentTransform() * result;
    }
    return result;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const {
    AffineTransform result(getNodeToParentAffineTransform());
    for (Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent()) {
        // The affine helper takes the transform that is applied first as its first argument, so
        // the parent stands on the right here and on the left in the matrix version.
        result = AffineTransformConcat(result, p->getNodeToParentAffineTransform());
    }
    return result;
}

AffineTransform Node::nodeToParentTransform() const { return getNodeToParentAffineTransform(); }

// Caches the inverse until markTransformDirty or setNodeToParentTransform invalidates it. This
// covers the step to the direct parent only.
const Mat4& Node::getParentToNodeTransform() const {
    if (_inverseDirty) {
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    AffineTransform result;
    GLToCGAffine(getParentToNodeTransform().m, &result);
    return result;
}

AffineTransform Node::parentToNodeTransform() const { return getParentToNodeAffineTransform(); }

Mat4 Node::getNodeToWorldTransform() const { return getNodeToParentTransform(nullptr); }

AffineTransform Node::getNodeToWorldAffineTransform() const { return getNodeToParentAffineTransform(nullptr); }

AffineTransform Node::nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }

// Not cached: each call multiplies up to the root and inverts the product, since a change in any
// ancestor would make a stored copy stale. To convert many points, fetch the matrix once.
Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

AffineTransform Node::worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

Mat4 Node::transform(const Mat4& parentTransform) { return parentTransform * getNodeToParentTransform(); }

void Node::updateTransform() {
    for (Node* child : _children) {
        child->updateTransform();
    }
}

// The point is taken at z = 0 and the resulting z is dropped, so for nodes tilted out of the plane
// this isn't a ray test; isScreenPointInRect does that.
Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Vec3 point(worldPoint.x, worldPoint.y, 0.0f);
    getWorldToNodeTransform().transformPoint(&point);
    return Vec2(point.x, point.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec3 point(nodePoint.x, nodePoint.y, 0.0f);
    getNodeToWorldTransform().transformPoint(&point);
    return Vec2(point.x, point.y);
}

// Relative to the anchor instead of the origin: with an anchor of (100, 50) in points, the
// node-space point (120, 60) becomes (20, 10). convertToWorldSpaceAR adds the anchor before
// converting, which undoes this.
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertToWindowSpace(const Vec2& nodePoint) const {
    return _director->convertToUI(convertToWorldSpace(nodePoint));
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    TESS_CHECK(touch != nullptr, "Invalid touch", Vec2::ZERO);
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const {
    TESS_CHECK(touch != nullptr, "Invalid touch", Vec2::ZERO);
    return convertToNodeSpaceAR(touch->getLocation());
}

// The box is in the parent's coordinates, has sides parallel to its axes and covers this node's
// content size only, not its children. A 200 x 100 node rotated by 90 degrees gives a box of 100 x
// 200.
Rect Node::getBoundingBox() const {
    const Rect rect(0, 0, _contentSize.width, _contentSize.height);
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

Rect Node::boundingBox() const { return getBoundingBox(); }

// ---- children ----

void Node::addChild(Node* child) {
    // Checked here as well as in the overload it calls, because the z order and name are read from
    // the child first.
    TESS_CHECK(child != nullptr, "Argument must be non-nil");
    addChild(child, child->getLocalZOrder(), child->getName());
}

void Node::addChild(Node* child, int localZOrder) {
    TESS_CHECK(child != nullptr, "Argument must be non-nil");
    addChild(child, localZOrder, child->getName());
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    TESS_CHECK(child != nullptr, "Argument must be non-nil");
    // A child with a parent is refused; otherwise it would stand in two lists while its _parent
    // could name only one of them.
    TESS_CHECK(child->_parent == nullptr, "child already added. It can't be added again");
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    TESS_CHECK(child != nullptr, "Argument must be non-nil");
    TESS_CHECK(child->_parent == nullptr, "child already added. It can't be added again");
    // The tag passed here isn't used: with setTag false only the name is assigned and the child
    // keeps its tag. The tag overload in turn keeps the child's name.
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    if (_children.empty()) {
        _children.reserve(kReservedChildren);
    }
    insertChild(child, localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    // The parent has to be set before finishAddingChild, because the child's enter code and its
    // inherited colour may look upward.
    child->setParent(this);
    // Physics: the child's bodies count here and join the scene's world.
    addPhysicsBodyCount(child->_physicsBodyAssociatedCount);
    // Only a root that is a Scene with a physics world takes the bodies now. A subtree built on
    // its own finds no such root; its bodies join when its top node is added to a scene.
    Node* root = this;
    while (root->_parent != nullptr) {
        root = root->_parent;
    }
    if (auto* scene = dynamic_cast<Scene*>(root); scene && scene->getPhysicsWorld()) {
        scene->addChildToPhysicsWorld(child);
    }
    finishAddingChild(child);
}

void Node::finishAddingChild(Node* child) {
    FrameDirty::mark();
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    // A child of a running node enters at once. Otherwise it waits until this node enters, and
    // enterChildrenOf picks it up then.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) {
            child->onEnterTransitionDidFinish();
        }
    }
    // The new child takes the inherited values. When this node's own are
    // those its parent gives it, only the child needs them: handing them
    // again down every sibling made filling a list of n rows cost n
    // squared, and a list of thousands held the window for minutes.
    if (_cascadeColorEnabled) {
        Color3B inherited = Color3B::WHITE;
        if (_parent != nullptr && _parent->isCascadeColorEnabled()) {
            inherited = _parent->getDisplayedColor();
        }
        // The same formula as in updateDisplayedColor, so the comparison is exact: a red of 200
        // under an inherited 128 gives 200 * 128 / 255 = 100.39, cut to 100. If one formula
        // changes, the other must follow.
        const Color3B current(static_cast<uint8_t>(_realColor.r * inherited.r / 255.0),
                              static_cast<uint8_t>(_realColor.g * inherited.g / 255.0),
                              static_cast<uint8_t>(_realColor.b * inherited.b / 255.0));
        if (current == _displayedColor) {
            child->updateDisplayedColor(_displayedColor);
        } else {
            // This node's own displayed colour was out of date, so it is computed again and handed
            // to the whole subtree, the new child included.
            updateCascadeColor();
        }
    }
    if (_cascadeOpacityEnabled) {
        uint8_t inherited = 255;
        if (_parent != nullptr && _parent->isCascadeOpacityEnabled()) {
            inherited = _parent->getDisplayedOpacity();
        }
        if (static_cast<uint8_t>(_realOpacity * inherited / 255.0) == _displayedOpacity) {
            child->updateDisplayedOpacity(_displayedOpacity);
        } else {
            updateCascadeOpacity();
        }
    }
}

void Node::insertChild(Node* child, int z) {
    FrameDirty::mark();
    // Makes the next visit report a changed transform to the children, so their model-view
    // matrices are computed afresh.
    _transformUpdated = true;
    _reorderChildDirty = true;
    // The child goes to the end whatever its z; the sort is put off until sortAllChildren, so
    // adding many children costs one sort. Until then the list is in the order of adding.
    _children.pushBack(child);
    // Written directly, since the list is already marked for sorting and setLocalZOrder would do
    // extra work.
    child->_localZOrder = z;
}

// Tags needn't be unique: the first match in the current list order is returned, and sorting can
// change which one that is. Only direct children are searched.
Node* Node::getChildByTag(int tag) const {
    TESS_CHECK(tag != INVALID_TAG, "Invalid tag", nullptr);
    for (Node* child : _children) {
        if (child && child->_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    TESS_CHECK(!name.empty(), "Invalid name", nullptr);
    const size_t hash = std::hash<std::string>{}(name);
    for (Node* child : _children) {
        // The hash rejects most names cheaply; the full comparison is still needed because
        // different names can share a hash.
        if (child->_hashOfName == hash && child->_name == name) {
            return child;
        }
    }
    return nullptr;
}

// Calls back for each matching node until the callback returns true. The child lists are walked
// directly, without a copy, so the callback must not add or remove children of the nodes being
// searched.
void Node::enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const {
    TESS_CHECK(!name.empty(), "Invalid name");
    TESS_CHECK(callback != nullptr, "Invalid callback function");

    const size_t length = name.length();
    size_t subStrStart = 0;
    size_t subStrLength = length;
    bool searchRecursively = false;
    bool searchFromParent = false;
    // A leading "//" also applies the path to every descendant. For "//a/b" the remainder is
    // "a/b", tried on this node and then on each node below.
    if (length > 2 && name[0] == '/' && name[1] == '/') {
        searchRecursively = true;
        subStrStart = 2;
        subStrLength -= 2;
    }
    // A trailing "/.." is cut off and replaced by a leading step: "a/.." turns into the prefix
    // followed by "a".
    if (length > 3 && name[length - 3] == '/' && name[length - 2] == '.' && name[length - 1] == '.') {
        searchFromParent = true;
        // "//.." leaves nothing to cut: the remainder is kept as it is.
        subStrLength = subStrLength >= 3 ? subStrLength - 3 : std::string::npos;
    }
    std::string newName = name.substr(subStrStart, subStrLength);
    if (searchFromParent) {
        newName.insert(0, kFromParentPrefix);
    }
    if (searchRecursively) {
        doEnumerateRecursive(this, newName, callback);
    } else {
        doEnumerate(newName, callback);
    }
}

// Searches the node's own children first and then each child's subtree. True means that the
// callback asked to stop, and it is passed straight up to end the whole search.
bool Node::doEnumerateRecursive(const Node* node, const std::string& name,
                                const std::function<bool(Node*)>& callback) const {
    if (node->doEnumerate(name, callback)) {
        return true;
    }
    for (Node* child : node->getChildren()) {
        if (doEnumerateRecursive(child, name, callback)) {
            return true;
        }
    }
    return false;
}

// The name is taken by value because the leading step is cut off. For "a/b" the children are
// matched against "a", and "b" is handed to each of those that match.
bool Node::doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const {
    bool needRecursive = false;
    std::string searchName = name;
    const size_t slash = name.find('/');
    if (slash != std::string::npos) {
        searchName = name.substr(0, slash);
        name.erase(0, slash + 1);
        needRecursive = true;
    }

    // Each step is a regular expression that must match the child's whole name, and it is compiled
    // anew for every node searched, which adds up in recursive searches of large trees.
    const Regex pattern(searchName);
    if (!pattern.valid()) {
        assertFailed("Invalid name");
        return false;
    }

    for (Node* child : _children) {
        if (!pattern.matchesWhole(child->_name)) {
            continue;
        }
        if (needRecursive) {
            if (child->doEnumerate(name, callback)) {
                return true;
            }
        } else if (callback(child)) {
            return true;
        }
    }
    return false;
}

ssize_t Node::getChildrenCount() const { return _children.size(); }

// Sets the pointer only. The caller must keep the parent's child list in step, as addChildHelper
// and the detach methods do.
void Node::setParent(Node* parent) {
    _parent = parent;
    markTransformDirty();
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

// Does nothing for a node that has no parent. Passing cleanup as false keeps actions and timers,
// which onExit has merely paused, so the node can be added again and go on.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent != nullptr) {
        _parent->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty()) {
        return;
    }
    const ssize_t index = _children.getIndex(child);
    // An index of -1 means that the node isn't a direct child, and the call then has no effect.
    if (index != -1) {
        detachChild(child, index, cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    TESS_CHECK(tag != INVALID_TAG, "Invalid tag");
    Node* child = getChildByTag(tag);
    if (child == nullptr) {
        log("tess: removeChildByTag(tag = %d): child not found!", tag);
    } else {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    TESS_CHECK(!name.empty(), "Invalid name");
    Node* child = getChildByName(name);
    if (child != nullptr) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) { detachAllChildrenFrom(_children, cleanup); }

void Node::detachAllChildrenFrom(Vector<Node*>& list, bool doCleanup) {
    // A snapshot: the callbacks below may change the list.
    const Vector<Node*> children(list);
    for (Node* child : children) {
        // A child is running only while its parent is, so the exit calls are left out for a node
        // that isn't on stage. They come before the parent pointer is cleared, so exit code can
        // still reach the parent.
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        child->removeFromPhysicsWorld();
        if (doCleanup) {
            child->cleanup();
        }
        child->setParent(nullptr);
    }
    list.clear();
}

void Node::detachChild(Node* child, ssize_t childIndex, bool doCleanup) {
    detachChildFrom(_children, child, childIndex, doCleanup);
}

void Node::detachChildFrom(Vector<Node*>& list, Node* child, ssize_t childIndex, bool doCleanup) {
    // Kept alive here: an exit callback may remove the child itself.
    child->retain();
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // If an exit callback has already removed the child, that nested call did the rest of the work
    // and nothing is repeated here.
    if (child->_parent == this) {
        FrameDirty::mark();
        child->removeFromPhysicsWorld();
        if (doCleanup) {
            child->cleanup();
        }
        child->setParent(nullptr);
        // The callbacks above may have moved the child in the list.
        if (childIndex >= list.size() || list.at(childIndex) != child) {
            // For a list A, B, C with C at index 2, an exit callback that removes A leaves C at
            // index 1, so the old index would erase the wrong entry or run past the end.
            childIndex = list.getIndex(child);
        }
        if (childIndex != -1) {
            list.erase(childIndex);
        }
    }
    child->release();
}

// Doesn't move anything yet: it stores the z, gives a new arrival number and asks for a sort at
// the next visit. Calling it with an unchanged z still moves the child behind its equals.
void Node::reorderChild(Node* child, int zOrder) {
    TESS_CHECK(child != nullptr, "Child must be non-nil");
    FrameDirty::mark();
    _reorderChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_localZOrder = zOrder;
}

void Node::sortAllChildren() {
    // Visits call this each time, so the flag keeps an unchanged list from being sorted again.
    if (_reorderChildDirty) {
        std::sort(_children.begin(), _children.end(), nodeComparisonLess);
        _reorderChildDirty = false;
    }
}

void Node::setName(const std::string& name) {
    // Name and hash must change together, because getChildByName compares the hash first and would
    // no longer find the node.
    _name = name;
    _hashOfName = std::hash<std::string>{}(name);
}

void Node::setUserObject(Ref* userObject) { _userObject = userObject; }

// ---- program state ----

GLProgram* Node::getGLProgram() const { return _glProgramState ? _glProgramState->getGLProgram() : nullptr; }

void Node::setGLProgramState(GLProgramState* glProgramState) {
    if (glProgramState == _glProgramState) {
        return;
    }
    _glProgramState = glProgramState;
    FrameDirty::mark();
    if (_glProgramState) {
        _glProgramState->setNodeBinding(this);
    }
}

void Node::setGLProgram(GLProgram* glProgram) {
    // Compares the programs, not the states, so a node that already has a state for this program
    // keeps it.
    if (_glProgramState != nullptr && _glProgramState->getGLProgram() == glProgram) {
        return;
    }
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(glProgram);
    FrameDirty::mark();
    if (_glProgramState) {
        _glProgramState->setNodeBinding(this);
    }
}

// ---- lifecycle ----

void Node::onEnter() {
    // The children enter before _running becomes true, so a child added by an enter callback isn't
    // entered by finishAddingChild but by enterChildrenOf. resume() comes after them and also
    // starts actions and timers that were added paused during these callbacks.
    FrameDirty::mark();
    if (sentToJavascript(this, _scriptType, kNodeOnEnter)) {
        return;
    }
    if (_onEnterCallback) {
        _onEnterCallback();
    }
    if (_componentContainer && !_componentContainer->isEmpty()) {
        _componentContainer->onEnter();
    }
    _isTransitionFinished = false;
    markAppeared();
    enterChildrenOf(_children);
    this->resume();
    _running = true;
    sendToLua(this, _scriptType, kNodeOnEnter);
}

void Node::onEnterTransitionDidFinish() {
    if (sentToJavascript(this, _scriptType, kNodeOnEnterTransitionDidFinish)) {
        return;
    }
    if (_onEnterTransitionDidFinishCallback) {
        _onEnterTransitionDidFinishCallback();
    }
    // Set before the walk over the children, so one added during that walk is told by
    // finishAddingChild. One added by the callback above is found in the list instead, so each is
    // told once.
    _isTransitionFinished = true;
    forEachChildOf(_children, true, &Node::onEnterTransitionDidFinish);
    sendToLua(this, _scriptType, kNodeOnEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart() {
    if (sentToJavascript(this, _scriptType, kNodeOnExitTransitionDidStart)) {
        return;
    }
    if (_onExitTransitionDidStartCallback) {
        _onExitTransitionDidStartCallback();
    }
    forEachChildOf(_children, true, &Node::onExitTransitionDidStart);
    sendToLua(this, _scriptType, kNodeOnExitTransitionDidStart);
}

void Node::onExit() {
    FrameDirty::mark();
    if (sentToJavascript(this, _scriptType, kNodeOnExit)) {
        return;
    }
    if (_onExitCallback) {
        _onExitCallback();
    }
    if (_componentContainer && !_componentContainer->isEmpty()) {
        _componentContainer->onExit();
    }
    this->pause();
    // Cleared before the children are told, so that a child removed by one of their callbacks
    // isn't sent onExit a second time by detachChildFrom.
    _running = false;
    // Children detached meanwhile left without a notification (this node
    // no longer runs), so they are told as well.
    forEachChildOf(_children, false, &Node::onExit);
    sendToLua(this, _scriptType, kNodeOnExit);
}

void Node::cleanup() {
    if (sentToJavascript(this, _scriptType, kNodeOnCleanup)) {
        return;
    }
    sendToLua(this, _scriptType, kNodeOnCleanup);
    // Unlike onExit, which only pauses, this removes actions and timers for good, here and in
    // every child.
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildOf(_children, true, &Node::cleanup);
}

// Walks a copy, so a step may add or remove children. With skipDetached, children that no longer
// belong to this node are passed over. Virtual methods still reach their overrides through the
// member pointer.
void Node::forEachChildOf(const Vector<Node*>& list, bool skipDetached, void (Node::*step)()) {
    if (list.empty()) {
        return;
    }
    const Vector<Node*> snapshot(list);
    for (Node* child : snapshot) {
        if (!skipDetached || child->_parent == this) {
            (child->*step)();
        }
    }
}

void Node::enterChildrenOf(const Vector<Node*>& list) {
    if (list.empty()) {
        return;
    }
    const Vector<Node*> snapshot(list);
    for (Node* child : snapshot) {
        if (child->_parent == this) {
            child->onEnter();
        }
    }
    // Children added meanwhile joined a node that was not running yet.
    if (list.size() == snapshot.size() && std::equal(list.begin(), list.end(), snapshot.begin())) {
        return;
    }
    // The list changed during the first pass. For A and B, where A's onEnter adds C, the first
    // pass enters A and B and this one enters C; those in the first copy aren't entered twice.
    const Vector<Node*> now(list);
    for (Node* child : now) {
        if (!snapshot.contains(child) && child->_parent == this) {
            child->onEnter();
        }
    }
}

// The search starts at the parent, so a node without one gets null from this method even if it is
// a Scene itself. A root of another type also gives null.
Scene* Node::getScene() const {
    if (_parent == nullptr) {
        return nullptr;
    }
    Node* root = _parent;
    while (root->getParent() != nullptr) {
        root = root->getParent();
    }
    return dynamic_cast<Scene*>(root);
}

// ---- visit and draw ----

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

// Uses the model-view matrix from the last visit, which isn't refreshed here.
void Node::draw() { draw(_director->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY); }

void Node::visit() {
    // Starting with the dirty flag recomputes the model-view matrices of the visible tree below,
    // since each node passes its flags on.
    visit(_director->getRenderer(), _director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW),
          FLAGS_TRANSFORM_DIRTY);
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // Done before the flags are collected, because taking over the body's pose goes through the
    // setters and may raise _transformUpdated, which is read further down.
    if (_physicsBody && _updateTransformFromPhysics) {
        updateTransformFromPhysics(parentTransform, parentFlags);
    }
    if (_usingNormalizedPosition) {
        if (_parent == nullptr) {
            assertFailed("setNormalizedPosition() doesn't work with orphan nodes");
        } else if ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty) {
            const Size& size = _parent->getContentSize();
            // With a parent of 200 x 100 and a fraction of (0.5, 0.25) the position becomes (100,
            // 25). It is written directly, because setPosition would switch normalized positioning
            // off.
            _position.x = _normalizedPosition.x * size.width;
            _position.y = _normalizedPosition.y * size.height;
            markTransformDirty();
            _normalizedPositionDirty = false;
        }
    }

    // The parent's flags are kept and the node's own added, so a change high in the tree reaches
    // every visible node below it.
    uint32_t flags = parentFlags;
    flags |= _transformUpdated ? static_cast<uint32_t>(FLAGS_TRANSFORM_DIRTY) : 0u;
    flags |= _contentSizeDirty ? static_cast<uint32_t>(FLAGS_CONTENT_SIZE_DIRTY) : 0u;
    // With no change the model-view matrix of the previous visit is used again, which saves a
    // product per node.
    if (flags & FLAGS_DIRTY_MASK) {
        _modelViewTransform = transform(parentTransform);
    }
    // While the physics pass runs on the node, its flags stay for the visit.
    if (_updateTransformFromPhysics) {
        _transformUpdated = false;
        _contentSizeDirty = false;
    }
    return flags;
}

bool Node::isVisitableByVisitingCamera() const {
    const Camera* camera = Camera::getVisitingCamera();
    // Without a visiting camera nothing is filtered. Otherwise one common bit is enough: a mask of
    // 3 is drawn by cameras with flag 1 or 2, but not by one with flag 4.
    return camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Hides the whole subtree. The node's own dirty flags aren't cleared, so they still count when
    // it is visited again.
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    // The camera test decides only about this node's own draw; its children are visited in any
    // case and tested by their own masks.
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        // Must come before the two passes, which rely on ascending z. The index from the first
        // pass is where the second goes on, so this node draws between the two groups.
        sortAllChildren();
        const ssize_t i = visitChildrenBelowZero(_children, renderer, _modelViewTransform, flags);
        if (visibleByCamera) {
            this->draw(renderer, _modelViewTransform, flags);
        }
        visitChildrenFrom(_children, i, renderer, _modelViewTransform, flags);
    } else if (visibleByCamera) {
        this->draw(renderer, _modelViewTransform, flags);
    }

    // Balances the push above; without it the siblings visited next would find this node's matrix
    // on the stack.
    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    FrameDirty::mark();
    _cameraMask = mask;
    if (applyChildren) {
        // Reaches the children present now; one added later keeps its own mask.
        for (Node* child : _children) {
            child->setCameraMask(mask, applyChildren);
        }
    }
}

// ---- services ----

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher) {
        return;
    }
    if (_eventDispatcher) {
        // Listeners stay behind with the former dispatcher, so they are removed and not carried
        // over. The node's listeners must be registered again with the new one.
        _eventDispatcher->removeEventListenersForTarget(this);
    }
    _eventDispatcher = dispatcher;
}

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager == _actionManager) {
        return;
    }
    // Must run before the exchange, since it goes through _actionManager; afterwards the former
    // manager would keep running actions on this node. setScheduler has the same order for timers.
    stopAllActions();
    _actionManager = actionManager;
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler) {
        return;
    }
    unscheduleAllCallbacks();
    _scheduler = scheduler;
}

Action* Node::runAction(Action* action) {
    TESS_CHECK(action != nullptr, "Argument must be non-nil", nullptr);
    if (_actionManager) {
        // The last argument adds the action paused while the node isn't running; the resume() in
        // onEnter then starts it. The same holds for the timers below.
        _actionManager->addAction(action, this, !_running);
    }
    return action;
}

void Node::stopAllActions() {
    if (_actionManager) {
        _actionManager->removeAllActionsFromTarget(this);
    }
}

void Node::stopAction(Action* action) {
    if (_actionManager) {
        // The manager gets the action alone, without this node, whereas the calls by tag and by
        // flags are limited to this node.
        _actionManager->removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    TESS_CHECK(tag != Action::INVALID_TAG, "Invalid tag");
    if (_actionManager) {
        _actionManager->removeActionByTag(tag, this);
    }
}

void Node::stopAllActionsByTag(int tag) {
    TESS_CHECK(tag != Action::INVALID_TAG, "Invalid tag");
    if (_actionManager) {
        _actionManager->removeAllActionsByTag(tag, this);
    }
}

void Node::stopActionsByFlags(unsigned int flags) {
    if (flags > 0 && _actionManager) {
        _actionManager->removeActionsByFlags(flags, this);
    }
}

Action* Node::getActionByTag(int tag) {
    TESS_CHECK(tag != Action::INVALID_TAG, "Invalid tag", nullptr);
    return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr;
}

ssize_t Node::getNumberOfRunningActions() const {
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::schedule(ScheduleSelector selector) { schedule(selector, 0.0f, kRepeatForever, 0.0f); }

void Node::schedule(ScheduleSelector selector, float interval) { schedule(selector, interval, kRepeatForever, 0.0f); }

void Node::schedule(ScheduleSelector selector, float interval, unsigned int repeat, float delay) {
    TESS_CHECK(selector != nullptr, "Argument must be non-nil");
    // Zero is accepted and is what the shorter overloads pass; a negative interval is refused.
    TESS_CHECK(interval >= 0, "Argument must be positive");
    if (_scheduler) {
        _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
    }
}

// A repeat count of 0 means a single call, so the count covers the runs after the first.
void Node::scheduleOnce(ScheduleSelector selector, float delay) { schedule(selector, 0.0f, 0, delay); }

// The key names this callback on this node and is what unschedule and isScheduled need to find it
// again, as a function object can't be compared.
void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    if (_scheduler) {
        _scheduler->schedule(callback, this, 0.0f, !_running, key);
    }
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    if (_scheduler) {
        _scheduler->schedule(callback, this, interval, !_running, key);
    }
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    if (_scheduler) {
        _scheduler->schedule(callback, this, interval, repeat, delay, !_running, key);
    }
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    if (_scheduler) {
        _scheduler->schedule(callback, this, 0.0f, 0, delay, !_running, key);
    }
}

void Node::unschedule(ScheduleSelector selector) {
    if (selector == nullptr || _scheduler == nullptr) {
        return;
    }
    _scheduler->unschedule(selector, this);
}

void Node::unschedule(const std::string& key) {
    if (_scheduler) {
        _scheduler->unschedule(key, this);
    }
}

void Node::unscheduleAllCallbacks() {
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
    }
}

bool Node::isScheduled(ScheduleSelector selector) { return _scheduler && _scheduler->isScheduled(selector, this); }

bool Node::isScheduled(const std::string& key) { return _scheduler && _scheduler->isScheduled(key, this); }

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    if (_scheduler) {
        _scheduler->scheduleUpdate(this, priority, !_running);
    }
}

void Node::scheduleUpdateWithPriorityLua(int handler, int priority) {
    // Comes first, because it gives back the former handler and resets the field to 0; after the
    // assignment it would drop the new handler.
    unscheduleUpdate();
    _updateScriptHandler = handler;
    scheduleUpdateWithPriority(priority);
}

void Node::unscheduleUpdate() {
    if (_scheduler) {
        _scheduler->unscheduleUpdate(this);
    }
    if (_updateScriptHandler != 0) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
            engine->removeScriptHandler(_updateScriptHandler);
        }
        _updateScriptHandler = 0;
    }
}

void Node::update(float delta) {
    if (_updateScriptHandler != 0) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
            SchedulerScriptData data(_updateScriptHandler, delta);
            ScriptEvent event(kScheduleEvent, &data);
            engine->sendEvent(&event);
        }
    }
    // Components get their frame update from here, so a subclass that overrides update must call
    // this version to keep them running.
    if (_componentContainer && !_componentContainer->isEmpty()) {
        _componentContainer->visit(delta);
    }
}

// Covers this node only; onEnter reaches the children because each resumes itself. Missing
// services are skipped, so a node without a scheduler still resumes its actions and listeners.
void Node::resume() {
    if (_scheduler) {
        _scheduler->resumeTarget(this);
    }
    if (_actionManager) {
        _actionManager->resumeTarget(this);
    }
    if (_eventDispatcher) {
        _eventDispatcher->resumeEventListenersForTarget(this);
    }
}

void Node::pause() {
    if (_scheduler) {
        _scheduler->pauseTarget(this);
    }
    if (_actionManager) {
        _actionManager->pauseTarget(this);
    }
    if (_eventDispatcher) {
        _eventDispatcher->pauseEventListenersForTarget(this);
    }
}

void Node::resumeSchedulerAndActions() { resume(); }

void Node::pauseSchedulerAndActions() { pause(); }

// ---- components ----

Component* Node::getComponent(const std::string& name) {
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

bool Node::addComponent(Component* component) {
    // The container is created with the first component, so the other component methods must allow
    // for null.
    if (_componentContainer == nullptr) {
        _componentContainer = new ComponentContainer(this);
    }
    return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name) {
    return _componentContainer ? _componentContainer->remove(name) : false;
}

bool Node::removeComponent(Component* component) {
    return _componentContainer ? _componentContainer->remove(component) : false;
}

void Node::removeAllComponents() {
    if (_componentContainer) {
        _componentContainer->removeAll();
    }
}

// ---- 2-D physics ----

void Node::markPhysicsWorldDirty() {
    // The count includes bodies on descendants, because moving a parent moves them too. Subtrees
    // without bodies cause no work in the physics world.
    if (_physicsWorld && _physicsBodyAssociatedCount > 0) {
        _physicsWorld->setUpdateBodyTransform(true);
    }
}

void Node::warnPhysicsBody(const char* message) const {
    if (_physicsBody) {
        log("%s", message);
    }
}

// Adds the count to this node and every ancestor: a subtree with 2 bodies raises the number by 2
// at each level up to the root.
void Node::addPhysicsBodyCount(int count) {
    for (Node* node = this; count != 0 && node != nullptr; node = node->_parent) {
        node->_physicsBodyAssociatedCount += count;
    }
}

void Node::setPhysicsBody(PhysicsBody* body) {
    if (body == _physicsBody) {
        return;
    }
    if (_physicsBody) {
        PhysicsBody* old = _physicsBody;
        // The body leaves its world and loses its back pointer before the reference is released,
        // since the release may destroy it.
        old->removeFromWorld();
        old->setNode(nullptr);
        _physicsBody = nullptr;
        old->release();
        addPhysicsBodyCount(-1);
    }
    if (body == nullptr) {
        return;
    }
    // A body serves one node at a time, so a former owner gives it up first and its counts are
    // corrected.
    if (Node* owner = body->getNode()) {
        owner->setPhysicsBody(nullptr);
    }
    body->setNode(this);
    body->retain();
    _physicsBody = body;
    // The scale and rotation at this moment are the body's reference. Attached at a scale of 2 and
    // later scaled to 3, the body gets 3 / 2 = 1.5 when no ancestor is scaled.
    _physicsScaleStartX = _scaleX;
    _physicsScaleStartY = _scaleY;
    _physicsRotationOffset = _rotationZ_X;
    addPhysicsBodyCount(1);
    Node* root = this;
    while (root->_parent != nullptr) {
        root = root->_parent;
    }
    if (auto* scene = dynamic_cast<Scene*>(root); scene && scene->getPhysicsWorld()) {
        // Makes the next pass write this node's pose into the body even if the transform hasn't
        // changed since.
        _physicsTransformDirty = true;
        scene->getPhysicsWorld()->addBody(body);
    }
}

void Node::removeFromPhysicsWorld() {
    // The body leaves the world but stays attached to its node, so it can join again when the
    // subtree is added to a scene.
    if (_physicsBody) {
        _physicsBody->removeFromWorld();
    }
    for (Node* child : _children) {
        child->removeFromPhysicsWorld();
    }
}

void Node::updateTransformFromPhysics(const Mat4& parentTransform, uint32_t parentFlags) {
    const Vec2& position = _physicsBody->getPosition();
    // The setters below mark the world dirty, which would send the simulated pose straight back to
    // the bodies. The former state is restored at the end.
    const bool savedDirty = _physicsWorld ? _physicsWorld->isUpdateBodyTransform() : false;
    // When neither an ancestor nor the body has moved, the matrix inversion is skipped.
    if (parentFlags != 0 || position != _physicsBody->getRecordedPosition()) {
        _physicsBody->setRecordedPosition(position);
        Vec3 local;
        parentTransform.getInversed().transformPoint(Vec3(position.x, position.y, 0.0f), &local);
        // The body sits at the centre of the content, while the position is at the anchor or
        // origin; the offset recorded by updatePhysicsBodyTransform is that difference. A centre
        // at (400, 250) with an offset of (100, 50) gives (300, 200).
        setPosition(local.x - _offsetX, local.y - _offsetY);
    }
    _physicsRotation = _physicsBody->getRotation();
    const float parentRotation = _parent ? _parent->_physicsRotation : 0.0f;
    // Reverses what updatePhysicsBodyTransform did: with an offset of 30 and an unrotated parent,
    // a body at 20 sets the node to 50.
    setRotation(_physicsRotation - parentRotation + _physicsRotationOffset);
    if (_physicsWorld) {
        _physicsWorld->setUpdateBodyTransform(savedDirty);
    }
}

void Node::updatePhysicsBodyTransform(const Mat4& parentTransform, uint32_t parentFlags, float parentScaleX,
                                      float parentScaleY) {
    // Turned off for one call, so that processParentFlags neither overwrites the node with the
    // body's old pose nor clears the dirty flags that the following visit needs.
    _updateTransformFromPhysics = false;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _updateTransformFromPhysics = true;
    const float scaleX = parentScaleX * _scaleX;
    const float scaleY = parentScaleY * _scaleY;
    if (_parent) {
        _physicsRotation = _parent->_physicsRotation + _rotationZ_X;
    }
    if (_physicsBody && ((flags & FLAGS_DIRTY_MASK) || _physicsTransformDirty)) {
        _physicsTransformDirty = false;
        Vec3 centre;
        // The middle of the content in world space, which is where the body is placed.
        _modelViewTransform.transformPoint(Vec3(_contentSize.width * 0.5f, _contentSize.height * 0.5f, 0.0f),
                                           &centre);
        _physicsBody->setPosition(Vec2(centre.x, centre.y));
        Vec3 inParent;
        parentTransform.getInversed().transformPoint(centre, &inParent);
        // Kept in the parent's space, where the position is also measured, so that
        // updateTransformFromPhysics can subtract it.
        _offsetX = inParent.x - _position.x;
        _offsetY = inParent.y - _position.y;
        _physicsBody->setScale(scaleX / _physicsScaleStartX, scaleY / _physicsScaleStartY);
        _physicsBody->setRotation(_physicsRotation - _physicsRotationOffset);
    }
    for (Node* child : _children) {
        // Flags and accumulated scale go down with the matrix, so a body deep in the tree follows
        // when only an ancestor has moved or been scaled.
        child->updatePhysicsBodyTransform(_modelViewTransform, flags, scaleX, scaleY);
    }
}

// ---- colour and opacity ----

void Node::setOpacity(uint8_t opacity) {
    // _realOpacity is what was asked for, _displayedOpacity what results from the parents. The
    // displayed value set here is replaced at once by updateCascadeOpacity.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    FrameDirty::mark();
    // The fraction is cut off: a real opacity of 200 under a parent of 128 gives 100.39, stored as
    // 100. It starts from the real value each time, so repeated updates don't fade the node
    // further.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled) {
    if (_cascadeOpacityEnabled == cascadeOpacityEnabled) {
        return;
    }
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    // The parent's value counts only if the parent cascades; otherwise 255 leaves the node's own
    // opacity unchanged.
    if (_parent != nullptr && _parent->isCascadeOpacityEnabled()) {
        parentOpacity = _parent->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    FrameDirty::mark();
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) {
        // 255 is the neutral factor, so the children go back to their own opacity.
        child->updateDisplayedOpacity(255);
    }
}

void Node::setColor(const Color3B& color) {
    FrameDirty::mark();
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    FrameDirty::mark();
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedColor(_displayedColor);
        }
    }
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled) {
    if (_cascadeColorEnabled == cascadeColorEnabled) {
        return;
    }
    _cascadeColorEnabled = cascadeColorEnabled;
    if (_cascadeColorEnabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

// Works like updateCascadeOpacity, per channel: white is the neutral colour when there is no
// cascading parent.
void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent != nullptr && _parent->isCascadeColorEnabled()) {
        parentColor = _parent->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    for (Node* child : _children) {
        child->updateDisplayedColor(Color3B::WHITE);
    }
}

// ---- deprecated colour node ----

__NodeRGBA::__NodeRGBA() { log("NodeRGBA deprecated."); }

// Needs its own version, because Node::create would build a plain Node.
__NodeRGBA* __NodeRGBA::create() {
    auto* node = new (std::nothrow) __NodeRGBA();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// ---- the virtual accessors ----
// Defined here rather than in the header: a virtual defined in the class is
// compiled again into every file that defines a node subclass (its vtable
// needs the body), about 170 files of the program.

int Node::getLocalZOrder() const { return _localZOrder; }
float Node::getGlobalZOrder() const { return _globalZOrder; }
float Node::getScaleX() const { return _scaleX; }
float Node::getScaleY() const { return _scaleY; }
float Node::getScaleZ() const { return _scaleZ; }
const Vec2& Node::getPosition() const { return _position; }
const Vec2& Node::getNormalizedPosition() const { return _normalizedPosition; }
float Node::getPositionX() const { return _position.x; }
float Node::getPositionY() const { return _position.y; }
float Node::getPositionZ() const { return _positionZ; }
float Node::getSkewX() const { return _skewX; }
float Node::getSkewY() const { return _skewY; }
const Vec2& Node::getAnchorPoint() const { return _anchorPoint; }
const Vec2& Node::getAnchorPointInPoints() const { return _anchorPointInPoints; }
const Size& Node::getContentSize() const { return _contentSize; }
bool Node::isVisible() const { return _visible; }
Quaternion Node::getRotationQuat() const { return _rotationQuat; }
float Node::getRotationSkewX() const { return _rotationZ_X; }
float Node::getRotationSkewY() const { return _rotationZ_Y; }
bool Node::isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
// This is the live list, not a copy. Changing it directly bypasses parent pointers, exit calls and
// the sort flag, so use addChild and removeChild.
Vector<Node*>& Node::getChildren() { return _children; }
const Vector<Node*>& Node::getChildren() const { return _children; }
Node* Node::getParent() { return _parent; }
const Node* Node::getParent() const { return _parent; }
int Node::getTag() const { return _tag; }
void Node::setTag(int tag) { _tag = tag; }
std::string Node::getName() const { return _name; }
void* Node::getUserData() { return _userData; }
const void* Node::getUserData() const { return _userData; }
// A bare pointer that the node neither retains nor frees; its owner must keep it valid for as long
// as it is used.
void Node::setUserData(void* userData) { _userData = userData; }
Ref* Node::getUserObject() { return _userObject.get(); }
const Ref* Node::getUserObject() const { return _userObject.get(); }
bool Node::isRunning() const { return _running; }
EventDispatcher* Node::getEventDispatcher() const { return _eventDispatcher.get(); }
ActionManager* Node::getActionManager() { return _actionManager.get(); }
const ActionManager* Node::getActionManager() const { return _actionManager.get(); }
Scheduler* Node::getScheduler() { return _scheduler.get(); }
const Scheduler* Node::getScheduler() const { return _scheduler.get(); }
// Returns the node's own value; what is seen after the parents' share is getDisplayedOpacity().
// getColor() and getDisplayedColor() differ in the same way.
uint8_t Node::getOpacity() const { return _realOpacity; }
uint8_t Node::getDisplayedOpacity() const { return _displayedOpacity; }
bool Node::isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
const Color3B& Node::getColor() const { return _realColor; }
const Color3B& Node::getDisplayedColor() const { return _displayedColor; }
bool Node::isCascadeColorEnabled() const { return _cascadeColorEnabled; }
void Node::setOpacityModifyRGB(bool /*value*/) {}
bool Node::isOpacityModifyRGB() const { return false; }
// Called after the displayed colour or opacity has been computed, before the children are updated.
// Subclasses that keep colours in their own drawing data can override it.
void Node::updateColor() {}

} // namespace tess
