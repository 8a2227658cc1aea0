/*
 * Turns an outline into triangles by inserting its points and edges into a constrained
 * triangulation, then keeping the faces that lie inside. The triangulation covers the whole convex
 * hull, so inside and outside are told apart by counting how many constrained edges separate a
 * face from the unbounded outside. Library exceptions end at the public function, which returns an
 * empty list for them.
 */
#include "engine/2d/PolygonTriangulation.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <deque>
#include <exception>

namespace tess {
namespace {

// Level -1 means not reached yet. It does not count as inside, since -1 % 2 is -1 in C++; levels
// 0, 1, 2 give outside, inside, outside.
struct FaceInfo {
    int nestingLevel = -1;
    bool inside() const { return nestingLevel % 2 == 1; }
};

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_2<Kernel>;
using FaceInfoBase = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, FaceInfoBase>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Exact predicates with approximate intersection points: crossing
// constraints are split instead of refused.
using Triangulation =
    CGAL::Constrained_Delaunay_triangulation_2<Kernel, DataStructure, CGAL::Exact_predicates_tag>;

// Flood fill from `start`: faces reached without crossing a constraint get
// `level`; the faces across a constraint are queued for the next level.
void markDomain(Triangulation& cdt, Triangulation::Face_handle start, int level,
                std::deque<Triangulation::Edge>& border) {
    std::deque<Triangulation::Face_handle> queue{start};
    while (!queue.empty()) {
        Triangulation::Face_handle face = queue.front();
        queue.pop_front();
        // A face can be queued by more than one neighbour before its turn comes, so it is checked
        // again here.
        if (face->info().nestingLevel != -1) continue;
        face->info().nestingLevel = level;
        for (int i = 0; i < 3; ++i) {
            Triangulation::Face_handle neighbour = face->neighbor(i);
            if (neighbour->info().nestingLevel != -1) continue;
            // Edge (face, i) is the one opposite corner i, the same edge that neighbor(i) shares.
            if (cdt.is_constrained(Triangulation::Edge(face, i))) {
                border.push_back(Triangulation::Edge(face, i));
            } else {
                queue.push_back(neighbour);
            }
        }
    }
}

// Faces inside the outline have an odd nesting level (even-odd rule).
void markNesting(Triangulation& cdt) {
    std::deque<Triangulation::Edge> border;
    // The infinite face is outside by definition, so it starts at 0. For a square, its four sides
    // are then queued, the first one floods both inner triangles with level 1 across the
    // unconstrained diagonal, and the other three find their far side already labelled.
    markDomain(cdt, cdt.infinite_face(), 0, border);
    while (!border.empty()) {
        Triangulation::Edge edge = border.front();
        border.pop_front();
        Triangulation::Face_handle across = edge.first->neighbor(edge.second);
        if (across->info().nestingLevel == -1) {
            markDomain(cdt, across, edge.first->info().nestingLevel + 1, border);
        }
    }
}

std::vector<PolygonTriangle> triangulateOrThrow(const std::vector<Vec2>& outline) {
    std::vector<PolygonTriangle> result;
    Triangulation cdt;
    std::vector<Triangulation::Vertex_handle> corners;
    corners.reserve(outline.size());
    for (const Vec2& point : outline) {
        // Inserting a point that is already present returns the existing vertex, so repeated
        // points share one handle and the a != b test below drops the zero-length edge.
        corners.push_back(cdt.insert(Kernel::Point_2(point.x, point.y)));
    }
    for (size_t i = 0; i < corners.size(); ++i) {
        Triangulation::Vertex_handle a = corners[i];
        // The modulo closes the outline: with 4 corners, i = 3 joins corner 3 to corner 0.
        Triangulation::Vertex_handle b = corners[(i + 1) % corners.size()];
        if (a != b) cdt.insert_constraint(a, b);
    }
    // Below dimension 2 all points lie on one line or coincide, and there are no faces to label.
    if (cdt.dimension() < 2) return result;

    markNesting(cdt);
    for (auto face = cdt.finite_faces_begin(); face != cdt.finite_faces_end(); ++face) {
        if (!face->info().inside()) continue;
        PolygonTriangle triangle;
        for (int corner = 0; corner < 3; ++corner) {
            // Corners are read from the face and not from the outline, because a crossing adds
            // vertices that the outline does not have.
            const Kernel::Point_2& p = face->vertex(corner)->point();
            triangle[size_t(corner)] = Vec2(float(p.x()), float(p.y()));
        }
        result.push_back(triangle);
    }
    return result;
}

} // namespace

std::vector<PolygonTriangle> triangulatePolygon(const std::vector<Vec2>& outline) {
    if (outline.size() < 3) return {};
    try {
        return triangulateOrThrow(outline);
    } catch (const std::exception&) {
        // The library's own checks refused the outline.
        return {};
    }
}

} // namespace tess
