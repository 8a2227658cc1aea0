// Textured drawing without vertex colour: grids, tinted textures and the
// grey look of disabled widgets.
#include "engine/renderer/shaders/Shaders.h"

namespace tess {

namespace {

constexpr char kTexturedVertex[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = TS_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

} // namespace

const char* tsPositionTexture_vert = kTexturedVertex;
const char* tsPositionTexture_uColor_vert = kTexturedVertex;

const char* tsPositionTexture_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(TS_Texture0, v_texCoord);
}
)";

const char* tsPositionTexture_uColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

uniform vec4 u_color;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(TS_Texture0, v_texCoord) * u_color;
}
)";

// The vertex colour is declared for the shared vertex stage but left out,
// so a tint or fade never reaches a disabled widget.
const char* tsPositionTexture_GrayScale_frag = R"(
#ifdef GL_ES
precision mediump float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
    vec4 c = texture2D(TS_Texture0, v_texCoord);
    float grey = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

} // namespace tess
