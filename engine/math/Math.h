// Every math type of the engine: vectors, matrices, quaternions, geometry,
// affine transforms, planes, boxes and frusta.
#pragma once

#include "engine/math/AABB.h"
#include "engine/math/AffineTransform.h"
#include "engine/math/Frustum.h"
#include "engine/math/Geometry.h"
#include "engine/math/Mat4.h"
#include "engine/math/MathBase.h"
#include "engine/math/Plane.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"
