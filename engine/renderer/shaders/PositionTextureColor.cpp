// Textured, vertex-coloured drawing: sprites, batches, labels, alpha-tested
// and alpha-only (A8) textures.
#include "engine/renderer/shaders/Shaders.h"

#include "engine/renderer/shaders/ShaderBlocks.h"

namespace tess {

namespace {

// Sprite batches, A8 textures and labels transform the same way.
constexpr char kTexturedColoredVertex[] = TESS_GLSL_TEXTURED_COLORED_VERTEX_IO R"(

void main()
{
    gl_Position = TS_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Coordinates stay mediump although the default is lowp, whose range and steps are too coarse for
// texture addressing.
constexpr char kTexturedColoredFragment[] = R"(
#ifdef GL_ES
precision lowp float;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(TS_Texture0, v_texCoord);
}
)";

} // namespace

// These three names share one text, so an edit to it changes sprites, A8 textures and labels
// together.
const char* tsPositionTextureColor_vert = kTexturedColoredVertex;
const char* tsPositionTextureA8Color_vert = kTexturedColoredVertex;
const char* tsLabel_vert = kTexturedColoredVertex;
const char* tsPositionTextureColor_frag = kTexturedColoredFragment;
// The matrices matter only to the vertex stage, so the fragment text is the same.
const char* tsPositionTextureColor_noMVP_frag = kTexturedColoredFragment;

// Batched vertices arrive with the model-view already applied.
const char* tsPositionTextureColor_noMVP_vert = TESS_GLSL_TEXTURED_COLORED_VERTEX_IO R"(

void main()
{
    gl_Position = TS_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// The test uses the texel's alpha before the vertex colour, so fading a sprite does not change its
// cut-out shape. A texel equal to the threshold is dropped too.
const char* tsPositionTextureColorAlphaTest_frag = TESS_GLSL_TEXTURED_COLORED_FRAGMENT_IN R"(
uniform float TS_alpha_value;

void main()
{
    vec4 texColor = texture2D(TS_Texture0, v_texCoord);
    if (texColor.a <= TS_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// An A8 texture samples as black with alpha, so the colour must come from the vertex; multiplying
// by the whole texel would draw black.
const char* tsPositionTextureA8Color_frag = TESS_GLSL_TEXTURED_COLORED_FRAGMENT_IN R"(

void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(TS_Texture0, v_texCoord).a);
}
)";

} // namespace tess
