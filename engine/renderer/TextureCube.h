// A GL cube-map texture made from six image files, one per face, in the
// order +X, -X, +Y, -Y, +Z, -Z: the texture of the sky-box background.
// Faces must decode to RGBA8888 or RGB888 and are uploaded as they are
// (GL_RGBA or GL_RGB, no mipmaps, linear filtering, clamped to the edge);
// GL needs square faces of one size for a complete cube.
//
// The 2-D texture part holds the GL name (deleted with the texture) and
// nothing else: no size or pixel format is recorded. The six paths are kept
// so reloadTexture can build the cube again; a rebuild deletes the GL
// texture it replaces. Main thread only (GL calls).
#pragma once

#include "engine/renderer/Texture2D.h"

#include <string>
#include <vector>

namespace tess {

class TextureCube : public Texture2D {
public:
    // Autoreleased; null when a face does not resolve, decode or has
    // another pixel format.
    static TextureCube* create(const std::string& positive_x, const std::string& negative_x,
                               const std::string& positive_y, const std::string& negative_y,
                               const std::string& positive_z, const std::string& negative_z);

    TextureCube();
    ~TextureCube() override;

    [[nodiscard]] bool init(const std::string& positive_x, const std::string& negative_x,
                            const std::string& positive_y, const std::string& negative_y,
                            const std::string& positive_z, const std::string& negative_z);
    // Filters and wrapping of the built cube; a cube never built is a
    // broken precondition (logged, nothing changed).
    void setTexParameters(const _TexParams& texParams);
    [[nodiscard]] bool reloadTexture();

    const std::vector<std::string>& getImagePaths() const { return _imgPath; }

private:
    std::vector<std::string> _imgPath;
};

} // namespace tess
