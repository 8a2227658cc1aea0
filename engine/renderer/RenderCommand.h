// The base of every draw command a node hands to the renderer while the
// scene is visited. A command carries what the renderer sorts by (global
// order, 3D flag, transparency, depth in front of the visiting camera) and
// its kind; the kinds draw either by batching with their neighbours (quads,
// triangles) or on their own (custom, batch, group, mesh, primitive).
//
// Commands are plain members of the node that issues them, filled again on
// every visit; the renderer holds their pointers only from addCommand to
// the end of that render. Main thread only.
#pragma once

#include "engine/math/Mat4.h"

#include <cstddef>
#include <cstdint>

namespace tess {

class RenderCommand {
public:
    enum class Type : int32_t {
        UNKNOWN_COMMAND = 0,
        QUAD_COMMAND = 1,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7,
    };

    // The node flag that asks for 3-D rendering; no other flag bit is read.
    static constexpr uint32_t FLAGS_RENDER_AS_3D = 8;

    virtual ~RenderCommand();

    // Sets the global order. With FLAGS_RENDER_AS_3D the command becomes 3D
    // and, when a camera is visiting, takes that camera's depth of the
    // model-view; without the flag it is 2D with depth 0.
    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags);

    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    float getDepth() const { return _depth; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool isTransparent) { _isTransparent = isTransparent; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool value) { _skipBatching = value; }
    // Whether it was added inside a clipped subtree (set by the renderer).
    bool isInsideClip() const { return _insideClip; }
    void setInsideClip(bool value) { _insideClip = value; }

    // Diagnostics: writes "Command Depth: %f\n" with the global order to
    // standard output.
    void printID();

protected:
    RenderCommand();

    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _insideClip = false;
    bool _is3D = false;
    float _depth = 0.0f;
};

// Diagnostics: writes the bytes as 0 and 1 digits, last byte first and bit
// 7 first in each byte, then a line break, to standard output.
void printBits(size_t size, const void* pointer);

} // namespace tess
