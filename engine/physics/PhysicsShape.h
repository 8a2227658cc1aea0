// tess::PhysicsShape and its seven kinds: the collision geometry a
// PhysicsBody carries.
//
// A shape wraps one or more library shapes (engine/physics/chipmunk) that
// hold the geometry; the engine side keeps area, mass, moment, material,
// scale and the filtering values (bitmasks, group, sensor, tag) that the
// world's contact dispatch reads. Until a body takes it, every library shape
// sits on one shared static body. s_physicsShapeMap finds the engine shape of
// a library shape for the world's callbacks.
//
// Polygons and boxes are wound clockwise here (getters, mirroring, scaling).
// A polygon that is not convex and clockwise, an edge chain of fewer than two
// points and an edge polygon without a point are refused ("Assert failed"):
// create answers null.
//
// Ownership: create answers an autoreleased shape; a body retains its shapes.
// Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "engine/physics/chipmunk/Chipmunk.h"

#include <limits>
#include <unordered_map>
#include <vector>

namespace tess {

class PhysicsBody;
class PhysicsShape;

// The value for "unlimited": masses, moments, densities, forces.
extern const float PHYSICS_INFINITY;

struct PhysicsMaterial {
    float density = 0;
    float restitution = 0;
    float friction = 0;
    PhysicsMaterial() = default;
    PhysicsMaterial(float aDensity, float aRestitution, float aFriction)
        : density(aDensity), restitution(aRestitution), friction(aFriction) {}
};

static const PhysicsMaterial PHYSICSSHAPE_MATERIAL_DEFAULT(0.0f, 0.0f, 0.0f);
static const PhysicsMaterial PHYSICSBODY_MATERIAL_DEFAULT(0.1f, 0.5f, 0.5f);

// Every library shape to the engine shape that owns it.
extern std::unordered_map<chipmunk::Shape*, PhysicsShape*> s_physicsShapeMap;
// The static body unattached library shapes sit on (created on first use).
extern chipmunk::Body* s_sharedBody;

class PhysicsShape : public Ref {
public:
    enum class Type { UNKNOWN, CIRCLE, BOX, POLYGON, EDGESEGMENT, EDGEBOX, EDGEPOLYGON, EDGECHAIN };

    ~PhysicsShape() override = 0;

    virtual float calculateDefaultMoment() { return 0; }
    virtual Vec2 getOffset() { return Vec2::ZERO; }
    virtual Vec2 getCenter() { return getOffset(); }
    virtual float calculateArea() { return 0; }
    // Absolute scale: the geometry is scaled by the ratio to the current one.
    virtual void setScale(float sx, float sy);
    virtual void updateScale();

    PhysicsBody* getBody() const { return _body; }
    Type getType() const { return _type; }
    float getArea() const { return _area; }
    float getMass() const { return _mass; }
    float getMoment() const { return _moment; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    // Negative values are ignored.
    void setMass(float mass);
    void setMoment(float moment);
    void setDensity(float density);
    float getDensity() const { return _material.density; }
    void setRestitution(float restitution);
    float getRestitution() const { return _material.restitution; }
    void setFriction(float friction);
    float getFriction() const { return _material.friction; }
    const PhysicsMaterial& getMaterial() const { return _material; }
    void setMaterial(const PhysicsMaterial& material);
    bool isSensor() const { return _sensor; }
    void setSensor(bool sensor);
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    int getCategoryBitmask() const { return _categoryBitmask; }
    void setCategoryBitmask(int bitmask) { _categoryBitmask = bitmask; }
    int getContactTestBitmask() const { return _contactTestBitmask; }
    void setContactTestBitmask(int bitmask) { _contactTestBitmask = bitmask; }
    int getCollisionBitmask() const { return _collisionBitmask; }
    void setCollisionBitmask(int bitmask) { _collisionBitmask = bitmask; }
    // Only a negative group reaches the library; a positive one is the
    // contact dispatch's (same positive group: always collide).
    void setGroup(int group);
    int getGroup() const { return _group; }

    bool containsPoint(const Vec2& point) const;

    // Points minus their centroid, plus centre.
    static void recenterPoints(Vec2* points, int count, const Vec2& center = Vec2::ZERO);
    static Vec2 getPolyonCenter(const Vec2* points, int count);

    // Moves the library shapes onto the body (the shared body for null),
    // leaving the previous owner first.
    void setBody(PhysicsBody* body);
    const std::vector<chipmunk::Shape*>& getCPShapes() const { return _cpShapes; }

protected:
    PhysicsShape();
    void addShape(chipmunk::Shape* shape);
    // The common end of the solid kinds' init: area, mass, moment, material.
    bool initSolid(chipmunk::Shape* shape, const PhysicsMaterial& material);

    PhysicsBody* _body = nullptr; // not retained
    std::vector<chipmunk::Shape*> _cpShapes;
    Type _type = Type::UNKNOWN;
    float _area = 0;
    float _mass = 0;
    float _moment = 0;
    bool _sensor = false;
    float _scaleX = 1;
    float _scaleY = 1;
    float _newScaleX = 1;
    float _newScaleY = 1;
    PhysicsMaterial _material;
    int _tag = 0;
    int _categoryBitmask = -1;
    int _collisionBitmask = -1;
    int _contactTestBitmask = 0;
    int _group = 0;

    friend class PhysicsBody;
};

class PhysicsShapeCircle : public PhysicsShape {
public:
    static PhysicsShapeCircle* create(float radius, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                      const Vec2& offset = Vec2::ZERO);
    static float calculateArea(float radius);
    static float calculateMoment(float mass, float radius, const Vec2& offset = Vec2::ZERO);

    float calculateDefaultMoment() override;
    Vec2 getOffset() override;
    float calculateArea() override;
    void updateScale() override;
    float getRadius() const;

    // The second phase of create.
    bool init(float radius, const PhysicsMaterial& material, const Vec2& offset);
};

class PhysicsShapePolygon : public PhysicsShape {
public:
    static PhysicsShapePolygon* create(const Vec2* points, int count,
                                       const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                       const Vec2& offset = Vec2::ZERO);
    static float calculateArea(const Vec2* points, int count);
    static float calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset = Vec2::ZERO);

    float calculateDefaultMoment() override;
    Vec2 getCenter() override;
    float calculateArea() override;
    void updateScale() override;
    Vec2 getPoint(int i) const;
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;

    // The second phase of create.
    bool init(const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset);
};

class PhysicsShapeBox : public PhysicsShapePolygon {
public:
    static PhysicsShapeBox* create(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                   const Vec2& offset = Vec2::ZERO);
    Size getSize() const;
    Vec2 getOffset() override { return getCenter(); }

    // The second phase of create.
    bool init(const Size& size, const PhysicsMaterial& material, const Vec2& offset);
};

// The edge kinds: static boundaries of segments, infinite mass, no area.
class PhysicsShapeEdgeSegment : public PhysicsShape {
public:
    static PhysicsShapeEdgeSegment* create(const Vec2& a, const Vec2& b,
                                           const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                           float border = 1);
    Vec2 getPointA() const;
    Vec2 getPointB() const;
    Vec2 getCenter() override;
    void updateScale() override;

    // The second phase of create.
    bool init(const Vec2& a, const Vec2& b, const PhysicsMaterial& material, float border);
};

class PhysicsShapeEdgePolygon : public PhysicsShape {
public:
    static PhysicsShapeEdgePolygon* create(const Vec2* points, int count,
                                           const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                           float border = 1);
    Vec2 getCenter() override;
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;
    void updateScale() override;

    // The second phase of create.
    bool init(const Vec2* points, int count, const PhysicsMaterial& material, float border);
};

class PhysicsShapeEdgeBox : public PhysicsShapeEdgePolygon {
public:
    static PhysicsShapeEdgeBox* create(const Size& size,
                                       const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                       float border = 0, const Vec2& offset = Vec2::ZERO);
    Vec2 getOffset() override { return getCenter(); }

    // The second phase of create.
    bool init(const Size& size, const PhysicsMaterial& material, float border, const Vec2& offset);
};

class PhysicsShapeEdgeChain : public PhysicsShape {
public:
    static PhysicsShapeEdgeChain* create(const Vec2* points, int count,
                                         const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                         float border = 1);
    Vec2 getCenter() override;
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;
    void updateScale() override;

    // The second phase of create.
    bool init(const Vec2* points, int count, const PhysicsMaterial& material, float border);
};

} // namespace tess
