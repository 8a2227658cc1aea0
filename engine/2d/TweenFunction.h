// Easing curves: stateless functions mapping a normalised time t to an
// eased progress, used by the ease actions (ActionEase.h) and the scroll
// view.
//
// Single precision throughout (powf, sinf, cosf, sqrtf), evaluated exactly
// as written; t is not clamped, so values outside 0..1 follow the same
// formulas. tweenTo picks a curve by number. Any thread: nothing is shared.
#pragma once

namespace tess {
namespace tweenfunc {

// The numbers select the curve in tweenTo; any other number gives
// sineEaseInOut.
enum TweenType : int {
    CUSTOM_EASING = -1,
    Linear = 0,
    Sine_EaseIn = 1,
    Sine_EaseOut = 2,
    Sine_EaseInOut = 3,
    Quad_EaseIn = 4,
    Quad_EaseOut = 5,
    Quad_EaseInOut = 6,
    Cubic_EaseIn = 7,
    Cubic_EaseOut = 8,
    Cubic_EaseInOut = 9,
    Quart_EaseIn = 10,
    Quart_EaseOut = 11,
    Quart_EaseInOut = 12,
    Quint_EaseIn = 13,
    Quint_EaseOut = 14,
    Quint_EaseInOut = 15,
    Expo_EaseIn = 16,
    Expo_EaseOut = 17,
    Expo_EaseInOut = 18,
    Circ_EaseIn = 19,
    Circ_EaseOut = 20,
    Circ_EaseInOut = 21,
    Elastic_EaseIn = 22,
    Elastic_EaseOut = 23,
    Elastic_EaseInOut = 24,
    Back_EaseIn = 25,
    Back_EaseOut = 26,
    Back_EaseInOut = 27,
    Bounce_EaseIn = 28,
    Bounce_EaseOut = 29,
    Bounce_EaseInOut = 30,
};

// The curve of the type at t. easingParam may be null; the elastic types
// read their period from element 0 (0.3 without an array), the custom type
// passes the array on.
float tweenTo(float time, TweenType type, float* easingParam);

float linear(float time);

float sineEaseIn(float time);
float sineEaseOut(float time);
float sineEaseInOut(float time);

float quadEaseIn(float time);
float quadEaseOut(float time);
float quadEaseInOut(float time);

float cubicEaseIn(float time);
float cubicEaseOut(float time);
float cubicEaseInOut(float time);

float quartEaseIn(float time);
float quartEaseOut(float time);
float quartEaseInOut(float time);

float quintEaseIn(float time);
float quintEaseOut(float time);
float quintEaseInOut(float time);

// expoEaseIn(1) is the float nearest 0.999; expoEaseInOut(0) is 2^-11.
float expoEaseIn(float time);
float expoEaseOut(float time);
float expoEaseInOut(float time);

float circEaseIn(float time);
float circEaseOut(float time);
float circEaseInOut(float time);

// t itself at exactly 0 and 1. A period of 0 gives not-a-number, except in
// elasticEaseInOut, which then uses its own in-out period.
float elasticEaseIn(float time, float period);
float elasticEaseOut(float time, float period);
float elasticEaseInOut(float time, float period);

float backEaseIn(float time);
float backEaseOut(float time);
float backEaseInOut(float time);

float bounceEaseIn(float time);
float bounceEaseOut(float time);
float bounceEaseInOut(float time);
// The bounce shape itself, compared against its thresholds in double.
float bounceTime(float time);

// A one-dimensional cubic from four sample points of a parameter array of at
// least eight floats (elements 1, 3, 5, 7 are read); null gives t.
float customEase(float time, float* easingParam);

// The rate-power family.
float easeIn(float time, float rate);
float easeOut(float time, float rate);
float easeInOut(float time, float rate);

// a at t = 0, d at t = 1: the control values are values of the output.
float bezieratFunction(float a, float b, float c, float d, float t);

float quadraticIn(float time);
float quadraticOut(float time);
float quadraticInOut(float time);

} // namespace tweenfunc
} // namespace tess
