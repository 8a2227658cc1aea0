/*
 * Maps normalised time, 0 at the start and 1 at the end, to eased progress. tweenTo selects a
 * curve by type and passes easingParam on to the curves that take it; the curves hold no state and
 * can also be called directly. Except for the sine, the in-out curves are built from two pieces
 * that split at time 0.5. Results can leave the 0 to 1 range, for example in the elastic and back
 * curves.
 */
#include "engine/2d/TweenFunction.h"

#include <cmath>

namespace tess {
namespace tweenfunc {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kExponentialOffset = 0.001f;
constexpr float kDefaultElasticPeriod = 0.3f;
// A period of exactly 0 in the in-out elastic curve becomes this product.
constexpr float kInOutElasticPeriod = 0.3f * 1.5f;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kInOutBackOvershoot = 1.70158f * 1.525f;
constexpr float kBounceFactor = 7.5625f;

} // namespace

// For CUSTOM_EASING a non-null easingParam must hold at least eight floats, for the elastic types
// at least one. Null selects unchanged time for the former and the default period for the latter.
float tweenTo(float time, TweenType type, float* easingParam) {
    switch (type) {
    case CUSTOM_EASING:
        return customEase(time, easingParam);
    case Linear:
        return linear(time);
    case Sine_EaseIn:
        return sineEaseIn(time);
    case Sine_EaseOut:
        return sineEaseOut(time);
    case Sine_EaseInOut:
        return sineEaseInOut(time);
    case Quad_EaseIn:
        return quadEaseIn(time);
    case Quad_EaseOut:
        return quadEaseOut(time);
    case Quad_EaseInOut:
        return quadEaseInOut(time);
    case Cubic_EaseIn:
        return cubicEaseIn(time);
    case Cubic_EaseOut:
        return cubicEaseOut(time);
    case Cubic_EaseInOut:
        return cubicEaseInOut(time);
    case Quart_EaseIn:
        return quartEaseIn(time);
    case Quart_EaseOut:
        return quartEaseOut(time);
    case Quart_EaseInOut:
        return quartEaseInOut(time);
    case Quint_EaseIn:
        return quintEaseIn(time);
    case Quint_EaseOut:
        return quintEaseOut(time);
    case Quint_EaseInOut:
        return quintEaseInOut(time);
    case Expo_EaseIn:
        return expoEaseIn(time);
    case Expo_EaseOut:
        return expoEaseOut(time);
    case Expo_EaseInOut:
        return expoEaseInOut(time);
    case Circ_EaseIn:
        return circEaseIn(time);
    case Circ_EaseOut:
        return circEaseOut(time);
    case Circ_EaseInOut:
        return circEaseInOut(time);
    case Elastic_EaseIn:
        return elasticEaseIn(time, easingParam != nullptr ? easingParam[0] : kDefaultElasticPeriod);
    case Elastic_EaseOut:
        return elasticEaseOut(time, easingParam != nullptr ? easingParam[0] : kDefaultElasticPeriod);
    case Elastic_EaseInOut:
        return elasticEaseInOut(time, easingParam != nullptr ? easingParam[0] : kDefaultElasticPeriod);
    case Back_EaseIn:
        return backEaseIn(time);
    case Back_EaseOut:
        return backEaseOut(time);
    case Back_EaseInOut:
        return backEaseInOut(time);
    case Bounce_EaseIn:
        return bounceEaseIn(time);
    case Bounce_EaseOut:
        return bounceEaseOut(time);
    case Bounce_EaseInOut:
        return bounceEaseInOut(time);
    }
    return sineEaseInOut(time);
}

float linear(float time) {
    return time;
}

// ------------------------------------------------------------------ sine

float sineEaseIn(float time) {
    return -1.0f * cosf(kHalfPi * time) + 1.0f;
}

float sineEaseOut(float time) {
    return sinf(kHalfPi * time);
}

float sineEaseInOut(float time) {
    return -0.5f * (cosf(kPi * time) - 1.0f);
}

// ----------------------------------------------------------- polynomials

float quadEaseIn(float time) {
    return time * time;
}

// Equals 1 - (1 - time) * (1 - time), the mirror of quadEaseIn: at 0.5 it gives 0.75 against 0.25.
float quadEaseOut(float time) {
    return -1.0f * time * (time - 2.0f);
}

float quadEaseInOut(float time) {
    time = time * 2.0f;
    if (time < 1.0f) {
        return 0.5f * time * time;
    }
    time = -1.0f + time;
    return -0.5f * (time * (time - 2.0f) - 1.0f);
}

float cubicEaseIn(float time) {
    return time * time * time;
}

float cubicEaseOut(float time) {
    time = time - 1.0f;
    return time * time * time + 1.0f;
}

float cubicEaseInOut(float time) {
    time = time * 2.0f;
    if (time < 1.0f) {
        return 0.5f * time * time * time;
    }
    time = time - 2.0f;
    return 0.5f * (time * time * time + 2.0f);
}

float quartEaseIn(float time) {
    return time * time * time * time;
}

float quartEaseOut(float time) {
    time = time - 1.0f;
    // An even power loses the sign of the shifted time and falls from 1 to 0, so it has to be
    // negated: 0.5 gives -(0.0625 - 1) = 0.9375.
    return -(time * time * time * time - 1.0f);
}

float quartEaseInOut(float time) {
    time = time * 2.0f;
    if (time < 1.0f) {
        return 0.5f * time * time * time * time;
    }
    time = time - 2.0f;
    return -0.5f * (time * time * time * time - 2.0f);
}

float quintEaseIn(float time) {
    return time * time * time * time * time;
}

float quintEaseOut(float time) {
    time = time - 1.0f;
    return time * time * time * time * time + 1.0f;
}

float quintEaseInOut(float time) {
    time = time * 2.0f;
    if (time < 1.0f) {
        return 0.5f * time * time * time * time * time;
    }
    time = time - 2.0f;
    return 0.5f * (time * time * time * time * time + 2.0f);
}

// ----------------------------------------------------------- exponential

float expoEaseIn(float time) {
    // At 0 the power is 2^-10, about 0.00098, and less the offset it would fall just below zero,
    // so the start is returned exactly.
    return time == 0.0f ? 0.0f : powf(2.0f, 10.0f * (time / 1.0f - 1.0f)) - kExponentialOffset;
}

float expoEaseOut(float time) {
    // The power only approaches zero: at 1 the formula would give about 0.999, so the end is
    // returned exactly.
    return time == 1.0f ? 1.0f : -powf(2.0f, -10.0f * time / 1.0f) + 1.0f;
}

float expoEaseInOut(float time) {
    time = time / 0.5f;
    if (time < 1.0f) {
        return 0.5f * powf(2.0f, 10.0f * (time - 1.0f));
    }
    return 0.5f * (-powf(2.0f, -10.0f * (time - 1.0f)) + 2.0f);
}

// -------------------------------------------------------------- circular

float circEaseIn(float time) {
    // time must stay within -1 to 1, or the root of a negative number yields NaN. For example, 0.6
    // gives 1 - 0.8 = 0.2.
    return -1.0f * (sqrtf(1.0f - time * time) - 1.0f);
}

float circEaseOut(float time) {
    time = time - 1.0f;
    return sqrtf(1.0f - time * time);
}

float circEaseInOut(float time) {
    time = time * 2.0f;
    if (time < 1.0f) {
        return -0.5f * (sqrtf(1.0f - time * time) - 1.0f);
    }
    time = time - 2.0f;
    return 0.5f * (sqrtf(1.0f - time * time) + 1.0f);
}

// --------------------------------------------------------------- elastic

float elasticEaseIn(float time, float period) {
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    float s = period / 4.0f;
    time = time - 1.0f;
    return -powf(2.0f, 10.0f * time) * sinf((time - s) * kPi * 2.0f / period);
}

float elasticEaseOut(float time, float period) {
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    float s = period / 4.0f;
    // Swings around 1 while the power decays. With a period of 0.3, time 0.15 puts the sine at its
    // peak and gives 2^-1.5 + 1, about 1.35, so the value overshoots.
    return powf(2.0f, -10.0f * time) * sinf((time - s) * kPi * 2.0f / period) + 1.0f;
}

float elasticEaseInOut(float time, float period) {
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    time = time * 2.0f;
    if (period == 0.0f) {
        period = kInOutElasticPeriod;
    }
    float s = period / 4.0f;
    // Recentres the doubled time to -1..1, so its sign tells the halves apart. At 0 the sine is -1
    // and both formulas give 0.5, which joins them without a step.
    time = time - 1.0f;
    if (time < 0.0f) {
        return (-0.5f * powf(2.0f, 10.0f * time)) * sinf((time - s) * kPi * 2.0f / period);
    }
    return powf(2.0f, -10.0f * time) * sinf((time - s) * kPi * 2.0f / period) * 0.5f + 1.0f;
}

// ------------------------------------------------------------------ back

float backEaseIn(float time) {
    const float overshoot = kBackOvershoot;
    // The subtracted term wins while time is small, so the curve first dips below 0: at 0.5 it is
    // about -0.088. At 1 the bracket is 1 and the curve ends at 1.
    return time * time * ((overshoot + 1.0f) * time - overshoot);
}

float backEaseOut(float time) {
    const float overshoot = kBackOvershoot;
    time = time - 1.0f;
    return time * time * ((overshoot + 1.0f) * time + overshoot) + 1.0f;
}

float backEaseInOut(float time) {
    const float overshoot = kInOutBackOvershoot;
    time = time * 2.0f;
    if (time < 1.0f) {
        return (time * time * ((overshoot + 1.0f) * time - overshoot)) / 2.0f;
    }
    time = time - 2.0f;
    return (time * time * ((overshoot + 1.0f) * time + overshoot)) / 2.0f + 1.0f;
}

// ---------------------------------------------------------------- bounce

float bounceTime(float time) {
    // Four parabola arcs that meet at 1. kBounceFactor is 2.75 squared, so at 1 / 2.75 the first
    // arc reaches 1, and the second starts there as 0.25 + 0.75. The later arcs dip less and less:
    // to 0.75, 0.9375 and 0.984375.
    double wide = time;
    if (wide < 1.0 / 2.75) {
        return kBounceFactor * time * time;
    }
    if (wide < 2.0 / 2.75) {
        time = time - 1.5f / 2.75f;
        return kBounceFactor * time * time + 0.75f;
    }
    if (wide < 2.5 / 2.75) {
        time = time - 2.25f / 2.75f;
        return kBounceFactor * time * time + 0.9375f;
    }
    time = time - 2.625f / 2.75f;
    return kBounceFactor * time * time + 0.984375f;
}

float bounceEaseIn(float time) {
    return 1.0f - bounceTime(1.0f - time);
}

float bounceEaseOut(float time) {
    return bounceTime(time);
}

float bounceEaseInOut(float time) {
    if (time < 0.5f) {
        time = time * 2.0f;
        return (1.0f - bounceTime(1.0f - time)) * 0.5f;
    }
    return bounceTime(time * 2.0f - 1.0f) * 0.5f + 0.5f;
}

// ------------------------------------------------------ custom and power

float customEase(float time, float* easingParam) {
    // A cubic Bezier over the values at indices 1, 3, 5 and 7; the even ones are not read, and
    // time itself is the curve parameter. With 0, 0, 1, 1 a time of 0.5 gives 0.375 + 0.125 = 0.5.
    if (easingParam == nullptr) {
        return time;
    }
    float tt = 1.0f - time;
    return easingParam[1] * tt * tt * tt + 3.0f * easingParam[3] * time * tt * tt +
           3.0f * easingParam[5] * time * time * tt + easingParam[7] * time * time * time;
}

float easeIn(float time, float rate) {
    return powf(time, rate);
}

// The reciprocal exponent makes this the inverse of easeIn: with rate 2, 0.25 gives 0.5, where
// easeIn turns 0.5 into 0.25.
float easeOut(float time, float rate) {
    return powf(time, 1.0f / rate);
}

float easeInOut(float time, float rate) {
    time *= 2.0f;
    if (time < 1.0f) {
        return 0.5f * powf(time, rate);
    }
    return 1.0f - 0.5f * powf(2.0f - time, rate);
}

// The same cubic as in customEase: t = 0 yields a and t = 1 yields d, while b and c shape the
// curve between them.
float bezieratFunction(float a, float b, float c, float d, float t) {
    return powf(1.0f - t, 3.0f) * a + 3.0f * t * powf(1.0f - t, 2.0f) * b +
           3.0f * powf(t, 2.0f) * (1.0f - t) * c + powf(t, 3.0f) * d;
}

float quadraticIn(float time) {
    return powf(time, 2.0f);
}

float quadraticOut(float time) {
    return -time * (time - 2.0f);
}

// Traces the same curve as quadEaseInOut: 0.25 gives 0.125 and 0.75 gives 0.875.
float quadraticInOut(float time) {
    float result = time;
    time = time * 2.0f;
    if (time < 1.0f) {
        result = time * time * 0.5f;
    } else {
        time = -1.0f + time;
        result = -0.5f * (time * (time - 2.0f) - 1.0f);
    }
    return result;
}

} // namespace tweenfunc
} // namespace tess
