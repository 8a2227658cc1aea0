// Ease actions: each hands its inner action the value of its curve, keeps
// its own clock, reverses into the class and parameter of its family, and
// clones with a clone of its inner action.
#include "engine/2d/ActionEase.h"

#include "engine/2d/Node.h"
#include "engine/2d/TweenFunction.h"

#include "tests/engine/2d/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace tess {
namespace {

using test::ProbeAction;
using namespace tweenfunc;

// Each row: how to wrap an action, the curve the inner action should see,
// and the class of the reverse.
struct EaseCase {
    // gtest builds the test's name from this, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    std::function<ActionEase*(ActionInterval*)> wrap;
    std::function<float(float)> curve;
    // A pointer, because std::type_info cannot be copied. The object that typeid yields lives
    // until the program ends, so the pointer stays valid.
    const std::type_info* reverseType;
};

// CURVE is an unqualified name, found through the using-directive for tweenfunc. The macro fits
// eases whose create takes the inner action alone and whose curve takes the progress alone; rows
// with a rate, a period or control values are written out.
#define PLAIN(CLASS, CURVE, REVERSE) \
    EaseCase{#CLASS, [](ActionInterval* a) -> ActionEase* { return CLASS::create(a); }, CURVE, &typeid(REVERSE)}

// Rows hold factories, not actions: wrap is called inside the test, so no action is created during
// static initialisation. Where a parameter goes to create, the curve must repeat the same number,
// as 2.5 for EaseIn; where create is left to its default, the curve names that default, as 0.3 for
// EaseElasticIn.
const EaseCase kEaseCases[] = {
    EaseCase{"EaseIn", [](ActionInterval* a) -> ActionEase* { return EaseIn::create(a, 2.5f); },
             [](float t) { return easeIn(t, 2.5f); }, &typeid(EaseIn)},
    EaseCase{"EaseOut", [](ActionInterval* a) -> ActionEase* { return EaseOut::create(a, 2.5f); },
             [](float t) { return easeOut(t, 2.5f); }, &typeid(EaseOut)},
    EaseCase{"EaseInOut", [](ActionInterval* a) -> ActionEase* { return EaseInOut::create(a, 3.0f); },
             [](float t) { return easeInOut(t, 3.0f); }, &typeid(EaseInOut)},
    PLAIN(EaseExponentialIn, expoEaseIn, EaseExponentialOut),
    PLAIN(EaseExponentialOut, expoEaseOut, EaseExponentialIn),
    PLAIN(EaseExponentialInOut, expoEaseInOut, EaseExponentialInOut),
    PLAIN(EaseSineIn, sineEaseIn, EaseSineOut),
    PLAIN(EaseSineOut, sineEaseOut, EaseSineIn),
    PLAIN(EaseSineInOut, sineEaseInOut, EaseSineInOut),
    EaseCase{"EaseElasticIn", [](ActionInterval* a) -> ActionEase* { return EaseElasticIn::create(a); },
             [](float t) { return elasticEaseIn(t, 0.3f); }, &typeid(EaseElasticOut)},
    EaseCase{"EaseElasticOut", [](ActionInterval* a) -> ActionEase* { return EaseElasticOut::create(a, 0.45f); },
             [](float t) { return elasticEaseOut(t, 0.45f); }, &typeid(EaseElasticIn)},
    EaseCase{"EaseElasticInOut", [](ActionInterval* a) -> ActionEase* { return EaseElasticInOut::create(a); },
             [](float t) { return elasticEaseInOut(t, 0.3f); }, &typeid(EaseElasticInOut)},
    PLAIN(EaseBounceIn, bounceEaseIn, EaseBounceOut),
    PLAIN(EaseBounceOut, bounceEaseOut, EaseBounceIn),
    PLAIN(EaseBounceInOut, bounceEaseInOut, EaseBounceInOut),
    PLAIN(EaseBackIn, backEaseIn, EaseBackOut),
    PLAIN(EaseBackOut, backEaseOut, EaseBackIn),
    PLAIN(EaseBackInOut, backEaseInOut, EaseBackInOut),
    // These families keep their class on reverse.
    PLAIN(EaseQuadraticActionIn, quadraticIn, EaseQuadraticActionIn),
    PLAIN(EaseQuadraticActionOut, quadraticOut, EaseQuadraticActionOut),
    PLAIN(EaseQuadraticActionInOut, quadraticInOut, EaseQuadraticActionInOut),
    PLAIN(EaseQuarticActionIn, quartEaseIn, EaseQuarticActionIn),
    PLAIN(EaseQuarticActionOut, quartEaseOut, EaseQuarticActionOut),
    PLAIN(EaseQuarticActionInOut, quartEaseInOut, EaseQuarticActionInOut),
    PLAIN(EaseQuinticActionIn, quintEaseIn, EaseQuinticActionIn),
    PLAIN(EaseQuinticActionOut, quintEaseOut, EaseQuinticActionOut),
    PLAIN(EaseQuinticActionInOut, quintEaseInOut, EaseQuinticActionInOut),
    PLAIN(EaseCircleActionIn, circEaseIn, EaseCircleActionIn),
    PLAIN(EaseCircleActionOut, circEaseOut, EaseCircleActionOut),
    PLAIN(EaseCircleActionInOut, circEaseInOut, EaseCircleActionInOut),
    PLAIN(EaseCubicActionIn, cubicEaseIn, EaseCubicActionIn),
    PLAIN(EaseCubicActionOut, cubicEaseOut, EaseCubicActionOut),
    PLAIN(EaseCubicActionInOut, cubicEaseInOut, EaseCubicActionInOut),
    EaseCase{"EaseBezierAction",
             [](ActionInterval* a) -> ActionEase* {
                 EaseBezierAction* ease = EaseBezierAction::create(a);
                 // The control values are set after create and before the action runs, and must
                 // match those in the curve of this row. The two middle values differ, so
                 // exchanging them would change the result at 0.25.
                 ease->setBezierParamer(0.0f, 0.8f, 0.3f, 1.0f);
                 return ease;
             },
             [](float t) { return bezieratFunction(0.0f, 0.8f, 0.3f, 1.0f, t); }, &typeid(EaseBezierAction)},
};

#undef PLAIN

class ActionEaseTableTest : public test::ActionTest, public ::testing::WithParamInterface<EaseCase> {};

// Runs the wrapped probe to its end, then reverses and clones the finished ease, which shows that
// neither operation needs a current target.
TEST_P(ActionEaseTableTest, InnerActionSeesTheCurveAndCopiesKeepTheFamily) {
    const EaseCase& row = GetParam();
    ProbeAction* inner = ProbeAction::create("inner", 2.0f, &journal);
    ActionEase* ease = row.wrap(inner);
    ASSERT_NE(ease, nullptr);
    // The ease takes its length from the inner action.
    EXPECT_EQ(ease->getDuration(), 2.0f);
    EXPECT_EQ(ease->getInnerAction(), inner);

    Node* node = makeNode();
    run(ease, node);
    EXPECT_EQ(inner->getTarget(), node);
    // The first frame starts the clock at 0 whatever its time. The others bring the elapsed time
    // to 0.5, 1, 1.25 and 2 s, which over a duration of 2 s gives the fractions below, exact in
    // binary.
    frames({0.0f, 0.5f, 0.5f, 0.25f, 0.75f});
    const float progress[] = {0.0f, 0.25f, 0.5f, 0.625f, 1.0f};
    // ASSERT rather than EXPECT, because with too few updates the loop would read past the end of
    // the journal.
    ASSERT_EQ(journal.updates.size(), std::size(progress));
    for (size_t i = 0; i < std::size(progress); ++i) {
        EXPECT_FLOAT_EQ(journal.updates[i], row.curve(progress[i])) << row.name << " at " << progress[i];
    }
    // The ease ran on its own clock: the inner one never moved.
    EXPECT_EQ(inner->getElapsed(), 0.0f);
    // The ease drives the inner action through update, so no step entry may appear.
    EXPECT_EQ(journal.only("step:inner").size(), 0u);
    // Stopped by the manager, inner first.
    EXPECT_EQ(journal.only("stop:"), (std::vector<std::string>{"stop:inner"}));
    EXPECT_EQ(ease->getTarget(), nullptr);

    ActionEase* reversed = ease->reverse();
    ASSERT_NE(reversed, nullptr);
    // typeid on the dereferenced pointer gives the dynamic class of the object, not ActionEase,
    // the static type of the pointer.
    EXPECT_EQ(typeid(*reversed), *row.reverseType) << row.name;
    // The reverse needs an inner action of its own: one shared by two eases would have a single
    // target and a single state for both.
    EXPECT_NE(reversed->getInnerAction(), inner);

    ActionEase* copy = ease->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(typeid(*copy), typeid(*ease));
    EXPECT_NE(copy->getInnerAction(), inner);
    // The copy's probe writes to the same journal, so the old entries are dropped. Index 1 below
    // is then the copy's second frame: 1 s of 2 s, progress 0.5.
    journal.updates.clear();
    run(copy, makeNode());
    frames({0.0f, 1.0f});
    ASSERT_EQ(journal.updates.size(), 2u);
    EXPECT_FLOAT_EQ(journal.updates[1], row.curve(0.5f)) << row.name;
    EXPECT_EQ(inner->lastUpdate, row.curve(1.0f)); // the original's inner did not move
}

INSTANTIATE_TEST_SUITE_P(Families, ActionEaseTableTest, ::testing::ValuesIn(kEaseCases),
                         [](const ::testing::TestParamInfo<EaseCase>& info) { return info.param.name; });

class ActionEaseTest : public test::ActionTest {};

TEST_F(ActionEaseTest, RateAndPeriodOfTheReverse) {
    // A rate is reversed as its reciprocal: 2 becomes 0.5, and a second reverse restores 2. Powers
    // of two have exact reciprocals in binary, so EXPECT_EQ is good enough here.
    auto* in = EaseIn::create(MoveBy::create(1, Vec2(1, 0)), 2.0f);
    EXPECT_EQ(in->reverse()->getRate(), 0.5f);
    EXPECT_EQ(in->reverse()->reverse()->getRate(), 2.0f);
    EXPECT_EQ(EaseOut::create(MoveBy::create(1, Vec2(1, 0)), 4.0f)->reverse()->getRate(), 0.25f);
    // The in-out form keeps its rate of 3 on reverse, where a reciprocal would give about 0.333.
    EXPECT_EQ(EaseInOut::create(MoveBy::create(1, Vec2(1, 0)), 3.0f)->reverse()->getRate(), 3.0f);

    // Without a period argument create uses 0.3. A period, unlike a rate, passes to the reverse
    // unchanged, as the 0.7 below shows.
    auto* elastic = EaseElasticInOut::create(MoveBy::create(1, Vec2(1, 0)));
    EXPECT_EQ(elastic->getPeriod(), 0.3f);
    EXPECT_EQ(EaseElasticIn::create(MoveBy::create(1, Vec2(1, 0)), 0.7f)->reverse()->getPeriod(), 0.7f);
}

TEST_F(ActionEaseTest, BezierReversesItsControlValues) {
    auto* ease = EaseBezierAction::create(ProbeAction::create("inner", 1.0f, &journal));
    ease->setBezierParamer(0.0f, 0.5f, 0.5f, 1.0f);
    EaseBezierAction* reversed = ease->reverse();
    ProbeAction* probe = ProbeAction::create("probe", 1.0f, &journal);
    auto* check = EaseBezierAction::create(probe);
    // The control values of ease in the opposite order, set by hand as the reference for what
    // reverse produced.
    check->setBezierParamer(1.0f, 0.5f, 0.5f, 0.0f);
    // The reverse passes its first value at 0 and its last at 1, like check.
    for (float t : {0.0f, 0.3f, 1.0f}) {
        // Both eases are driven by hand, without the manager, so a given progress can be asked for
        // directly. Each is started first to have a target.
        reversed->startWithTarget(makeNode());
        reversed->update(t);
        // Both probes append to one journal, so the value of the reverse is saved before check
        // adds its own.
        float seen = journal.updates.back();
        check->startWithTarget(makeNode());
        check->update(t);
        EXPECT_EQ(seen, journal.updates.back()) << t;
    }
    // The first entry is the reverse at 0, the last is check at 1. The comparison in the loop ties
    // that last value to the reverse as well.
    EXPECT_EQ(journal.updates[0], 1.0f);
    EXPECT_EQ(journal.updates.back(), 0.0f);
}

TEST_F(ActionEaseTest, ExponentialInEndsAThousandthShortAndOvershootsReachTheNode) {
    Node* node = makeNode();
    node->setPosition(0, 0);
    // At progress 1 this curve gives 0.999, and the ease passes it on uncorrected. A distance of
    // 1000 turns the missing thousandth into one whole unit: 999.
    run(EaseExponentialIn::create(MoveBy::create(1, Vec2(1000, 0))), node);
    frames({0.0f, 1.0f});
    EXPECT_FLOAT_EQ(node->getPosition().x, 999.0f);

    // MoveTo starts from where the node stands, so the position is reset first.
    node->setPosition(0, 0);
    // This curve rises above 1 before it settles. Halfway the node is beyond 100, which shows that
    // neither the ease nor the move clamps the value; at the end it is back at 100.
    run(EaseBackOut::create(MoveTo::create(1, Vec2(100, 0))), node);
    frames({0.0f, 0.5f});
    EXPECT_GT(node->getPosition().x, 100.0f);
    frames({0.5f});
    EXPECT_FLOAT_EQ(node->getPosition().x, 100.0f);
}

TEST_F(ActionEaseTest, PlainRateEaseRunsUnchangedButCannotBeCopied) {
    test::LogCapture::expectBrokenPrecondition("clone() is not supported on this ease");
    test::LogCapture::expectBrokenPrecondition("reverse() is not supported on this ease");
    ProbeAction* inner = ProbeAction::create("inner", 1.0f, &journal);
    // A rate of 3 would show if it were applied as a power: 0.25 cubed is about 0.016, yet the
    // probe receives 0.25.
    EaseRateAction* rate = EaseRateAction::create(inner, 3.0f);
    run(rate, makeNode());
    frames({0.0f, 0.25f});
    EXPECT_EQ(journal.updates, (std::vector<float>{0.0f, 0.25f}));

    // The capture begins after the run, so the count of two covers clone and reverse alone. That
    // count also has to be taken before the null creations below, which log lines of their own.
    test::LogCapture log;
    EXPECT_EQ(rate->clone(), nullptr);
    EXPECT_EQ(rate->reverse(), nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2.0f), nullptr);
    EXPECT_EQ(EaseElasticOut::create(nullptr), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: action couldn't be nullptr!"));
}

TEST_F(ActionEaseTest, RestartingTheEaseRestartsTheInnerAction) {
    ProbeAction* inner = ProbeAction::create("inner", 1.0f, &journal);
    EaseSineOut* ease = EaseSineOut::create(inner);
    Node* first = makeNode();
    Node* second = makeNode();
    run(ease, first);
    frames({0.0f, 1.0f});
    // The ease has finished on the first node by now, and the same object is started again. Its
    // start has to reach the inner action too, or the journal would hold a single start entry and
    // the probe would not aim at the second node.
    run(ease, second);
    EXPECT_EQ(inner->getTarget(), second);
    EXPECT_EQ(journal.only("start:"), (std::vector<std::string>{"start:inner", "start:inner"}));
}

} // namespace
} // namespace tess
