// The triangle mesh a sprite draws (PolygonInfo), and the tracer that makes
// one from an image's opaque outline (AutoPolygon).
//
// PolygonInfo is a value: copies are deep and own their arrays (array new,
// array delete); after setQuad it only borrows the caller's quad and the
// shared quad index list and frees nothing.
//
// AutoPolygon loads an RGBA8888 image, walks the outline of its opaque
// pixels with marching squares, thins it (Ramer-Douglas-Peucker), grows it
// with Clipper, triangulates it (a constrained Delaunay triangulation,
// engine/2d/PolygonTriangulation.h) and gives every vertex its texture
// coordinate. Only the outline through the first opaque pixel is traced.
// An instance lives for one tracing and shares nothing, so separate
// instances may run on separate threads; generatePolygon reads the content
// scale factor (Texture2D::getContentScaleFactor).
//
// Failures come from image data and end in an orderly result, logged: an
// image that is not RGBA8888 (or cannot be loaded) has no pixels; an
// all-transparent area, or an outline with fewer than 3 points, gives a
// PolygonInfo without triangles; an outline too big for the 16-bit vertex
// and index counters is refused the same way. Pixels outside the image
// count as transparent.
#pragma once

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "engine/renderer/TrianglesCommand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess {

class Image;

class PolygonInfo {
public:
    PolygonInfo();
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // Borrows the quad's four corners and the shared index list
    // 0, 1, 2, 3, 2, 1 (two triangles); frees own arrays first.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    // Frees the arrays when this record owns them; the counts stay.
    void releaseVertsAndIndices();

    unsigned int getVertCount() const;
    unsigned int getTriaglesCount() const;
    // The signed sum of the triangles' areas (winding counts).
    float getArea() const;

    Rect rect;
    std::string filename;
    TrianglesCommand::Triangles triangles;
    bool ownsVertsAndIndices = true;

private:
    void copyFrom(const PolygonInfo& other);
};

class AutoPolygon {
public:
    // The counters of a traced mesh are unsigned 16-bit.
    static constexpr size_t kMaxMeshVertices = 0xFFFF;
    static constexpr size_t kMaxMeshIndices = 0xFFFF;
    // Clipper works on integers: outline points are scaled by this.
    static constexpr float kClipperScale = 10.0f;

    explicit AutoPolygon(const std::string& filename);
    ~AutoPolygon();
    AutoPolygon(const AutoPolygon&) = delete;
    AutoPolygon& operator=(const AutoPolygon&) = delete;

    // rect in points (Rect::ZERO: the whole image); epsilon in points;
    // threshold against the raw alpha byte (opaque when strictly above).
    static PolygonInfo generatePolygon(const std::string& filename, const Rect& rect,
                                       float epsilon, float threshold);

    PolygonInfo generateTriangles(const Rect& rect, float epsilon, float threshold);

    // The steps of generateTriangles; rectangles here are in pixels.
    std::vector<Vec2> trace(const Rect& rect, float threshold);
    std::vector<Vec2> reduce(const std::vector<Vec2>& points, const Rect& rect, float epsilon);
    std::vector<Vec2> expand(const std::vector<Vec2>& points, const Rect& rect, float epsilon);
    TrianglesCommand::Triangles triangulate(const std::vector<Vec2>& points);
    void calculateUV(const Rect& rect, V3F_C4B_T2F* verts, ssize_t count);
    // Points to pixels; Rect::ZERO gives the whole image.
    Rect getRealRect(const Rect& rect);

protected:
    Vec2 findFirstNoneTransparentPixel(const Rect& rect, float threshold);
    std::vector<Vec2> marchSquare(const Rect& rect, const Vec2& start, float threshold);
    unsigned int getSquareValue(unsigned int x, unsigned int y, const Rect& rect, float threshold);

    unsigned char getAlphaByIndex(unsigned int i);
    unsigned char getAlphaByPos(const Vec2& pos);
    unsigned int getIndexFromPos(unsigned int x, unsigned int y) { return y * _width + x; }
    Vec2 getPosFromIndex(unsigned int i) { return Vec2(float(i % _width), float(i / _width)); }

    std::vector<Vec2> rdp(std::vector<Vec2> points, float epsilon);
    float perpendicularDistance(const Vec2& i, const Vec2& start, const Vec2& end);

    Image* _image = nullptr; // owned
    unsigned char* _data = nullptr; // borrowed from _image
    std::string _filename;
    unsigned int _width = 0;
    unsigned int _height = 0;
    float _scaleFactor = 1.0f;

private:
    bool isOpaque(float x, float y, float threshold);
    // The first opaque pixel of the rectangle, row by row; false when none.
    bool scanFirstOpaque(const Rect& rect, float threshold, Vec2* hit);
    Vec2 toOutlineSpace(unsigned int x, unsigned int y, const Rect& rect) const;
};

} // namespace tess
