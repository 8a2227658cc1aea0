// Ease actions: run an interval action (the inner action) along an easing
// curve of TweenFunction.h.
//
// The ease keeps its own clock: each step it computes its plain progress t
// and hands the inner action update(curve(t)); the inner action's own step
// and clock are never used. Values outside 0..1 (back and elastic overshoot)
// reach the inner action unchanged. Starting the ease starts the inner
// action on the same node; stopping it stops the inner action first.
//
// Reverse wraps the inner action's reverse: the exponential, sine, elastic,
// bounce and back families swap In and Out, the quadratic, quartic, quintic,
// circle and cubic families keep their class; EaseIn and EaseOut take the
// reciprocal rate. The family bases (ActionEase, EaseRateAction,
// EaseElastic, EaseBounce) cannot be cloned or reversed.
//
// Ownership: the ease holds one reference on its inner action. Threads:
// main thread only. Failure: a null inner action is a broken precondition
// and create returns null.
#pragma once

#include "engine/2d/ActionInterval.h"

namespace tess {

class ActionEase : public ActionInterval {
public:
    bool isConfinedToTarget() const override { return _inner != nullptr && _inner->isConfinedToTarget(); }
    bool readsAtTicks() const override { return _inner != nullptr && _inner->readsAtTicks(); }
    float smoothStepSeconds() const override { return _inner != nullptr ? _inner->smoothStepSeconds() : 0.0f; }
    // Not supported on the base.
    ActionEase* clone() const override;
    ActionEase* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Hands t to the inner action unchanged.
    void update(float time) override;
    // The inner action; no reference is added.
    virtual ActionInterval* getInnerAction();

    [[nodiscard]] bool initWithAction(ActionInterval* action);
    ~ActionEase() override;

protected:
    ActionEase() = default;

    ActionInterval* _inner = nullptr; // one reference
};

// An ease with a rate; runs with t unchanged when made directly.
class EaseRateAction : public ActionEase {
public:
    static EaseRateAction* create(ActionInterval* action, float rate);

    void setRate(float rate) { _rate = rate; }
    float getRate() const { return _rate; }

    // Not supported.
    EaseRateAction* clone() const override;
    EaseRateAction* reverse() const override;

    [[nodiscard]] bool initWithAction(ActionInterval* action, float rate);

protected:
    EaseRateAction() = default;

    float _rate = 0.0f;
};

#define TESS_DECLARE_RATE_EASE(CLASS)                                                             \
    class CLASS : public EaseRateAction {                                                         \
    public:                                                                                       \
        static CLASS* create(ActionInterval* action, float rate);                                 \
        CLASS* clone() const override;                                                            \
        CLASS* reverse() const override;                                                          \
        void update(float time) override;                                                         \
                                                                                                  \
    protected:                                                                                    \
        CLASS() = default;                                                                        \
    };

// t^rate; reverse: rate 1/rate.
TESS_DECLARE_RATE_EASE(EaseIn)
// t^(1/rate); reverse: rate 1/rate.
TESS_DECLARE_RATE_EASE(EaseOut)
// Both halves; reverse keeps the rate.
TESS_DECLARE_RATE_EASE(EaseInOut)

#undef TESS_DECLARE_RATE_EASE

// The curves without a parameter.
#define TESS_DECLARE_PLAIN_EASE(CLASS)                                                            \
    class CLASS : public ActionEase {                                                             \
    public:                                                                                       \
        static CLASS* create(ActionInterval* action);                                             \
        CLASS* clone() const override;                                                            \
        ActionEase* reverse() const override;                                                     \
        void update(float time) override;                                                         \
                                                                                                  \
    protected:                                                                                    \
        CLASS() = default;                                                                        \
    };

TESS_DECLARE_PLAIN_EASE(EaseExponentialIn)
TESS_DECLARE_PLAIN_EASE(EaseExponentialOut)
TESS_DECLARE_PLAIN_EASE(EaseExponentialInOut)
TESS_DECLARE_PLAIN_EASE(EaseSineIn)
TESS_DECLARE_PLAIN_EASE(EaseSineOut)
TESS_DECLARE_PLAIN_EASE(EaseSineInOut)
TESS_DECLARE_PLAIN_EASE(EaseBackIn)
TESS_DECLARE_PLAIN_EASE(EaseBackOut)
TESS_DECLARE_PLAIN_EASE(EaseBackInOut)
TESS_DECLARE_PLAIN_EASE(EaseQuadraticActionIn)
TESS_DECLARE_PLAIN_EASE(EaseQuadraticActionOut)
TESS_DECLARE_PLAIN_EASE(EaseQuadraticActionInOut)
TESS_DECLARE_PLAIN_EASE(EaseQuarticActionIn)
TESS_DECLARE_PLAIN_EASE(EaseQuarticActionOut)
TESS_DECLARE_PLAIN_EASE(EaseQuarticActionInOut)
TESS_DECLARE_PLAIN_EASE(EaseQuinticActionIn)
TESS_DECLARE_PLAIN_EASE(EaseQuinticActionOut)
TESS_DECLARE_PLAIN_EASE(EaseQuinticActionInOut)
TESS_DECLARE_PLAIN_EASE(EaseCircleActionIn)
TESS_DECLARE_PLAIN_EASE(EaseCircleActionOut)
TESS_DECLARE_PLAIN_EASE(EaseCircleActionInOut)
TESS_DECLARE_PLAIN_EASE(EaseCubicActionIn)
TESS_DECLARE_PLAIN_EASE(EaseCubicActionOut)
TESS_DECLARE_PLAIN_EASE(EaseCubicActionInOut)

#undef TESS_DECLARE_PLAIN_EASE

// An ease with a period (0.3 when not given).
class EaseElastic : public ActionEase {
public:
    static constexpr float kDefaultPeriod = 0.3f;

    float getPeriod() const { return _period; }
    void setPeriod(float period) { _period = period; }

    // Not supported.
    EaseElastic* clone() const override;
    EaseElastic* reverse() const override;

    [[nodiscard]] bool initWithAction(ActionInterval* action, float period = kDefaultPeriod);

protected:
    EaseElastic() = default;

    float _period = kDefaultPeriod;
};

#define TESS_DECLARE_ELASTIC_EASE(CLASS)                                                          \
    class CLASS : public EaseElastic {                                                            \
    public:                                                                                       \
        static CLASS* create(ActionInterval* action);                                             \
        static CLASS* create(ActionInterval* action, float period);                               \
        CLASS* clone() const override;                                                            \
        EaseElastic* reverse() const override;                                                    \
        void update(float time) override;                                                         \
                                                                                                  \
    protected:                                                                                    \
        CLASS() = default;                                                                        \
    };

TESS_DECLARE_ELASTIC_EASE(EaseElasticIn)
TESS_DECLARE_ELASTIC_EASE(EaseElasticOut)
TESS_DECLARE_ELASTIC_EASE(EaseElasticInOut)

#undef TESS_DECLARE_ELASTIC_EASE

class EaseBounce : public ActionEase {
public:
    // Not supported.
    EaseBounce* clone() const override;
    EaseBounce* reverse() const override;

protected:
    EaseBounce() = default;
};

#define TESS_DECLARE_BOUNCE_EASE(CLASS)                                                           \
    class CLASS : public EaseBounce {                                                             \
    public:                                                                                       \
        static CLASS* create(ActionInterval* action);                                             \
        CLASS* clone() const override;                                                            \
        EaseBounce* reverse() const override;                                                     \
        void update(float time) override;                                                         \
                                                                                                  \
    protected:                                                                                    \
        CLASS() = default;                                                                        \
    };

TESS_DECLARE_BOUNCE_EASE(EaseBounceIn)
TESS_DECLARE_BOUNCE_EASE(EaseBounceOut)
TESS_DECLARE_BOUNCE_EASE(EaseBounceInOut)

#undef TESS_DECLARE_BOUNCE_EASE

// A one-dimensional cubic Bezier through four control values of the output,
// given by setBezierParamer right after create (all 0 until then). Its
// reverse takes the values in reverse order.
class EaseBezierAction : public ActionEase {
public:
    static EaseBezierAction* create(ActionInterval* action);

    virtual void setBezierParamer(float p0, float p1, float p2, float p3);

    EaseBezierAction* clone() const override;
    EaseBezierAction* reverse() const override;
    void update(float time) override;

protected:
    EaseBezierAction() = default;

    float _p0 = 0.0f;
    float _p1 = 0.0f;
    float _p2 = 0.0f;
    float _p3 = 0.0f;
};

} // namespace tess
