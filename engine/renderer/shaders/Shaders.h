// The GLSL texts of the built-in programs (GLProgramCache builds them).
//
// Every text uses the built-in uniforms TS_PMatrix ... TS_Texture3 without
// declaring them: GLProgram puts their declarations in front. Precision
// qualifiers stand inside GL_ES blocks, so desktop GL never sees them. The
// lit 3D texts need the light macros (MAX_DIRECTIONAL_LIGHT_NUM,
// MAX_POINT_LIGHT_NUM, MAX_SPOT_LIGHT_NUM) put in front of them.
//
// Constant texts; any thread may read them.
#pragma once

namespace tess {

extern const char* tsPositionTextureColor_vert;
extern const char* tsPositionTextureColor_frag;
extern const char* tsPositionTextureColor_noMVP_vert;
extern const char* tsPositionTextureColor_noMVP_frag;
extern const char* tsPositionTextureColorAlphaTest_frag;
extern const char* tsPositionTextureA8Color_vert;
extern const char* tsPositionTextureA8Color_frag;

extern const char* tsPositionColor_vert;
extern const char* tsPositionColor_frag;
extern const char* tsPositionColorTextureAsPointsize_vert;
extern const char* tsPosition_uColor_vert;
extern const char* tsPosition_uColor_frag;
extern const char* tsPositionColorLengthTexture_vert;
extern const char* tsPositionColorLengthTexture_frag;

extern const char* tsPositionTexture_vert;
extern const char* tsPositionTexture_frag;
extern const char* tsPositionTexture_uColor_vert;
extern const char* tsPositionTexture_uColor_frag;
extern const char* tsPositionTexture_GrayScale_frag;

extern const char* tsLabel_vert;
extern const char* tsLabelNormal_frag;
extern const char* tsLabelOutline_frag;
extern const char* tsLabelDistanceFieldNormal_frag;
extern const char* tsLabelDistanceFieldGlow_frag;

extern const char* ts3D_PositionTex_vert;
extern const char* ts3D_SkinPositionTex_vert;
extern const char* ts3D_Color_frag;
extern const char* ts3D_ColorTex_frag;

extern const char* ts3D_PositionNormalTex_vert;
extern const char* ts3D_SkinPositionNormalTex_vert;
extern const char* ts3D_ColorNormal_frag;
extern const char* ts3D_ColorNormalTex_frag;

extern const char* ts3D_Particle_vert;
extern const char* ts3D_Particle_tex_frag;
extern const char* ts3D_Particle_color_frag;

extern const char* ts3D_Skybox_vert;
extern const char* ts3D_Skybox_frag;

extern const char* ts3D_Terrain_vert;
extern const char* ts3D_Terrain_frag;

extern const char* tsCameraClearVert;
extern const char* tsCameraClearFrag;

} // namespace tess
