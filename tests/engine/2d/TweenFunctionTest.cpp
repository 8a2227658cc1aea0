// The easing curves: every curve against the textbook formula computed in
// double precision at sample points, the exact values at the ends and the
// other points that callers rely on, and selection by number.
#include "engine/2d/TweenFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tess {
namespace {

using namespace tweenfunc;
using Curve = std::function<float(float)>;

// The map is a function-local static, built on the first call and then shared, so returning a
// reference is fine. Curves taking just the time go in directly. Those with a second parameter are
// wrapped in a lambda that fixes it, and the digits in the name tell the value: elasticEaseIn03
// passes 0.3, easeOut3 passes 3. The keys tie the map to kTextbook and to the exceptions in
// EndsAreZeroAndOne, so a renamed curve must be renamed there too.
const std::map<std::string, Curve>& curvesByName() {
    static const std::map<std::string, Curve> curves = {
        {"linear", linear},
        {"sineEaseIn", sineEaseIn},
        {"sineEaseOut", sineEaseOut},
        {"sineEaseInOut", sineEaseInOut},
        {"quadEaseIn", quadEaseIn},
        {"quadEaseOut", quadEaseOut},
        {"quadEaseInOut", quadEaseInOut},
        {"cubicEaseIn", cubicEaseIn},
        {"cubicEaseOut", cubicEaseOut},
        {"cubicEaseInOut", cubicEaseInOut},
        {"quartEaseIn", quartEaseIn},
        {"quartEaseOut", quartEaseOut},
        {"quartEaseInOut", quartEaseInOut},
        {"quintEaseIn", quintEaseIn},
        {"quintEaseOut", quintEaseOut},
        {"quintEaseInOut", quintEaseInOut},
        {"expoEaseIn", expoEaseIn},
        {"expoEaseOut", expoEaseOut},
        {"expoEaseInOut", expoEaseInOut},
        {"circEaseIn", circEaseIn},
        {"circEaseOut", circEaseOut},
        {"circEaseInOut", circEaseInOut},
        {"elasticEaseIn03", [](float t) { return elasticEaseIn(t, 0.3f); }},
        {"elasticEaseOut03", [](float t) { return elasticEaseOut(t, 0.3f); }},
        {"elasticEaseInOut03", [](float t) { return elasticEaseInOut(t, 0.3f); }},
        {"elasticEaseInOut0", [](float t) { return elasticEaseInOut(t, 0.0f); }},
        {"elasticEaseIn05", [](float t) { return elasticEaseIn(t, 0.5f); }},
        {"backEaseIn", backEaseIn},
        {"backEaseOut", backEaseOut},
        {"backEaseInOut", backEaseInOut},
        {"bounceEaseIn", bounceEaseIn},
        {"bounceEaseOut", bounceEaseOut},
        {"bounceEaseInOut", bounceEaseInOut},
        {"easeIn2", [](float t) { return easeIn(t, 2.0f); }},
        {"easeOut2", [](float t) { return easeOut(t, 2.0f); }},
        {"easeInOut2", [](float t) { return easeInOut(t, 2.0f); }},
        {"easeIn3", [](float t) { return easeIn(t, 3.0f); }},
        {"easeOut3", [](float t) { return easeOut(t, 3.0f); }},
        {"easeInOut3", [](float t) { return easeInOut(t, 3.0f); }},
        {"quadraticIn", quadraticIn},
        {"quadraticOut", quadraticOut},
        {"quadraticInOut", quadraticInOut},
        {"bezier", [](float t) { return bezieratFunction(0.1f, 0.9f, -0.2f, 1.0f, t); }},
    };
    return curves;
}

// The times lie strictly between the ends, which EndsAreZeroAndOne checks separately. 0.5 is
// included because the in-out curves join their two halves there. Changing, adding or reordering
// an entry means recomputing each row of kTextbook, since the two are matched by position.
const float kSamples[] = {0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f};

struct TextbookRow {
    // Must equal a key of curvesByName; the lookup is by this text.
    const char* curve;
    // Holds one value per entry of kSamples, in the same order. The test takes its loop bound from
    // this vector, so a shorter row would silently leave samples unchecked and a longer one would
    // index past the end of kSamples.
    std::vector<double> expected; // at kSamples
};

// Computed in double precision from the textbook (Penner) formulas; the
// exponential ease-in keeps the engine's 0.001 offset.
const TextbookRow kTextbook[] = {
    {"linear", {0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9}},
    {"sineEaseIn", {0.0123116594, 0.0761204675, 0.190983006, 0.292893219, 0.412214748, 0.617316568, 0.843565535}},
    {"sineEaseOut", {0.156434465, 0.382683432, 0.587785252, 0.707106781, 0.809016994, 0.923879533, 0.987688341}},
    {"sineEaseInOut", {0.0244717419, 0.146446609, 0.345491503, 0.5, 0.654508497, 0.853553391, 0.975528258}},
    {"quadEaseIn", {0.01, 0.0625, 0.16, 0.25, 0.36, 0.5625, 0.81}},
    {"quadEaseOut", {0.19, 0.4375, 0.64, 0.75, 0.84, 0.9375, 0.99}},
    {"quadEaseInOut", {0.02, 0.125, 0.32, 0.5, 0.68, 0.875, 0.98}},
    {"cubicEaseIn", {0.001, 0.015625, 0.064, 0.125, 0.216, 0.421875, 0.729}},
    {"cubicEaseOut", {0.271, 0.578125, 0.784, 0.875, 0.936, 0.984375, 0.999}},
    {"cubicEaseInOut", {0.004, 0.0625, 0.256, 0.5, 0.744, 0.9375, 0.996}},
    {"quartEaseIn", {0.0001, 0.00390625, 0.0256, 0.0625, 0.1296, 0.31640625, 0.6561}},
    {"quartEaseOut", {0.3439, 0.68359375, 0.8704, 0.9375, 0.9744, 0.99609375, 0.9999}},
    {"quartEaseInOut", {0.0008, 0.03125, 0.2048, 0.5, 0.7952, 0.96875, 0.9992}},
    {"quintEaseIn", {1e-05, 0.0009765625, 0.01024, 0.03125, 0.07776, 0.237304688, 0.59049}},
    {"quintEaseOut", {0.40951, 0.762695312, 0.92224, 0.96875, 0.98976, 0.999023438, 0.99999}},
    {"quintEaseInOut", {0.00016, 0.015625, 0.16384, 0.5, 0.83616, 0.984375, 0.99984}},
    {"expoEaseIn", {0.000953125, 0.00452427173, 0.014625, 0.03025, 0.0615, 0.175776695, 0.499}},
    {"expoEaseOut", {0.5, 0.823223305, 0.9375, 0.96875, 0.984375, 0.994475728, 0.998046875}},
    {"expoEaseInOut", {0.001953125, 0.015625, 0.125, 0.5, 0.875, 0.984375, 0.998046875}},
    {"circEaseIn", {0.00501256289, 0.0317541634, 0.083484861, 0.133974596, 0.2, 0.338562172, 0.564110106}},
    {"circEaseOut", {0.435889894, 0.661437828, 0.8, 0.866025404, 0.916515139, 0.968245837, 0.994987437}},
    {"circEaseInOut", {0.0101020514, 0.0669872981, 0.2, 0.5, 0.8, 0.933012702, 0.989897949}},
    {"elasticEaseIn03", {0.001953125, -0.00552427173, 0.015625, -0.015625, -0.03125, 0.0883883476, -0.25}},
    {"elasticEaseOut03", {1.25, 0.911611652, 1.03125, 1.015625, 0.984375, 1.00552427, 0.998046875}},
    {"elasticEaseInOut03", {-0.0009765625, -0.0078125, -0.0625, 0.5, 1.0625, 1.0078125, 1.00097656}},
    {"elasticEaseInOut0", {0.000339156597, 0.0119694444, -0.117461578, 0.5, 1.11746158, 0.988030556, 0.999660843}},
    {"elasticEaseIn05", {0.000603548817, -0.00552427173, 0.00482839054, 0.03125, 0.0193135621, -0.176776695, 0.154508497}},
    {"backEaseIn", {-0.01431422, -0.0641365625, -0.09935168, -0.0876975, -0.02902752, 0.182590312, 0.59117202}},
    {"backEaseOut", {0.40882798, 0.817409688, 1.02902752, 1.0876975, 1.09935168, 1.06413656, 1.01431422}},
    {"backEaseInOut", {-0.037518552, -0.0996818437, 0.089925792, 0.5, 0.910074208, 1.09968184, 1.03751855}},
    {"bounceEaseIn", {0.011875, 0.02734375, 0.2275, 0.234375, 0.09, 0.52734375, 0.924375}},
    {"bounceEaseOut", {0.075625, 0.47265625, 0.91, 0.765625, 0.7725, 0.97265625, 0.988125}},
    {"bounceEaseInOut", {0.03, 0.1171875, 0.34875, 0.5, 0.65125, 0.8828125, 0.97}},
    {"easeIn2", {0.01, 0.0625, 0.16, 0.25, 0.36, 0.5625, 0.81}},
    {"easeOut2", {0.316227766, 0.5, 0.632455532, 0.707106781, 0.774596669, 0.866025404, 0.948683298}},
    {"easeInOut2", {0.02, 0.125, 0.32, 0.5, 0.68, 0.875, 0.98}},
    {"easeIn3", {0.001, 0.015625, 0.064, 0.125, 0.216, 0.421875, 0.729}},
    {"easeOut3", {0.464158883, 0.629960525, 0.7368063, 0.793700526, 0.843432665, 0.908560296, 0.965489385}},
    {"easeInOut3", {0.004, 0.0625, 0.256, 0.5, 0.744, 0.9375, 0.996}},
    {"quadraticIn", {0.01, 0.0625, 0.16, 0.25, 0.36, 0.5625, 0.81}},
    {"quadraticOut", {0.19, 0.4375, 0.64, 0.75, 0.84, 0.9375, 0.99}},
    {"quadraticInOut", {0.02, 0.125, 0.32, 0.5, 0.68, 0.875, 0.98}},
    {"bezier", {0.2872, 0.409375, 0.4168, 0.4, 0.3952, 0.465625, 0.7048}},
};

// Each row is looked up by name and compared sample by sample. For example expoEaseIn at 0.5 is 2
// to the power 10 * (0.5 - 1), which is 0.03125, less the offset of 0.001, giving the 0.03025 in
// the table.
TEST(TweenFunctionTest, CurvesFollowTheirTextbookFormulas) {
    for (const TextbookRow& row : kTextbook) {
        auto found = curvesByName().find(row.curve);
        // Ends the test on an unknown name, because the loop below dereferences the iterator.
        ASSERT_NE(found, curvesByName().end()) << row.curve;
        for (size_t i = 0; i < row.expected.size(); ++i) {
            // Single precision with its own rounding of pi and the powers.
            EXPECT_NEAR(found->second(kSamples[i]), row.expected[i], 2e-6) << row.curve << " at " << kSamples[i];
        }
    }
    // The loop proves that each row has a curve. Equal sizes add the reverse, as long as no name
    // appears twice in the table: a curve put into the map without a textbook row fails here.
    EXPECT_EQ(curvesByName().size(), std::size(kTextbook));
}

// The three exceptions miss at least one end. expoEaseIn stops at 0.999, expoEaseInOut runs from
// 2^-11 to 1 - 2^-11, and the bezier entry starts at its first control value, 0.1. The first two
// have their real end values pinned in ExactValuesCallersRelyOn.
TEST(TweenFunctionTest, EndsAreZeroAndOne) {
    const char* const exceptions[] = {"expoEaseIn", "expoEaseInOut", "bezier"};
    for (const auto& [name, curve] : curvesByName()) {
        if (std::find(std::begin(exceptions), std::end(exceptions), name) != std::end(exceptions)) {
            continue;
        }
        EXPECT_EQ(curve(0.0f), 0.0f) << name; // a negative zero compares equal
        // The end gets a small tolerance, unlike the start, because curves that go through sines,
        // roots or powers may round to a neighbour of 1.
        EXPECT_NEAR(curve(1.0f), 1.0f, 1e-6) << name;
    }
}

// Rows are compared with EXPECT_EQ, without tolerance, so even a change in the last bit of a curve
// shows up here.
TEST(TweenFunctionTest, ExactValuesCallersRelyOn) {
    struct Row {
        const char* what;
        float actual;
        float expected;
    };
    // Some values follow from the formulas. expoEaseIn(1) is 2^0 - 0.001 = 0.999. expoEaseInOut(0)
    // is half of 2^-10, which is 0.00048828125, and its end is 1 minus the same amount.
    // bounceEaseOut(0.5) is 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625, and its first
    // threshold is 1 / 2.75. The bezier's inner control values 5 and 6 lie far off the curve's
    // ends because they must have no weight at times 0 and 1.
    const Row rows[] = {
        {"expoEaseIn(0)", expoEaseIn(0.0f), 0.0f},
        {"expoEaseIn(1)", expoEaseIn(1.0f), 0.999f},
        {"expoEaseOut(0)", expoEaseOut(0.0f), 0.0f},
        {"expoEaseOut(1)", expoEaseOut(1.0f), 1.0f},
        {"expoEaseInOut(0)", expoEaseInOut(0.0f), 0.00048828125f},
        {"expoEaseInOut(1)", expoEaseInOut(1.0f), 0.99951171875f},
        {"elasticEaseInOut(0.5, 0.3)", elasticEaseInOut(0.5f, 0.3f), 0.5f},
        {"elastic at 0", elasticEaseIn(0.0f, 0.0f), 0.0f},
        {"elastic at 1", elasticEaseOut(1.0f, 0.0f), 1.0f},
        {"bounceEaseOut(0.5)", bounceEaseOut(0.5f), 0.765625f},
        {"bounceEaseOut at the first threshold", bounceEaseOut(0.36363637f), 1.0f},
        {"easeIn(0.5, 2)", easeIn(0.5f, 2.0f), 0.25f},
        {"easeOut(0.5, 2)", easeOut(0.5f, 2.0f), 0.70710677f},
        {"easeInOut(0.25, 2)", easeInOut(0.25f, 2.0f), 0.125f},
        {"easeInOut(0.5, 2)", easeInOut(0.5f, 2.0f), 0.5f},
        {"easeInOut(0.75, 2)", easeInOut(0.75f, 2.0f), 0.875f},
        {"bezier at 0", bezieratFunction(0.3f, 5, 6, 0.8f, 0.0f), 0.3f},
        {"bezier at 1", bezieratFunction(0.3f, 5, 6, 0.8f, 1.0f), 0.8f},
        {"quartEaseOut(0.5)", quartEaseOut(0.5f), 0.9375f},
        {"quintEaseOut(0.5)", quintEaseOut(0.5f), 0.96875f},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.actual, row.expected) << row.what;
    }
    // Passing a period of 0 to the in-out curve still gives a finite result, the same as in the
    // elasticEaseInOut0 row of kTextbook.
    EXPECT_NEAR(elasticEaseInOut(0.25f, 0.0f), 0.0119694f, 1e-6);
    // The two halves mirror each other around 0.5: the value at 0.25 is -2^-7, and the value at
    // 0.75 is 1 + 2^-7.
    EXPECT_NEAR(elasticEaseInOut(0.25f, 0.3f), -0.0078125f, 1e-6);
    EXPECT_NEAR(elasticEaseInOut(0.75f, 0.3f), 1.0078125f, 1e-6);
    // With a period of 0 the one-sided elastic curves are not a number between the ends, while the
    // rows above show that times 0 and 1 still give exactly 0 and 1. Callers wanting a usable
    // curve have to pass a non-zero period.
    EXPECT_TRUE(std::isnan(elasticEaseIn(0.5f, 0.0f)));
    EXPECT_TRUE(std::isnan(elasticEaseOut(0.5f, 0.0f)));
}

// Walks 1001 evenly spaced times, both ends included. The seven times of kSamples are too coarse
// for this: the lowest backEaseIn value among them is about -0.0994, at 0.4, whereas the true low
// point is just under -0.1, near 0.42.
TEST(TweenFunctionTest, OvershootAndDipStayWithinTheirBounds) {
    // The starting extremes lie on the wrong side on purpose, so they are replaced by real samples
    // and cannot satisfy the bounds below by themselves.
    float lowest = 1.0f;
    float highest = 0.0f;
    float lowestExpo = 1.0f;
    for (int i = 0; i <= 1000; ++i) {
        float t = static_cast<float>(i) / 1000.0f;
        lowest = std::min(lowest, backEaseIn(t));
        highest = std::max(highest, backEaseOut(t));
        lowestExpo = std::min(lowestExpo, expoEaseIn(t));
    }
    EXPECT_LT(lowest, -0.1f);
    EXPECT_GT(lowest, -0.101f);
    EXPECT_GT(highest, 1.1f);
    EXPECT_LT(highest, 1.101f);
    // Just after the start 2^-10 is smaller than the offset of 0.001, so the curve dips below
    // zero.
    EXPECT_LT(lowestExpo, 0.0f);
    // FLT_MIN is the smallest positive normal float, practically time 0 but not equal to it. The
    // result is 2^-10 - 0.001, about -0.0000234, whereas exactly 0 returns 0: the curve has a tiny
    // jump there.
    EXPECT_NEAR(expoEaseIn(FLT_MIN), -2.34e-5f, 1e-7);
}

TEST(TweenFunctionTest, CustomEaseReadsTheOddElements) {
    // The odd elements 0, 0.5, 0.5 and 1 are the control values of a cubic Bezier. The even ones
    // are 99, so reading any of them into the result would push it far out of range.
    float points[] = {99, 0, 99, 0.5f, 99, 0.5f, 99, 1};
    // Without points the time comes back unchanged.
    EXPECT_EQ(customEase(0.5f, nullptr), 0.5f);
    EXPECT_FLOAT_EQ(customEase(0.5f, points), 0.5f);
    // The control value 0 contributes nothing, so three terms remain: 0.2109375 + 0.0703125 +
    // 0.015625 = 0.296875.
    EXPECT_FLOAT_EQ(customEase(0.25f, points), 3 * 0.5f * 0.25f * 0.75f * 0.75f + 3 * 0.5f * 0.25f * 0.25f * 0.75f +
                                                   0.25f * 0.25f * 0.25f);
}

// Pins the numeric values of TweenType, so inserting or reordering enumerators shows up as a wrong
// curve.
TEST(TweenFunctionTest, TweenToSelectsByNumber) {
    float period[] = {0.5f};
    struct Row {
        int type;
        float* params;
        Curve expected;
    };
    // Both -1 and 0 select linear. The elastic numbers use a period of 0.3 when params is null and
    // otherwise the first element, as row 23 shows with 0.5. Numbers outside -1 to 30, here 31, -2
    // and 1000, fall back to sineEaseInOut.
    const Row rows[] = {
        {-1, nullptr, linear},
        {0, nullptr, linear},
        {1, nullptr, sineEaseIn},
        {6, nullptr, quadEaseInOut},
        {11, nullptr, quartEaseOut},
        {17, nullptr, expoEaseOut},
        {21, nullptr, circEaseInOut},
        {22, nullptr, [](float t) { return elasticEaseIn(t, 0.3f); }},
        {23, period, [](float t) { return elasticEaseOut(t, 0.5f); }},
        {24, nullptr, [](float t) { return elasticEaseInOut(t, 0.3f); }},
        {27, nullptr, backEaseInOut},
        {30, nullptr, bounceEaseInOut},
        {31, nullptr, sineEaseInOut},
        {-2, nullptr, sineEaseInOut},
        {1000, nullptr, sineEaseInOut},
    };
    for (const Row& row : rows) {
        for (float t : kSamples) {
            // Exact equality is right here: selecting by number has to give the very result of
            // calling the curve directly, with no rounding between them.
            EXPECT_EQ(tweenTo(t, static_cast<TweenType>(row.type), row.params), row.expected(t)) << row.type;
        }
    }
}

} // namespace
} // namespace tess
