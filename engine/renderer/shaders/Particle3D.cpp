// 3D particles, whose positions arrive in view space: textured or plain.
#include "engine/renderer/shaders/Shaders.h"

namespace tess {

// Only the projection is applied; using the combined matrix would apply the view transform twice.
const char* ts3D_Particle_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;
varying vec4 ColorOut;

void main()
{
    ColorOut = a_color;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = TS_PMatrix * a_position;
}
)";

// Particle colour and u_color both scale the texel, so fading either one fades the particle:
// alphas 1, 0.5 and 0.5 give 0.25.
const char* ts3D_Particle_tex_frag = R"(
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
varying mediump vec4 ColorOut;
#else
varying vec4 ColorOut;
varying vec2 TextureCoordOut;
#endif
uniform vec4 u_color;

void main(void)
{
    gl_FragColor = texture2D(TS_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)";

// TextureCoordOut from the shared vertex text is simply left unread here.
const char* ts3D_Particle_color_frag = R"(
#ifdef GL_ES
varying mediump vec4 ColorOut;
#else
varying vec4 ColorOut;
#endif
uniform vec4 u_color;

void main(void)
{
    gl_FragColor = ColorOut * u_color;
}
)";

} // namespace tess
