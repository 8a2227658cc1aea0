// tess::Node: the element of the scene graph.
//
// Every scene, layer, sprite, label, widget and screen is a node. A node
// places its own space inside its parent's (position, anchor point, content
// size, scale, rotation, skew, an optional extra matrix), owns an ordered
// list of children (by local z-order, then by order of arrival; sorting is
// deferred to the next visit), has one parent (not retained), a tag and a
// name for lookup, per-node timers and actions that it hands to the
// Director's scheduler and action manager with itself as target, a colour
// and opacity that may cascade to its children, and optional components.
//
// Once per frame the running scene visits its tree: a visible node brings
// its model-view matrix up to date, visits its children of negative local
// z-order, draws itself (when the visiting camera's flag is in its camera
// mask) and visits the rest. Drawing only queues render commands.
//
// Ownership: a node retains its children, its scheduler, action manager and
// event dispatcher, its user object and program state; it owns its
// component container. Main thread only; nothing is locked.
//
// Failure: a broken precondition logs "Assert failed: %s" with its message
// and the call returns without effect (null, false or nothing).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Timer.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/math/AffineTransform.h"
#include "engine/math/Geometry.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Turns a member function of a Ref subclass taking the frame time into the
// scheduler's selector type, e.g. TESS_SCHEDULE_SELECTOR(MyNode::tick).
#ifndef TESS_SCHEDULE_SELECTOR
#define TESS_SCHEDULE_SELECTOR(member) static_cast<::tess::ScheduleSelector>(&member)
#endif

namespace tess {

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class PhysicsBody;
class PhysicsWorld;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// The engine's version text.
const char* tessVersion();

// Swaps the bounds when min > max; min when value < min, value when
// value < max, else max.
float clampf(float value, float minInclusive, float maxInclusive);

// Each component of v multiplied by s.
Vec3 operator*(float s, const Vec3& v);

// Whether a screen point, seen through the camera, falls on a rectangle in
// the z = 0 plane of the space that worldToLocal maps into. hit, when not
// null, receives the intersection in that space. False for a null camera,
// a rectangle without area, or a ray parallel to the plane.
bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToLocal,
                         const Rect& rect, Vec3* hit);

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Bits passed from parent to child through visit and draw.
    enum : uint32_t {
        FLAGS_TRANSFORM_DIRTY = 1u << 0,
        FLAGS_CONTENT_SIZE_DIRTY = 1u << 1,
        FLAGS_RENDER_AS_3D = 1u << 3,
        FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
    };

    // Repeat count of timers that never stop by themselves.
    static constexpr unsigned int kRepeatForever = 0xFFFFFFFEu;

    // A new node, initialised and autoreleased; null when init fails.
    static Node* create();

    // The tie-break counter among siblings; starts at 1 and only grows.
    static int s_globalOrderOfArrival;

    // ---- virtual operations, in the engine's slot order ----
    // (All defined in Node.cpp, the one-line accessors too: a virtual
    // defined here would be compiled into every file with a node subclass.)
    ~Node() override;

    // "<Node | Tag = %d" with the tag (no closing bracket).
    virtual std::string getDescription() const;

    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder);
    // Stores the local z-order alone: no reordering, no listener update.
    virtual void _setLocalZOrder(int z);
    virtual int getLocalZOrder() const;
    virtual int getZOrder() const;
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const;

    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const;
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const;
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const;
    virtual void setScale(float scale);
    // Requires scale X == scale Y.
    virtual float getScale() const;
    virtual void setScale(float scaleX, float scaleY);

    virtual void setPosition(const Vec2& position);
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const;
    virtual const Vec2& getNormalizedPosition() const;
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const;
    virtual void setPositionY(float y);
    virtual float getPositionY() const;
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const;
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ);
    virtual float getPositionZ() const;
    virtual float getVertexZ() const;

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const;
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const;

    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const;
    virtual const Vec2& getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const;

    virtual void setVisible(bool visible);
    virtual bool isVisible() const;

    // Appearance, for the double-click rule (engine/base/DoubleClick.h): a
    // node appears when it enters the stage and when it is shown again;
    // a page marks a control that takes a new role in place (a tile whose
    // meaning changed) as appeared too.
    void markAppeared();
    // Whether this node or any ancestor appeared after the given value of
    // the count of appearances.
    bool hasAppearedSince(uint64_t appearance) const;

    virtual void setRotation(float rotation);
    // Requires both Z angles equal.
    virtual float getRotation() const;
    virtual void setRotation3D(const Vec3& rotation);
    // Requires both Z angles equal.
    virtual Vec3 getRotation3D() const;
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const;
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX);
    virtual float getRotationSkewX() const;
    virtual float getRotationX() const;
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY);
    virtual float getRotationSkewY() const;
    virtual float getRotationY() const;

    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const;

    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // First child, in current order, with the tag; tag must not be -1.
    virtual Node* getChildByTag(int tag) const;
    // First direct child with the name; the name must not be empty.
    virtual Node* getChildByName(const std::string& name) const;
    // Walks a '/'-separated path of regular expressions (see Node.cpp);
    // stops as soon as the callback answers true.
    virtual void enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const;
    virtual Vector<Node*>& getChildren();
    virtual const Vector<Node*>& getChildren() const;
    virtual ssize_t getChildrenCount() const;
    virtual void setParent(Node* parent);
    virtual Node* getParent();
    virtual const Node* getParent() const;
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    virtual int getTag() const;
    virtual void setTag(int tag);
    virtual std::string getName() const;
    virtual void setName(const std::string& name);
    virtual void* getUserData();
    virtual const void* getUserData() const;
    virtual void setUserData(void* userData);
    virtual Ref* getUserObject();
    virtual const Ref* getUserObject() const;
    virtual void setUserObject(Ref* userObject);

    virtual void setGLProgram(GLProgram* glprogram);
    virtual void setGLProgramState(GLProgramState* glProgramState);

    virtual bool isRunning() const;
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops the node's actions and timers, then its children's.
    virtual void cleanup();

    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void draw();
    // Whether everything this node draws itself (its children answer for
    // themselves) lies inside its content box, whatever its content: then a
    // change of its transform, colour or visibility shows only inside its
    // box before and after the change (engine/2d/DrawnBox.h). False unless
    // a class knows it.
    virtual bool drawsInsideContentBox() const { return false; }
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();

    // The root of the tree when it is a Scene and this node is not the root.
    virtual Scene* getScene() const;
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const;

    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const;
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager();
    virtual const ActionManager* getActionManager() const;
    virtual Action* runAction(Action* action);
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler();
    virtual const Scheduler* getScheduler() const;
    virtual void resume();
    virtual void pause();
    virtual void update(float delta);
    virtual void updateTransform();

    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const;
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const;
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const;
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const;

    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();

    // Node to body: pushes the transforms of this subtree into the bodies of
    // the nodes that moved (or whose body just joined a world). The world
    // calls it on its scene before stepping.
    virtual void updatePhysicsBodyTransform(const Mat4& parentTransform, uint32_t parentFlags,
                                            float parentScaleX, float parentScaleY);

    virtual uint8_t getOpacity() const;
    virtual uint8_t getDisplayedOpacity() const;
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const;
    virtual const Color3B& getDisplayedColor() const;
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    virtual void setOpacityModifyRGB(bool /*value*/);
    virtual bool isOpacityModifyRGB() const;

    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);

    virtual bool init();

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Called whenever the displayed colour or opacity was recomputed.
    virtual void updateColor();

    // ---- non-virtual operations ----

    // Looks the child up by name and casts it to T without a type check.
    template <typename T>
    T getChildByName(const std::string& name) const {
        return static_cast<T>(getChildByName(name));
    }

    void setOrderOfArrival(int orderOfArrival);
    int getOrderOfArrival() const { return _orderOfArrival; }

    GLProgram* getGLProgram() const;
    GLProgramState* getGLProgramState() const { return _glProgramState.get(); }

    unsigned short getCameraMask() const { return _cameraMask; }
    bool isVisitableByVisitingCamera() const;

    // Lifecycle notifications, each a function without arguments.
    void setEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    const std::function<void()>& getEnterCallback() const { return _onEnterCallback; }
    void setExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    const std::function<void()>& getExitCallback() const { return _onExitCallback; }
    void setEnterTransitionFinishedCallback(const std::function<void()>& callback) {
        _onEnterTransitionDidFinishCallback = callback;
    }
    const std::function<void()>& getEnterTransitionFinishedCallback() const {
        return _onEnterTransitionDidFinishCallback;
    }
    void setExitTransitionStartedCallback(const std::function<void()>& callback) {
        _onExitTransitionDidStartCallback = callback;
    }
    const std::function<void()>& getExitTransitionStartedCallback() const {
        return _onExitTransitionDidStartCallback;
    }

    // The extra matrix applied after the node-to-parent transform; null
    // stops applying it.
    void setAdditionalTransform(const Mat4* additionalTransform);
    void setAdditionalTransform(const AffineTransform& additionalTransform);

    // parentTransform x node-to-parent transform.
    Mat4 transform(const Mat4& parentTransform);
    // Brings the model-view transform up to date and answers the flags for
    // the children; also used by subclasses that visit in their own way.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // Window coordinates: origin at the top left.
    Vec2 convertToWindowSpace(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;

    // Timers on member functions; paused while the node is not running.
    void schedule(ScheduleSelector selector);
    void schedule(ScheduleSelector selector, float interval);
    void schedule(ScheduleSelector selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(ScheduleSelector selector, float delay);
    // Timers on functions identified by a key.
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                  float delay, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(ScheduleSelector selector);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    [[nodiscard]] bool isScheduled(ScheduleSelector selector);
    [[nodiscard]] bool isScheduled(const std::string& key);
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void scheduleUpdateWithPriorityLua(int handler, int priority);
    void unscheduleUpdate();

    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopActionsByFlags(unsigned int flags);
    Action* getActionByTag(int tag);
    ssize_t getNumberOfRunningActions() const;

    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    Component* getComponent(const std::string& name);

    // ---- 2-D physics ----
    // The node's body, or null. setPhysicsBody takes the body from any other
    // node, counts it in this subtree and, under a scene with a physics
    // world, adds it to that world; null detaches the present body.
    PhysicsBody* getPhysicsBody() const { return _physicsBody; }
    void setPhysicsBody(PhysicsBody* body);
    // Takes the bodies of this subtree out of their world; they stay on
    // their nodes.
    void removeFromPhysicsWorld();
    // Body to node: the body's position and rotation, while visited.
    void updateTransformFromPhysics(const Mat4& parentTransform, uint32_t parentFlags);

protected:
    Node();

    // The shared step of both addChild forms that take a tag or a name.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    void insertChild(Node* child, int z);
    void detachChild(Node* child, ssize_t index, bool doCleanup);
    // The steps of adding shared by both child lists, once the child is in
    // the list with its parent set: order of arrival, entering a running
    // parent, the inherited colour and opacity.
    void finishAddingChild(Node* child);
    // Detaching from either child list: notifications when running,
    // cleanup when asked, unlink, erase (the list's reference goes last).
    void detachChildFrom(Vector<Node*>& list, Node* child, ssize_t index, bool doCleanup);
    void detachAllChildrenFrom(Vector<Node*>& list, bool doCleanup);
    bool doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const;
    bool doEnumerateRecursive(const Node* node, const std::string& name,
                              const std::function<bool(Node*)>& callback) const;
    // Lifecycle walks over a child list that callbacks may change: the
    // children present at the start, each once, skipping those that left
    // this node meanwhile when skipDetached is set.
    void forEachChildOf(const Vector<Node*>& list, bool skipDetached, void (Node::*step)());
    // Enters the list's children; children added by a callback meanwhile
    // are entered too, after the others.
    void enterChildrenOf(const Vector<Node*>& list);

    void updateRotationQuat();
    void updateRotation3D();
    // Raises the transform-updated, transform-dirty and inverse-dirty flags.
    void markTransformDirty();

    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    Quaternion _rotationQuat;

    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;

    Vec2 _position;
    float _positionZ = 0.0f;
    Vec2 _normalizedPosition;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;

    float _skewX = 0.0f;
    float _skewY = 0.0f;

    Vec2 _anchorPointInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _contentSizeDirty = true;

    Mat4 _modelViewTransform;
    mutable Mat4 _transform;
    mutable bool _transformDirty = true;
    mutable Mat4 _inverse;
    mutable bool _inverseDirty = true;
    Mat4 _additionalTransform;
    bool _useAdditionalTransform = false;
    bool _transformUpdated = true;

    int _localZOrder = 0;
    float _globalZOrder = 0.0f;

    Vector<Node*> _children;
    Node* _parent = nullptr; // not retained
    Director* _director = nullptr;

    int _tag = INVALID_TAG;
    std::string _name;
    size_t _hashOfName = 0;

    void* _userData = nullptr;
    RefPtr<Ref> _userObject;
    RefPtr<GLProgramState> _glProgramState;

    int _orderOfArrival = 0;

    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    RefPtr<EventDispatcher> _eventDispatcher;

    bool _running = false;
    bool _visible = true;
    uint64_t _appearance = 0; // on the count of appearances
    bool _ignoreAnchorPointForPosition = false;
    bool _reorderChildDirty = false;
    bool _isTransitionFinished = false;

    int _updateScriptHandler = 0;
    int _scriptType = 0;

    ComponentContainer* _componentContainer = nullptr; // owned

    // ---- 2-D physics: the body, its world and the two transform exchanges ----
    void markPhysicsWorldDirty();
    void warnPhysicsBody(const char* message) const;
    void addPhysicsBodyCount(int count);

    PhysicsBody* _physicsBody = nullptr; // retained
    int _physicsBodyAssociatedCount = 0; // bodies in the subtree, this node's included
    PhysicsWorld* _physicsWorld = nullptr; // the scene's world; set by the scene, not retained
    bool _physicsTransformDirty = true;
    bool _updateTransformFromPhysics = true;
    float _physicsScaleStartX = 1.0f;
    float _physicsScaleStartY = 1.0f;
    float _physicsRotation = 0.0f;
    float _physicsRotationOffset = 0.0f;
    float _offsetX = 0.0f;
    float _offsetY = 0.0f;
    friend class Scene;

    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B::WHITE;
    Color3B _realColor = Color3B::WHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;

    unsigned short _cameraMask = 1;

    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

private:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

// Children order: local z-order, then order of arrival.
bool nodeComparisonLess(Node* n1, Node* n2);

// The colour interface of the deprecated colour node.
class __RGBAProtocol {
public:
    virtual ~__RGBAProtocol() = default;
    virtual void setColor(const Color3B& color) = 0;
    virtual const Color3B& getColor() const = 0;
    virtual const Color3B& getDisplayedColor() const = 0;
    virtual uint8_t getDisplayedOpacity() const = 0;
    virtual uint8_t getOpacity() const = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    virtual void setOpacityModifyRGB(bool value) = 0;
    virtual bool isOpacityModifyRGB() const = 0;
    virtual bool isCascadeColorEnabled() const = 0;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled) = 0;
    virtual void updateDisplayedColor(const Color3B& color) = 0;
    virtual bool isCascadeOpacityEnabled() const = 0;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) = 0;
    virtual void updateDisplayedOpacity(uint8_t opacity) = 0;
};

// Deprecated: a node that also answers the colour interface. Logs
// "NodeRGBA deprecated." when constructed.
class __NodeRGBA : public Node, public __RGBAProtocol {
public:
    static __NodeRGBA* create();

    uint8_t getOpacity() const override { return Node::getOpacity(); }
    uint8_t getDisplayedOpacity() const override { return Node::getDisplayedOpacity(); }
    void setOpacity(uint8_t opacity) override { Node::setOpacity(opacity); }
    void updateDisplayedOpacity(uint8_t parentOpacity) override { Node::updateDisplayedOpacity(parentOpacity); }
    bool isCascadeOpacityEnabled() const override { return Node::isCascadeOpacityEnabled(); }
    void setCascadeOpacityEnabled(bool enabled) override { Node::setCascadeOpacityEnabled(enabled); }
    const Color3B& getColor() const override { return Node::getColor(); }
    const Color3B& getDisplayedColor() const override { return Node::getDisplayedColor(); }
    void setColor(const Color3B& color) override { Node::setColor(color); }
    void updateDisplayedColor(const Color3B& parentColor) override { Node::updateDisplayedColor(parentColor); }
    bool isCascadeColorEnabled() const override { return Node::isCascadeColorEnabled(); }
    void setCascadeColorEnabled(bool enabled) override { Node::setCascadeColorEnabled(enabled); }
    void setOpacityModifyRGB(bool value) override { Node::setOpacityModifyRGB(value); }
    bool isOpacityModifyRGB() const override { return Node::isOpacityModifyRGB(); }

protected:
    __NodeRGBA();
    ~__NodeRGBA() override = default;
};

} // namespace tess
