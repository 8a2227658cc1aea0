// Lit 3D meshes: ambient plus diffuse directional, point and spot lights,
// as many of each as the light macros put in front of these texts allow.
#include "engine/renderer/shaders/Shaders.h"

namespace tess {

namespace {

// Each light array sits behind its own count test because GLSL does not accept an array of size 0,
// so the count macros must be defined before this text. These varyings are declared again in
// TESS_LIGHTING under the same conditions; a change of name, type or size here has to be made
// there too, or the two stages will not link. The block comes before TESS_LIGHT_DIRECTIONS since
// GLSL needs a declaration before its use. The newline ending each literal keeps every
// preprocessor directive on a line of its own, which GLSL requires.
#define TESS_LIGHT_VARYINGS                                                                        \
    "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                              \
    "uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];\n"                              \
    "varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n"                           \
    "#endif\n"                                                                                     \
    "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                               \
    "uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];\n"                                \
    "varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n"                             \
    "#endif\n"                                                                                     \
    "#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))\n" \
    "varying vec3 v_normal;\n"                                                                     \
    "#endif\n"                                                                                     \
    "varying vec2 TextureCoordOut;\n"

// Directions towards each light, in eye space, from the eye-space position.
#define TESS_LIGHT_DIRECTIONS                                                                      \
    "void lightDirections(vec4 ePosition)\n"                                                       \
    "{\n"                                                                                          \
    "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                              \
    "    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)\n"                                          \
    "        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i].xyz - ePosition.xyz;\n" \
    "#endif\n"                                                                                     \
    "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                               \
    "    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)\n"                                           \
    "        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - ePosition.xyz;\n"    \
    "#endif\n"                                                                                     \
    "}\n"

// The position goes to eye space once, and that result serves both the light directions and the
// projection. The light vectors leave this stage at full length because the fragment stage derives
// its range falloff from them; normalising them here would lose the distance. The normal is
// likewise passed on unnormalised, as interpolation changes its length anyway and lighting()
// normalises it per fragment. lightDirections can be called without a test because its body is
// empty when there are no point or spot lights. The v coordinate is flipped, so 0.25 becomes 0.75.
constexpr char kLitVertex[] = TESS_LIGHT_VARYINGS TESS_LIGHT_DIRECTIONS R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

void main(void)
{
    vec4 ePosition = TS_MVMatrix * a_position;
    lightDirections(ePosition);
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
    v_normal = TS_NormalMatrix * a_normal;
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = TS_PMatrix * ePosition;
}
)";

// Each joint takes three palette rows, so joint 2 reads entries 6 to 8 and the highest index, 59,
// reads 177 to 179. The row sums are globals and must be zeroed before addInfluence adds to them.
// A weight of 0 ends the chain: weights 0.5, 0, 0.5, 0 lose the third influence, so used weights
// have to come first. Nothing rescales the weights; since w is set to 1, they should sum to 1, or
// the vertex is drawn towards the model origin. The normal's w of 0 keeps the joints' translation
// out of it.
constexpr char kLitSkinnedVertex[] = TESS_LIGHT_VARYINGS TESS_LIGHT_DIRECTIONS R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

vec4 matrixPalette1;
vec4 matrixPalette2;
vec4 matrixPalette3;

void addInfluence(int k, float blendWeight)
{
    int matrixIndex = int(a_blendIndex[k]) * 3;
    matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;
    matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;
    matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;
}

void main()
{
    matrixPalette1 = vec4(0.0);
    matrixPalette2 = vec4(0.0);
    matrixPalette3 = vec4(0.0);
    addInfluence(0, a_blendWeight[0]);
    if (a_blendWeight[1] > 0.0) {
        addInfluence(1, a_blendWeight[1]);
        if (a_blendWeight[2] > 0.0) {
            addInfluence(2, a_blendWeight[2]);
            if (a_blendWeight[3] > 0.0)
                addInfluence(3, a_blendWeight[3]);
        }
    }

    vec4 position = vec4(a_position, 1.0);
    vec4 skinned = vec4(dot(position, matrixPalette1), dot(position, matrixPalette2),
                        dot(position, matrixPalette3), 1.0);
    vec4 ePosition = TS_MVMatrix * skinned;
    lightDirections(ePosition);
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
    vec4 normal = vec4(a_normal, 0.0);
    vec3 skinnedNormal = vec3(dot(normal, matrixPalette1), dot(normal, matrixPalette2),
                              dot(normal, matrixPalette3));
    v_normal = TS_NormalMatrix * skinnedNormal;
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = TS_PMatrix * ePosition;
}
)";

// L: the ambient colour plus the diffuse share of every light; alpha 1.
#define TESS_LIGHTING                                                                              \
    "#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)\n"                                                        \
    "uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];\n"                             \
    "uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];\n"                         \
    "#endif\n"                                                                                     \
    "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                              \
    "uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];\n"                                 \
    "uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];\n"                         \
    "varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n"                           \
    "#endif\n"                                                                                     \
    "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                               \
    "uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];\n"                                   \
    "uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];\n"                               \
    "uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];\n"                          \
    "uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];\n"                          \
    "uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];\n"                           \
    "varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n"                             \
    "#endif\n"                                                                                     \
    "uniform vec3 u_AmbientLightSourceColor;\n"                                                    \
    "uniform vec4 u_color;\n"                                                                      \
    "varying vec2 TextureCoordOut;\n"                                                              \
    "#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))\n" \
    "varying vec3 v_normal;\n"                                                                     \
    "vec3 computeLighting(vec3 normalVector, vec3 lightDirection, vec3 lightColor, float attenuation)\n" \
    "{\n"                                                                                          \
    "    float diffuse = max(dot(normalVector, lightDirection), 0.0);\n"                           \
    "    return lightColor * diffuse * attenuation;\n"                                             \
    "}\n"                                                                                          \
    "vec4 lighting()\n"                                                                            \
    "{\n"                                                                                          \
    "    vec3 normal = normalize(v_normal);\n"                                                     \
    "    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);\n"                                  \
    "#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)\n"                                                        \
    "    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {\n"                                  \
    "        vec3 lightDirection = normalize(u_DirLightSourceDirection[i]);\n"               \
    "        combined.xyz += computeLighting(normal, -lightDirection, u_DirLightSourceColor[i], 1.0);\n" \
    "    }\n"                                                                                      \
    "#endif\n"                                                                                     \
    "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                              \
    "    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {\n"                                        \
    "        vec3 dir = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];\n"  \
    "        float attenuation = clamp(1.0 - dot(dir, dir), 0.0, 1.0);\n"                          \
    "        combined.xyz += computeLighting(normal, normalize(v_vertexToPointLightDirection[i]),\n" \
    "                                        u_PointLightSourceColor[i], attenuation);\n"          \
    "    }\n"                                                                                      \
    "#endif\n"                                                                                     \
    "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                               \
    "    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {\n"                                         \
    "        vec3 dir = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];\n"    \
    "        float attenuation = clamp(1.0 - dot(dir, dir), 0.0, 1.0);\n"                          \
    "        vec3 vertexToSpotLightDirection = normalize(v_vertexToSpotLightDirection[i]);\n"     \
    "        vec3 spotLightDirection = normalize(u_SpotLightSourceDirection[i]);\n"          \
    "        float spotCurrentAngleCos = dot(spotLightDirection, -vertexToSpotLightDirection);\n"  \
    "        attenuation = clamp(attenuation * smoothstep(u_SpotLightSourceOuterAngleCos[i],\n"    \
    "                            u_SpotLightSourceInnerAngleCos[i], spotCurrentAngleCos), 0.0, 1.0);\n" \
    "        combined.xyz += computeLighting(normal, vertexToSpotLightDirection,\n"                \
    "                                        u_SpotLightSourceColor[i], attenuation);\n"           \
    "    }\n"                                                                                      \
    "#endif\n"                                                                                     \
    "    return combined;\n"                                                                       \
    "}\n"                                                                                          \
    "#endif\n"

// lighting() exists only when at least one light count is above 0, so main repeats that test; with
// no lights the ambient colour is not applied either. Directional vectors are negated because the
// uniform points the way the light travels, while the diffuse term needs the way back to the
// light. Point lights fade with the square of distance over range: with an inverse range of 0.1, a
// distance of 5 gives 1 - 0.25 = 0.75, and from 10 on the light adds nothing. Surfaces facing away
// get 0 through the max, never a negative share.
constexpr char kLitColorFragment[] = TESS_LIGHTING R"(
void main(void)
{
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
    gl_FragColor = u_color * lighting();
#else
    gl_FragColor = u_color;
#endif
}
)";

// A spot light has the range falloff of a point light, multiplied by a cone factor. That factor
// compares cosines, which shrink as the angle grows, so the outer cosine must be the smaller one;
// smoothstep is undefined when its first edge is not below its second. With outer 0.7 and inner
// 0.9, a fragment at 0.8 gets half the light, and one at 0.7 or less gets none. lighting() returns
// alpha 1, so the output alpha is the texture's times u_color's. The sum of the lights is not
// clamped here, so several bright ones can exceed 1.
constexpr char kLitTextureFragment[] = TESS_LIGHTING R"(
void main(void)
{
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
    gl_FragColor = texture2D(TS_Texture0, TextureCoordOut) * u_color * lighting();
#else
    gl_FragColor = texture2D(TS_Texture0, TextureCoordOut) * u_color;
#endif
}
)";

#undef TESS_LIGHT_VARYINGS
#undef TESS_LIGHT_DIRECTIONS
#undef TESS_LIGHTING

} // namespace

// The arrays have static storage and the pointers are set by constant initialisation, so the text
// can be read even while other files' globals are being constructed. The macros were already
// expanded into the arrays, which is why undefining them above does no harm.
const char* ts3D_PositionNormalTex_vert = kLitVertex;
// This text writes the same varyings as the unskinned one, so either lit fragment text can follow
// it. It takes a three-component position and also needs blend weights, blend indices and the
// matrix palette.
const char* ts3D_SkinPositionNormalTex_vert = kLitSkinnedVertex;
// It declares TextureCoordOut through the shared block but samples no texture, so the surface
// colour comes from u_color alone.
const char* ts3D_ColorNormal_frag = kLitColorFragment;
// Without lights this reduces to texture times u_color, the same result as the unlit textured mesh
// text.
const char* ts3D_ColorNormalTex_frag = kLitTextureFragment;

} // namespace tess
