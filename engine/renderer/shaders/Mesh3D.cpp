// Unlit 3D meshes, plain and skinned, with a uniform colour or a texture.
#include "engine/renderer/shaders/Shaders.h"

namespace tess {

// The position goes straight to clip space with one combined matrix, as no light needs an
// eye-space position. The v coordinate is turned over, so 0 becomes 1 and 0.25 becomes 0.75; the
// skinned and lit vertex texts do the same, which lets a mesh keep its texture the same way up
// when its shader changes.
const char* ts3D_PositionTex_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main(void)
{
    gl_Position = TS_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Three palette rows per joint; influences after the first count only while
// every earlier weight is above 0.
const char* ts3D_SkinPositionTex_vert = R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;

const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

varying vec2 TextureCoordOut;

vec4 getPosition()
{
    float blendWeight = a_blendWeight[0];
    int matrixIndex = int(a_blendIndex[0]) * 3;
    vec4 matrixPalette1 = u_matrixPalette[matrixIndex] * blendWeight;
    vec4 matrixPalette2 = u_matrixPalette[matrixIndex + 1] * blendWeight;
    vec4 matrixPalette3 = u_matrixPalette[matrixIndex + 2] * blendWeight;

    blendWeight = a_blendWeight[1];
    if (blendWeight > 0.0) {
        matrixIndex = int(a_blendIndex[1]) * 3;
        matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;
        matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;
        matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;

        blendWeight = a_blendWeight[2];
        if (blendWeight > 0.0) {
            matrixIndex = int(a_blendIndex[2]) * 3;
            matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;
            matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;
            matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;

            blendWeight = a_blendWeight[3];
            if (blendWeight > 0.0) {
                matrixIndex = int(a_blendIndex[3]) * 3;
                matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;
                matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;
                matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;
            }
        }
    }

    vec4 position = vec4(a_position, 1.0);
    vec4 skinned;
    skinned.x = dot(position, matrixPalette1);
    skinned.y = dot(position, matrixPalette2);
    skinned.z = dot(position, matrixPalette3);
    skinned.w = 1.0;
    return skinned;
}

void main()
{
    gl_Position = TS_MVPMatrix * getPosition();
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Every fragment gets u_color unchanged, alpha included. The mesh vertex texts also write
// TextureCoordOut, which this text does not declare; GLSL allows a vertex output that the fragment
// stage leaves unread, so they still link.
const char* ts3D_Color_frag = R"(
#ifdef GL_ES
varying lowp vec4 DestinationColor;
#else
varying vec4 DestinationColor;
#endif
uniform vec4 u_color;

void main(void)
{
    gl_FragColor = u_color;
}
)";

// The coordinate is mediump on GL ES because lowp only guarantees a range of about -2 to 2 in
// coarse steps, too little for repeated or large textures. u_color scales all four channels: a
// texel alpha of 0.8 with a u_color alpha of 0.5 gives 0.4.
const char* ts3D_ColorTex_frag = R"(
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
#else
varying vec2 TextureCoordOut;
#endif
uniform vec4 u_color;

void main(void)
{
    gl_FragColor = texture2D(TS_Texture0, TextureCoordOut) * u_color;
}
)";

} // namespace tess
