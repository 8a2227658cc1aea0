// tess::Physics3DShape: a reference-counted Bullet collision shape.
//
// Boxes, spheres, cylinders and capsules (Bullet's Y-up forms), convex
// hulls of a point list and static triangle meshes. The shape owns its
// Bullet shape (and a mesh's triangle data) and deletes it on destruction;
// bodies and colliders retain the shapes they use. Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec3.h"

#include <vector>

class btCollisionShape;
class btTriangleMesh;

namespace tess {

class Physics3DShape : public Ref {
public:
    enum class ShapeType {
        UNKNOWN = 0,
        BOX = 1,
        SPHERE = 2,
        CYLINDER = 3,
        CAPSULE = 4,
        CONVEX = 5,
        MESH = 6,
        HEIGHT_FIELD = 7,
    };

    // Full extents along x, y and z.
    [[nodiscard]] static Physics3DShape* createBox(const Vec3& extent);
    [[nodiscard]] static Physics3DShape* createSphere(float radius);
    // Along the y axis; height is the full height.
    [[nodiscard]] static Physics3DShape* createCylinder(float radius, float height);
    // Along the y axis; height is the full height including both caps.
    [[nodiscard]] static Physics3DShape* createCapsule(float radius, float height);
    // The convex hull of the points; null for an empty list.
    [[nodiscard]] static Physics3DShape* createConvexHull(const std::vector<Vec3>& points);
    // A static triangle mesh, three points per triangle; null when the list
    // holds no whole triangle. Meshes cannot be swept.
    [[nodiscard]] static Physics3DShape* createMesh(const std::vector<Vec3>& triangles);

    ~Physics3DShape() override;

    ShapeType getShapeType() const { return _shapeType; }
    btCollisionShape* getbtShape() const { return _btShape; }

protected:
    Physics3DShape() = default;
    void set(ShapeType type, btCollisionShape* btShape, btTriangleMesh* mesh = nullptr) {
        _shapeType = type;
        _btShape = btShape;
        _triangleMesh = mesh;
    }

    ShapeType _shapeType = ShapeType::UNKNOWN;
    btCollisionShape* _btShape = nullptr;
    btTriangleMesh* _triangleMesh = nullptr;
};

} // namespace tess
