/*
 * Turns the opaque part of an RGBA image into a textured triangle mesh. generateTriangles runs the
 * stages in order: trace walks the pixel border, reduce drops minor points, expand grows and clips
 * the outline, triangulate builds the mesh, and calculateUV adds texture coordinates. Tracing
 * works in image pixels with y pointing down, while everything after it uses content-scaled units
 * relative to the rectangle with y pointing up. A stage that fails logs and returns either an
 * empty result, which later stages pass on, or the points it was given. PolygonInfo carries the
 * mesh and either owns its arrays or borrows them from a quad.
 */
#include "engine/2d/AutoPolygon.h"

#include "engine/2d/PolygonTriangulation.h"
#include "engine/base/Log.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"

#include <clipper.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace tess {
namespace {

// The two triangles of a quad: top-left, bottom-left, top-right and
// bottom-right, top-right, bottom-left.
const unsigned short kQuadIndices[] = {0, 1, 2, 3, 2, 1};

void logAssert(const char* message) { assertFailed(message); }

// The first top-level node of the tree that is not a hole, or null.
const ClipperLib::PolyNode* firstOutline(const ClipperLib::PolyTree& tree) {
    // Further outlines are ignored, so a shape that falls into several separate pieces keeps only
    // one of them.
    for (const ClipperLib::PolyNode* node : tree.Childs) {
        if (!node->IsHole()) return node;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- PolygonInfo

PolygonInfo::PolygonInfo() : rect(Rect::ZERO) {}

PolygonInfo::PolygonInfo(const PolygonInfo& other) : rect(Rect::ZERO) { copyFrom(other); }

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other) {
    // Without this test, self-assignment would free the arrays it is about to copy.
    if (this != &other) {
        releaseVertsAndIndices();
        copyFrom(other);
    }
    return *this;
}

PolygonInfo::~PolygonInfo() { releaseVertsAndIndices(); }

// Makes a deep copy that owns its arrays, even when the source only borrows a quad. It overwrites
// the pointers without freeing them, so whatever this object owned must be released beforehand.
void PolygonInfo::copyFrom(const PolygonInfo& other) {
    filename = other.filename;
    rect = other.rect;
    const ssize_t vertCount = std::max<ssize_t>(other.triangles.vertCount, 0);
    const ssize_t indexCount = std::max<ssize_t>(other.triangles.indexCount, 0);
    // A count of 0 still allocates; a zero-length new[] gives a pointer that delete[] accepts.
    triangles.verts = new V3F_C4B_T2F[size_t(vertCount)];
    triangles.indices = new unsigned short[size_t(indexCount)];
    if (vertCount > 0 && other.triangles.verts != nullptr) {
        std::memcpy(triangles.verts, other.triangles.verts, size_t(vertCount) * sizeof(V3F_C4B_T2F));
    }
    if (indexCount > 0 && other.triangles.indices != nullptr) {
        std::memcpy(triangles.indices, other.triangles.indices,
                    size_t(indexCount) * sizeof(unsigned short));
    }
    triangles.vertCount = other.triangles.vertCount;
    triangles.indexCount = other.triangles.indexCount;
    ownsVertsAndIndices = true;
}

// Borrows the quad instead of copying it, so the quad must outlive this object or the next change
// of its mesh. Cleared ownership also keeps the constant index table from being deleted, and the
// const_cast is there only to fit the pointer type.
void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad) {
    releaseVertsAndIndices();
    ownsVertsAndIndices = false;
    triangles.indices = const_cast<unsigned short*>(kQuadIndices);
    triangles.vertCount = 4;
    triangles.indexCount = 6;
    // Reads the quad's four consecutive vertices as a plain array, in the order that kQuadIndices
    // expects.
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quad);
}

// Borrowed arrays are left alone. The counts keep their old values, so a caller that goes on using
// the object must set them again, as setQuad and copyFrom do.
void PolygonInfo::releaseVertsAndIndices() {
    if (!ownsVertsAndIndices) return;
    if (triangles.verts != nullptr) {
        delete[] triangles.verts;
        triangles.verts = nullptr;
    }
    if (triangles.indices != nullptr) {
        delete[] triangles.indices;
        triangles.indices = nullptr;
    }
}

unsigned int PolygonInfo::getVertCount() const { return static_cast<unsigned int>(triangles.vertCount); }

unsigned int PolygonInfo::getTriaglesCount() const {
    return static_cast<unsigned int>(triangles.indexCount) / 3;
}

float PolygonInfo::getArea() const {
    float area = 0.0f;
    const V3F_C4B_T2F* verts = triangles.verts;
    const unsigned short* indices = triangles.indices;
    // The bound skips an incomplete triple at the end and makes an empty mesh give 0.
    for (int32_t i = 0; i + 2 < triangles.indexCount; i += 3) {
        const Vec3& a = verts[indices[i]].vertices;
        const Vec3& b = verts[indices[i + 1]].vertices;
        const Vec3& c = verts[indices[i + 2]].vertices;
        // Each term is signed by winding: (0,0), (4,0), (0,3) gives 12 / 2 = 6, and the same
        // corners in reverse order give -6. Triangles of mixed winding would therefore cancel out.
        area += (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y)) / 2;
    }
    return area;
}

// ---------------------------------------------------------------- AutoPolygon

AutoPolygon::AutoPolygon(const std::string& filename) : _filename(filename) {
    _image = new Image();
    (void)_image->initWithImageFile(filename);
    // The load result is judged here, by format and data. After this return the size and data
    // members are not filled in, which is why later methods test for null data or a zero size.
    if (_image->getRenderFormat() != Texture2D::PixelFormat::RGBA8888 || _image->getData() == nullptr) {
        logAssert("unsupported format, currently only supports rgba8888");
        return;
    }
    // Points into the image's own buffer, so it is valid only until the destructor releases
    // _image.
    _data = _image->getData();
    _width = static_cast<unsigned int>(_image->getWidth());
    _height = static_cast<unsigned int>(_image->getHeight());
    _scaleFactor = Texture2D::getContentScaleFactor();
}

AutoPolygon::~AutoPolygon() {
    if (_image != nullptr) {
        _image->release();
        _image = nullptr;
    }
}

PolygonInfo AutoPolygon::generatePolygon(const std::string& filename, const Rect& rect,
                                         float epsilon, float threshold) {
    AutoPolygon polygon(filename);
    return polygon.generateTriangles(rect, epsilon, threshold);
}

// The same epsilon is the tolerance of reduce and the distance of expand. Simplifying may cut up
// to epsilon into the shape, and growing by that much makes up for it.
PolygonInfo AutoPolygon::generateTriangles(const Rect& rect, float epsilon, float threshold) {
    const Rect realRect = getRealRect(rect);
    std::vector<Vec2> points = trace(realRect, threshold);
    points = reduce(points, realRect, epsilon);
    points = expand(points, realRect, epsilon);
    TrianglesCommand::Triangles triangles = triangulate(points);
    calculateUV(realRect, triangles.verts, triangles.vertCount);

    PolygonInfo info;
    info.triangles = triangles;
    info.filename = _filename;
    info.rect = realRect;
    return info;
}

Rect AutoPolygon::getRealRect(const Rect& rect) {
    // A zero rectangle stands for the whole image, whose size is already in pixels and needs no
    // scaling.
    if (rect.equals(Rect::ZERO)) {
        if (_width == 0 || _height == 0) {
            logAssert("Please specify a width and height for this instance before using its functions");
            return Rect::ZERO;
        }
        return Rect(0, 0, float(_width), float(_height));
    }
    // Callers give content-scaled units and the tracing needs pixels: at a scale of 2, (10, 20,
    // 30, 40) becomes (20, 40, 60, 80).
    const float s = Texture2D::getContentScaleFactor();
    return Rect(rect.origin.x * s, rect.origin.y * s, rect.size.width * s, rect.size.height * s);
}

unsigned char AutoPolygon::getAlphaByIndex(unsigned int i) {
    // The 64-bit product keeps the bound right for images whose pixel count exceeds 32 bits.
    if (_data == nullptr || uint64_t(i) >= uint64_t(_width) * _height) return 0;
    // Each pixel takes four bytes with alpha last, so pixel 2 has its alpha at byte 11.
    return *(_data + uint64_t(i) * 4 + 3);
}

unsigned char AutoPolygon::getAlphaByPos(const Vec2& pos) {
    // A rectangle may reach beyond the image; what lies outside is transparent.
    if (_data == nullptr || !(pos.x >= 0.0f && pos.y >= 0.0f) || pos.x >= float(_width) ||
        pos.y >= float(_height)) {
        // Because the lower bounds are written as a negated test, a NaN coordinate ends up here
        // too.
        return 0;
    }
    // Fractions are cut off to reach the pixel: (3, 2) in an image 10 wide gives (2 * 10 + 3) * 4
    // = 92, with the alpha at byte 95.
    const unsigned int offset = (unsigned int)((int)pos.y * (int)_width + (int)pos.x) * 4;
    return *(_data + offset + 3);
}

bool AutoPolygon::isOpaque(float x, float y, float threshold) {
    // The comparison is strict: a threshold of 0 accepts an alpha of 1, and a threshold of 255
    // accepts nothing.
    return float(getAlphaByPos(Vec2(x, y))) > threshold;
}

// Scans row by row from the top, left to right, so no pixel before the hit in that order is
// opaque. On false, *hit is left unchanged.
bool AutoPolygon::scanFirstOpaque(const Rect& rect, float threshold, Vec2* hit) {
    for (float y = rect.origin.y; y < rect.origin.y + rect.size.height; y += 1.0f) {
        for (float x = rect.origin.x; x < rect.origin.x + rect.size.width; x += 1.0f) {
            if (isOpaque(x, y, threshold)) {
                *hit = Vec2(x, y);
                return true;
            }
        }
    }
    return false;
}

Vec2 AutoPolygon::findFirstNoneTransparentPixel(const Rect& rect, float threshold) {
    Vec2 hit;
    if (!scanFirstOpaque(rect, threshold, &hit)) {
        logAssert("image is all transparent!");
        // A negative x marks failure, and trace tests for it.
        return Vec2(-1.0f, -1.0f);
    }
    // The lattice point whose top-right pixel is the hit.
    return Vec2(hit.x, hit.y + 1.0f);
}

unsigned int AutoPolygon::getSquareValue(unsigned int x, unsigned int y, const Rect& rect,
                                         float threshold) {
    // The last column and row of the rectangle always count as transparent.
    const Rect fixedRect(rect.origin, rect.size - Size(2, 2));
    // x - 1 and y - 1 wrap at 0, far outside any rectangle.
    const Vec2 corners[4] = {Vec2{float(x - 1), float(y - 1)}, Vec2{float(x), float(y - 1)},
                             Vec2{float(x - 1), float(y)}, Vec2{float(x), float(y)}};
    // Bits 1, 2, 4 and 8 stand for the top-left, top-right, bottom-left and bottom-right pixel
    // around the lattice point. With both right-hand pixels opaque the value is 2 + 8 = 10.
    unsigned int value = 0;
    for (unsigned int i = 0; i < 4; ++i) {
        const Vec2& pixel = corners[i];
        if (fixedRect.containsPoint(pixel) && isOpaque(pixel.x, pixel.y, threshold)) value += 1u << i;
    }
    // With no opaque pixel or four of them, no border passes through this point, so the walk has
    // no direction to take.
    if (value == 0 || value == 15) logAssert("square value should not be 0, or 15");
    return value;
}

// Moves the origin to the rectangle's bottom-left corner and flips y. For a rectangle at (10, 20)
// sized 100 by 50 and a scale of 1, the point (15, 30) becomes (5, 40). calculateUV inverts this,
// so the two must change together.
Vec2 AutoPolygon::toOutlineSpace(unsigned int x, unsigned int y, const Rect& rect) const {
    return Vec2((float(x) - rect.origin.x) / _scaleFactor,
                (rect.size.height - float(y) + rect.origin.y) / _scaleFactor);
}

std::vector<Vec2> AutoPolygon::trace(const Rect& rect, float threshold) {
    Vec2 start = findFirstNoneTransparentPixel(rect, threshold);
    if (start.x < 0.0f) return {};
    // Square values never see the rectangle's last column and row. When the
    // first opaque pixel lies there no outline starts at it: start at the
    // first opaque pixel they do see instead.
    const Rect seen(rect.origin, rect.size - Size(1, 1));
    if (!Rect(rect.origin, rect.size - Size(2, 2)).containsPoint(Vec2(start.x, start.y - 1.0f))) {
        Vec2 hit;
        // The scan's upper bound is exclusive, so a size reduced by 1 covers the pixels that
        // getSquareValue sees: a width of 10 starting at 0 gives columns 0 to 8.
        if (seen.size.width <= 0.0f || seen.size.height <= 0.0f || !scanFirstOpaque(seen, threshold, &hit)) {
            log("AUTOPOLYGON: no outline in %s: its opaque pixels lie only on the last column or row",
                _filename.c_str());
            return {};
        }
        start = Vec2(hit.x, hit.y + 1.0f);
    }
    return marchSquare(rect, start, threshold);
}

// Walks from lattice point to lattice point with opaque pixels always on the left of the direction
// of travel, until it is back at the start. The four surrounding pixels decide each step, and only
// corners are recorded, already in outline space.
std::vector<Vec2> AutoPolygon::marchSquare(const Rect& rect, const Vec2& start, float threshold) {
    const unsigned int startX = static_cast<unsigned int>(start.x);
    const unsigned int startY = static_cast<unsigned int>(start.y);
    unsigned int curX = startX;
    unsigned int curY = startY;
    int stepX = 0, stepY = 0;
    int prevX = 0, prevY = 0;
    unsigned int count = 0;
    const unsigned int totalPixel = _width * _height;
    std::vector<unsigned int> case9s;
    std::vector<unsigned int> case6s;
    std::vector<Vec2> points;

    const unsigned int startValue = getSquareValue(startX, startY, rect, threshold);
    if (startValue == 0 || startValue == 15) {
        // No outline passes through the start point: there is no step to go on with.
        log("this shouldn't happen.");
        return {};
    }

    do {
        const unsigned int value = getSquareValue(curX, curY, rect, threshold);
        switch (value) {
            case 1: case 5: case 13:
                stepX = 0; stepY = -1;
                break;
            case 8: case 10: case 11:
                stepX = 0; stepY = 1;
                break;
            case 4: case 12: case 14:
                stepX = -1; stepY = 0;
                break;
            case 2: case 3: case 7:
                stepX = 1; stepY = 0;
                break;
            // A saddle: only the top-left and bottom-right pixels are opaque, so the outline
            // passes this point twice. The first visit goes up and is remembered; the second goes
            // down and is forgotten again, so each pass follows a different pixel.
            case 9: {
                const unsigned int i = getIndexFromPos(curX, curY);
                auto found = std::find(case9s.begin(), case9s.end(), i);
                if (found == case9s.end()) {
                    stepX = 0; stepY = -1;
                    case9s.push_back(i);
                } else {
                    stepX = 0; stepY = 1;
                    case9s.erase(found);
                }
                break;
            }
            // The mirrored saddle, with top-right and bottom-left opaque: the first visit goes
            // right, the second left.
            case 6: {
                const unsigned int i = getIndexFromPos(curX, curY);
                auto found = std::find(case6s.begin(), case6s.end(), i);
                if (found == case6s.end()) {
                    stepX = 1; stepY = 0;
                    case6s.push_back(i);
                } else {
                    stepX = -1; stepY = 0;
                    case6s.erase(found);
                }
                break;
            }
            default:
                log("this shouldn't happen.");
                break;
        }
        // A step of -1 converts to the largest unsigned value, and the addition wraps around to
        // subtract 1.
        curX += static_cast<unsigned int>(stepX);
        curY += static_cast<unsigned int>(stepY);
        // While the direction holds, the last point is moved along instead of adding a new one.
        // Five steps right and one down leave two points, not six.
        if (stepX == prevX && stepY == prevY && !points.empty()) {
            points.back() = toOutlineSpace(curX, curY, rect);
        } else {
            points.push_back(toOutlineSpace(curX, curY, rect));
        }
        ++count;
        prevX = stepX;
        prevY = stepY;
        // Bounds the walk if it never gets back to its start; the partial outline is thrown away.
        if (count > totalPixel) {
            logAssert("oh no, marching square cannot find starting position");
            return {};
        }
    } while (curX != startX || curY != startY);
    // The loop ends on the start position, so the start is the last point in the list and the
    // first point is the end of the first straight run.
    return points;
}

float AutoPolygon::perpendicularDistance(const Vec2& i, const Vec2& start, const Vec2& end) {
    float res;
    // A vertical line has no finite slope and would divide by zero below, so it is measured along
    // x alone.
    if (start.x == end.x) {
        res = std::fabs(i.x - end.x);
    } else if (start.y == end.y) {
        res = std::fabs(i.y - end.y);
    } else {
        const float slope = (end.y - start.y) / (end.x - start.x);
        const float intercept = start.y - (slope * start.x);
        // Distance from a point to the line y = slope * x + intercept. For the line from (0,0) to
        // (4,3) and the point (0,5), it is 5 / 1.25 = 4.
        res = std::fabs(slope * i.x - i.y + intercept) / std::sqrt(powf(slope, 2) + 1);
    }
    return res;
}

// Keeps both ends and looks for the point farthest from the line between them. If that point is
// farther than epsilon, the list is split there and each half is simplified in turn; otherwise
// everything between the ends is dropped.
std::vector<Vec2> AutoPolygon::rdp(std::vector<Vec2> points, float epsilon) {
    if (points.size() < 3) return points;
    size_t index = 0;
    bool haveIndex = false;
    float maxDistance = 0.0f;
    const Vec2& first = points.front();
    const Vec2& last = points.back();
    // Only inner points are candidates, so each half has at least two points and is shorter than
    // the whole, which ends the recursion.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const float distance = perpendicularDistance(points[i], first, last);
        if (distance > maxDistance) {
            maxDistance = distance;
            index = i;
            haveIndex = true;
        }
    }
    if (haveIndex && maxDistance > epsilon) {
        std::vector<Vec2> left =
            rdp(std::vector<Vec2>(points.begin(), points.begin() + std::ptrdiff_t(index) + 1), epsilon);
        std::vector<Vec2> right =
            rdp(std::vector<Vec2>(points.begin() + std::ptrdiff_t(index), points.end()), epsilon);
        // The split point closes the left half and opens the right one, so the second copy is
        // skipped.
        left.insert(left.end(), right.begin() + 1, right.end());
        return left;
    }
    return {first, last};
}

std::vector<Vec2> AutoPolygon::reduce(const std::vector<Vec2>& points, const Rect& rect, float epsilon) {
    const size_t size = points.size();
    if (size < 3) {
        log("AUTOPOLYGON: cannot reduce points for %s that has less than 3 points in input, e: %f",
            _filename.c_str(), epsilon);
        return {};
    }
    // Outlines this short are passed on unsimplified, so the result still has enough points for
    // the later stages.
    if (size < 9) {
        log("AUTOPOLYGON: cannot reduce points for %s e: %f", _filename.c_str(), epsilon);
        return points;
    }
    const float maxEp = std::min(rect.size.width, rect.size.height);
    // Limits the tolerance to half the rectangle's shorter side, converted from pixels: 100 by 40
    // at a scale of 2 allows at most 40 / 2 / 2 = 10. A negative epsilon becomes 0.
    const float ep = std::max(0.0f, std::min(epsilon, maxEp / _scaleFactor / 2));
    std::vector<Vec2> result = rdp(points, ep);

    const Vec2 last = result.back();
    // rdp treats the closed outline as an open path and always keeps both ends, which may lie
    // almost on top of each other. When the last point is higher and nearer than half the
    // tolerance, the two become one: with a tolerance of 2, that means less than 1 apart.
    if (last.y > result.front().y && double(ep) * 0.5 > double(last.getDistance(result.front()))) {
        result.front().y = last.y;
        result.pop_back();
    }
    return result;
}

std::vector<Vec2> AutoPolygon::expand(const std::vector<Vec2>& points, const Rect& rect, float epsilon) {
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot expand points for %s with less than 3 points, e: %f", _filename.c_str(),
            epsilon);
        return {};
    }
    ClipperLib::Path subject;
    subject.reserve(points.size());
    for (const Vec2& point : points) {
        // Clipper works on integers, so coordinates are scaled up to keep part of their fraction;
        // the rest is cut off.
        subject.emplace_back(static_cast<ClipperLib::cInt>(point.x * kClipperScale),
                             static_cast<ClipperLib::cInt>(point.y * kClipperScale));
    }

    // Mitred corners may reach up to 2 times the growth distance, and sharper ones are squared
    // off. The second value concerns round joins, which are not used here.
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(subject, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::PolyTree grown;
    // The distance must carry the same scale as the coordinates.
    offset.Execute(grown, double(epsilon * kClipperScale));
    const ClipperLib::PolyNode* outline = firstOutline(grown);
    if (outline == nullptr) {
        log("AUTOPOLYGON: Clipper failed to expand the points");
        // Falls back to the ungrown outline, which can still be triangulated.
        return points;
    }

    // The grown outline may not leave the traced rectangle.
    const auto width = static_cast<ClipperLib::cInt>(rect.size.width / _scaleFactor * kClipperScale);
    const auto height = static_cast<ClipperLib::cInt>(rect.size.height / _scaleFactor * kClipperScale);
    // Outline space starts at the rectangle's corner, so the clip starts at (0, 0) whatever the
    // rectangle's origin. Without it, the mesh could reach into image areas next to the rectangle.
    const ClipperLib::Path clip = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    ClipperLib::Clipper clipper;
    // Asks for contours that do not touch themselves at a vertex, a simpler input for the
    // triangulation.
    clipper.StrictlySimple(true);
    clipper.AddPath(outline->Contour, ClipperLib::ptSubject, true);
    clipper.AddPath(clip, ClipperLib::ptClip, true);
    ClipperLib::PolyTree clipped;
    clipper.Execute(ClipperLib::ctIntersection, clipped, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    const ClipperLib::PolyNode* inside = firstOutline(clipped);
    if (inside == nullptr) {
        log("AUTOPOLYGON: the expanded outline of %s lies outside its rectangle", _filename.c_str());
        return points;
    }

    std::vector<Vec2> result;
    result.reserve(inside->Contour.size());
    for (const ClipperLib::IntPoint& point : inside->Contour) {
        // Has to undo the kClipperScale factor applied to the subject path: 125 turns back into
        // 12.5.
        result.emplace_back(float(point.X) / 10.0f, float(point.Y) / 10.0f);
    }
    return result;
}

TrianglesCommand::Triangles AutoPolygon::triangulate(const std::vector<Vec2>& points) {
    // Besides rejecting degenerate outlines, this keeps the unsigned subtraction below from
    // wrapping.
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot triangulate %s with less than 3 points", _filename.c_str());
        return TrianglesCommand::Triangles();
    }
    // A simple outline of n points has n - 2 triangles; crossing edges add
    // points and triangles, so both bounds are checked again afterwards.
    if ((points.size() - 2) * 3 > kMaxMeshIndices) {
        log("AUTOPOLYGON: the outline of %s has %zu points, more than a mesh can index", _filename.c_str(),
            points.size());
        return TrianglesCommand::Triangles();
    }
    const std::vector<PolygonTriangle> found = triangulatePolygon(points);
    if (found.size() * 3 > kMaxMeshIndices) {
        log("AUTOPOLYGON: the outline of %s has %zu triangles, more than a mesh can index", _filename.c_str(),
            found.size());
        return TrianglesCommand::Triangles();
    }

    std::vector<V3F_C4B_T2F> verts;
    verts.reserve(points.size());
    std::vector<unsigned short> indices;
    indices.reserve(found.size() * 3);
    for (const PolygonTriangle& triangle : found) {
        for (const Vec2& corner : triangle) {
            const Vec3 position(corner.x, corner.y, 0.0f);
            // Corners at the same position share one vertex: two triangles with a common edge need
            // 4 vertices and 6 indices. The search is linear, so its cost grows with the square of
            // the vertex count.
            auto same = std::find_if(verts.begin(), verts.end(),
                                     [&](const V3F_C4B_T2F& v) { return v.vertices == position; });
            if (same != verts.end()) {
                indices.push_back(static_cast<unsigned short>(same - verts.begin()));
                continue;
            }
            // Checked before adding, because the position is stored as an unsigned short and a
            // larger one would wrap to a wrong vertex.
            if (verts.size() >= kMaxMeshVertices) {
                log("AUTOPOLYGON: the outline of %s needs more vertices than a mesh can index",
                    _filename.c_str());
                return TrianglesCommand::Triangles();
            }
            V3F_C4B_T2F vertex;
            vertex.vertices = position;
            vertex.colors = Color4B::WHITE;
            // Filled in later by calculateUV.
            vertex.texCoords = Tex2F(0, 0);
            indices.push_back(static_cast<unsigned short>(verts.size()));
            verts.push_back(vertex);
        }
    }

    // Both arrays are plain new[] allocations that pass to the caller and must be freed with
    // delete[].
    TrianglesCommand::Triangles triangles;
    // One element per input point, as the mesh's owner frees them.
    triangles.verts = new V3F_C4B_T2F[std::max(points.size(), verts.size())];
    triangles.indices = new unsigned short[indices.size()];
    std::copy(verts.begin(), verts.end(), triangles.verts);
    std::copy(indices.begin(), indices.end(), triangles.indices);
    triangles.vertCount = static_cast<ssize_t>(verts.size());
    triangles.indexCount = static_cast<ssize_t>(indices.size());
    return triangles;
}

void AutoPolygon::calculateUV(const Rect& rect, V3F_C4B_T2F* verts, ssize_t count) {
    // Avoids dividing by zero and leaves the coordinates untouched when no image was loaded.
    if (_width == 0 || _height == 0) {
        logAssert("please specify width and height for this AutoPolygon instance");
        return;
    }
    const float texWidth = float(_width);
    const float texHeight = float(_height);
    for (ssize_t i = 0; i < count; ++i) {
        // Goes back from outline space to image pixels and divides by the image size, not the
        // rectangle's. With a rectangle at (10, 20) sized 100 by 50, a scale of 1 and a 200 by 100
        // image, the vertex (5, 40) gets u = 15 / 200 = 0.075 and v = 30 / 100 = 0.3.
        const float u = (verts[i].vertices.x * _scaleFactor + rect.origin.x) / texWidth;
        const float v = (rect.origin.y + rect.size.height - verts[i].vertices.y * _scaleFactor) / texHeight;
        verts[i].texCoords.u = u;
        verts[i].texCoords.v = v;
    }
}

} // namespace tess
