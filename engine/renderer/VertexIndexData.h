// Which vertex attribute is read from which vertex buffer with which
// layout, keyed by the attribute's index (its semantic), in ascending
// order; use() enables exactly those attribute arrays through the GL state
// cache and points each at its buffer. The vertex data retains the buffer
// of every stream. Main thread only.
#pragma once

#include "engine/base/Ref.h"

#include <GL/glew.h>

#include <map>

namespace tess {

class VertexBuffer;

struct VertexStreamAttribute {
    VertexStreamAttribute() = default;
    VertexStreamAttribute(int offset, int semantic, int type, int size)
        : _offset(offset), _semantic(semantic), _type(type), _size(size) {}
    VertexStreamAttribute(int offset, int semantic, int type, int size, bool normalize)
        : _normalize(normalize), _offset(offset), _semantic(semantic), _type(type), _size(size) {}

    bool _normalize = false;
    int _offset = 0;   // bytes into one vertex
    int _semantic = 0; // the attribute index
    int _type = 0;     // GL component type
    int _size = 0;     // components
};

class VertexData : public Ref {
public:
    static VertexData* create();

    size_t getVertexStreamCount() const { return _vertexStreams.size(); }
    // False (nothing changes) for a null buffer; replaces an existing
    // stream of the same semantic.
    bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream);
    void removeStream(int semantic);
    // Null when the semantic has no stream; valid until it is replaced.
    const VertexStreamAttribute* getStreamAttribute(int semantic) const;
    VertexStreamAttribute* getStreamAttribute(int semantic);
    VertexBuffer* getStreamBuffer(int semantic) const;

    // Leaves the last stream's buffer bound to GL_ARRAY_BUFFER.
    void use();

protected:
    VertexData();
    ~VertexData() override;

    struct BufferAttribute {
        VertexBuffer* _buffer = nullptr; // retained
        VertexStreamAttribute _stream;
    };
    std::map<int, BufferAttribute> _vertexStreams;
};

} // namespace tess
