// Text: plain, outlined and distance-field glyphs (the vertex stage is the
// textured, coloured one).
#include "engine/renderer/shaders/Shaders.h"

#include "engine/renderer/shaders/ShaderBlocks.h"

namespace tess {

// Only the glyph texture's alpha is sampled, as coverage: text alpha 0.8 over coverage 0.5 gives
// 0.4, then the vertex colour scales the result.
const char* tsLabelNormal_frag = TESS_GLSL_TEXTURED_COLORED_FRAGMENT_IN R"(
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(TS_Texture0, v_texCoord).a);
}
)";

// The outlined glyph texture carries the glyph's coverage in alpha and the
// outline's in red.
const char* tsLabelOutline_frag = TESS_GLSL_TEXTURED_COLORED_FRAGMENT_IN R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    vec4 texel = texture2D(TS_Texture0, v_texCoord);
    float fontAlpha = texel.a;
    float outlineAlpha = texel.r;
    if ((fontAlpha + outlineAlpha) > 0.0) {
        vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);
        gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);
    } else {
        discard;
    }
}
)";

// The edge lies at distance 0.5 and blends from 0.46 to 0.54, so a sample of 0.5 gives half of
// u_textColor.a; a larger width softens the edge.
const char* tsLabelDistanceFieldNormal_frag = TESS_GLSL_TEXTURED_COLORED_FRAGMENT_IN R"(
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(TS_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// The glow reaches outside the edge because mu rises above 0 once the distance passes 0.25 (square
// root 0.5). At 0.36 alpha is still 0 and mu about 0.1, a faint pure effect colour; from 0.54 on,
// alpha is 1 and the text colour covers it.
const char* tsLabelDistanceFieldGlow_frag = TESS_GLSL_TEXTURED_COLORED_FRAGMENT_IN R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(TS_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

} // namespace tess
