/*
 * Builds Bullet collision shapes and wraps each in a reference-counted object. Each factory passes
 * a new wrapper and a lambda to autoreleaseIfInitialised; the lambda turns engine sizes into
 * Bullet's measures where they differ and stores the shape through set(), or returns false before
 * allocating anything in Bullet.
 */
#include "engine/physics3d/Physics3DShape.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/physics3d/Physics3DObject.h"

#include <btBulletCollisionCommon.h>

#include <new>

namespace tess {

Physics3DShape* Physics3DShape::createBox(const Vec3& extent) {
    return autoreleaseIfInitialised(new (std::nothrow) Physics3DShape(), [&](Physics3DShape* shape) {
        // Bullet takes half extents: (2, 4, 6) becomes (1, 2, 3).
        shape->set(ShapeType::BOX, new btBoxShape(convertVec3TobtVector3(extent * 0.5f)));
        return true;
    });
}

Physics3DShape* Physics3DShape::createSphere(float radius) {
    return autoreleaseIfInitialised(new (std::nothrow) Physics3DShape(), [&](Physics3DShape* shape) {
        shape->set(ShapeType::SPHERE, new btSphereShape(radius));
        return true;
    });
}

Physics3DShape* Physics3DShape::createCylinder(float radius, float height) {
    return autoreleaseIfInitialised(new (std::nothrow) Physics3DShape(), [&](Physics3DShape* shape) {
        shape->set(ShapeType::CYLINDER, new btCylinderShape(btVector3(radius, height * 0.5f, radius)));
        return true;
    });
}

Physics3DShape* Physics3DShape::createCapsule(float radius, float height) {
    return autoreleaseIfInitialised(new (std::nothrow) Physics3DShape(), [&](Physics3DShape* shape) {
        // Bullet's capsule height runs between the cap centres: radius 1 and height 5 give 3.
        // Height 1.5 would give -0.5, so it becomes 0, which leaves a sphere.
        const float cylinder = height - 2.0f * radius;
        shape->set(ShapeType::CAPSULE, new btCapsuleShape(radius, cylinder > 0 ? cylinder : 0));
        return true;
    });
}

Physics3DShape* Physics3DShape::createConvexHull(const std::vector<Vec3>& points) {
    return autoreleaseIfInitialised(new (std::nothrow) Physics3DShape(), [&](Physics3DShape* shape) {
        if (points.empty()) {
            return false;
        }
        auto* hull = new btConvexHullShape();
        for (const Vec3& point : points) {
            // Passing false postpones the bounds update, which recalcLocalAabb() then does once
            // for all points.
            hull->addPoint(convertVec3TobtVector3(point), false);
        }
        hull->recalcLocalAabb();
        shape->set(ShapeType::CONVEX, hull);
        return true;
    });
}

Physics3DShape* Physics3DShape::createMesh(const std::vector<Vec3>& triangles) {
    return autoreleaseIfInitialised(new (std::nothrow) Physics3DShape(), [&](Physics3DShape* shape) {
        if (triangles.size() < 3) {
            return false;
        }
        auto* mesh = new btTriangleMesh();
        // Leftover points are ignored: 7 points give triangles at 0 and 3, and i = 6 fails because
        // 8 < 7 is false.
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            mesh->addTriangle(convertVec3TobtVector3(triangles[i]), convertVec3TobtVector3(triangles[i + 1]),
                              convertVec3TobtVector3(triangles[i + 2]));
        }
        shape->set(ShapeType::MESH, new btBvhTriangleMeshShape(mesh, true), mesh);
        return true;
    });
}

Physics3DShape::~Physics3DShape() {
    // The mesh shape refers to the triangle data without owning it, so the shape goes first.
    delete _btShape;
    delete _triangleMesh;
}

} // namespace tess
