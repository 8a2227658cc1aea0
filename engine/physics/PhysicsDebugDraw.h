// tess::PhysicsDebugDraw: draws a world's shapes and joints as the physics
// library sees them, into a DrawNode that it adds to the world's scene.
//
// Shapes: translucent red fill, opaque red outline; joints: blue lines and
// green points. Contacts are not drawn. Owned by its world; the drawing node
// is the scene's child, taken out of the scene when the drawer goes.
#pragma once

namespace tess {

class DrawNode;
class PhysicsJoint;
class PhysicsShape;
class PhysicsWorld;

class PhysicsDebugDraw {
public:
    static constexpr int CIRCLE_SEG_NUM = 12;

    explicit PhysicsDebugDraw(PhysicsWorld& world);
    virtual bool begin();
    virtual void end() {}
    virtual void drawShape(PhysicsShape& shape);
    virtual void drawJoint(PhysicsJoint& joint);
    virtual void drawContact() {}
    virtual ~PhysicsDebugDraw();

    DrawNode* getDrawNode() const { return _drawNode; }

protected:
    DrawNode* _drawNode = nullptr; // held by the scene
    PhysicsWorld* _world = nullptr;
};

} // namespace tess
