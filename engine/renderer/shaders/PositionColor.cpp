// Untextured drawing: colour layers, debug shapes, the draw node's points,
// lines and anti-aliased triangles, stencil clears.
#include "engine/renderer/shaders/Shaders.h"

#include "engine/renderer/shaders/ShaderBlocks.h"

namespace tess {

// The varying block is joined between the two raw strings because its GL ES test must start on its
// own line.
const char* tsPositionColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

)" TESS_GLSL_COLOR_VARYING R"(
void main()
{
    gl_Position = TS_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

namespace {

// GL ES fragment shaders have no default float precision, so one is set before the varying.
constexpr char kColorFragment[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

} // namespace

// The colour may come from a vertex attribute or a uniform; both arrive in v_fragmentColor.
const char* tsPositionColor_frag = kColorFragment;
const char* tsPosition_uColor_frag = kColorFragment;

// The x texture coordinate carries the point size in pixels, so each point can differ.
const char* tsPositionColorTextureAsPointsize_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

)" TESS_GLSL_COLOR_VARYING R"(
void main()
{
    gl_Position = TS_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = a_color;
}
)";

// One uniform colour and point size serve the whole draw.
const char* tsPosition_uColor_vert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

)" TESS_GLSL_COLOR_VARYING R"(
void main()
{
    gl_Position = TS_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Colour is premultiplied here: (1, 0.5, 0) at alpha 0.5 becomes (0.5, 0.25, 0).
const char* tsPositionColorLengthTexture_vert = R"(
#ifdef GL_ES
attribute mediump vec4 a_position;
attribute mediump vec2 a_texcoord;
attribute mediump vec4 a_color;
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = TS_MVPMatrix * a_position;
}
)";

// Coordinates up to length 1 keep their colour, so (0.6, 0.8) is drawn; beyond that all four
// channels become 0.
const char* tsPositionColorLengthTexture_frag = R"(
#ifdef GL_ES
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

} // namespace tess
