// Helpers for the renderer's GL tests: solid textures, quads and triangles
// in clip coordinates (the built-in projection is the identity in tests),
// the built-in textured program's shared state, and pixel checks with a
// little tolerance for colour rounding.
#pragma once

#include "engine/base/Types.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Paths.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace tess::test {

// A 1x1 RGBA texture of one colour (retained once; release it).
inline Texture2D* solidTexture(Color4B color) {
    auto* texture = new Texture2D();
    const unsigned char pixel[4] = {color.r, color.g, color.b, color.a};
    if (!texture->initWithData(pixel, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1))) {
        texture->release();
        return nullptr;
    }
    return texture;
}

// An axis-aligned quad from (x0, y0) to (x1, y1), one colour, texture
// coordinates over the whole texture.
inline V3F_C4B_T2F_Quad makeQuad(float x0, float y0, float x1, float y1, Color4B color, float z = 0.0f) {
    V3F_C4B_T2F_Quad quad{};
    quad.tl = {Vec3(x0, y1, z), color, Tex2F(0, 0)};
    quad.bl = {Vec3(x0, y0, z), color, Tex2F(0, 1)};
    quad.tr = {Vec3(x1, y1, z), color, Tex2F(1, 0)};
    quad.br = {Vec3(x1, y0, z), color, Tex2F(1, 1)};
    return quad;
}

// The shared state of a built-in program, by name.
inline GLProgramState* builtinState(const char* name) {
    return GLProgramState::getOrCreateWithGLProgram(GLProgramCache::getInstance()->getGLProgram(name));
}

inline GLProgramState* spriteState() {
    return builtinState(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
}

inline bool near(const Rgba& pixel, const Rgba& expected, int tolerance = 2) {
    return std::abs(pixel.r - expected.r) <= tolerance && std::abs(pixel.g - expected.g) <= tolerance &&
           std::abs(pixel.b - expected.b) <= tolerance && std::abs(pixel.a - expected.a) <= tolerance;
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

} // namespace tess::test
