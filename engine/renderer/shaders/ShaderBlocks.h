// Declaration blocks that several built-in GLSL texts open with, as string
// literals to be joined in front of a text's own body. Private to the
// shader sources.
#pragma once

// Inputs and outputs of the textured, vertex-coloured vertex stages.
#define TESS_GLSL_TEXTURED_COLORED_VERTEX_IO                                                       \
    "attribute vec4 a_position;\n"                                                                 \
    "attribute vec2 a_texCoord;\n"                                                                 \
    "attribute vec4 a_color;\n"                                                                    \
    "\n"                                                                                           \
    "#ifdef GL_ES\n"                                                                               \
    "varying lowp vec4 v_fragmentColor;\n"                                                         \
    "varying mediump vec2 v_texCoord;\n"                                                           \
    "#else\n"                                                                                      \
    "varying vec4 v_fragmentColor;\n"                                                              \
    "varying vec2 v_texCoord;\n"                                                                   \
    "#endif\n"

// What the textured, vertex-coloured fragment stages receive.
#define TESS_GLSL_TEXTURED_COLORED_FRAGMENT_IN                                                     \
    "#ifdef GL_ES\n"                                                                               \
    "precision lowp float;\n"                                                                      \
    "#endif\n"                                                                                     \
    "\n"                                                                                           \
    "varying vec4 v_fragmentColor;\n"                                                              \
    "varying vec2 v_texCoord;\n"

// The colour-only vertex stages' output.
#define TESS_GLSL_COLOR_VARYING                                                                    \
    "#ifdef GL_ES\n"                                                                               \
    "varying lowp vec4 v_fragmentColor;\n"                                                         \
    "#else\n"                                                                                      \
    "varying vec4 v_fragmentColor;\n"                                                              \
    "#endif\n"
