// The timers the Scheduler runs: a callback fired on a target every
// interval seconds, repeat + 1 times (or until removed when repeat is
// kRepeatForever), after an optional first delay.
//
// A timer's first update only starts its clock. Afterwards each update adds
// its delta time; a positive interval catches up (one long frame fires the
// timer several times, each trigger receiving the interval), an interval of
// 0 or less fires once per update with everything accumulated since the
// last trigger. A timer whose count is used up cancels itself, which asks
// its scheduler to remove it.
//
// Timers are created, owned and destroyed by the Scheduler (its arrays hold
// the only reference); neither the target nor the scheduler is retained.
// Main thread only.
#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <string>

namespace tess {

class Scheduler;

// A timer whose repeat count is this never stops by counting.
constexpr unsigned int kRepeatForever = 0xFFFFFFFEu;

// A member function of a Ref target taking the elapsed seconds.
using ScheduleSelector = void (Ref::*)(float);

class Timer : public Ref {
public:
    // Restarts the clock (the next update only starts it) with new settings;
    // the count of triggers so far is kept.
    void setupTimerWithInterval(float interval, unsigned int repeat, float delay);

    void update(float dt);
    // Seconds of scheduler time until an update would trigger it; 0 when
    // the next update must run it (not started yet, or due every update).
    float secondsUntilDue() const;

    float getInterval() const { return _interval; }
    // Triggered at every update for ever (interval 0 or less), its delay
    // over.
    bool isEveryPass() const { return _runForever && _interval <= 0.0f && !_useDelay; }
    // Replaces the interval only: elapsed time, counts and delay stay.
    void setInterval(float interval) { _interval = interval; }

    virtual void trigger(float dt) = 0;
    virtual void cancel() = 0;

protected:
    Timer() = default;

    Scheduler* _scheduler = nullptr; // not retained
    float _elapsed = -1.0f;          // exactly -1: not started
    bool _runForever = false;
    bool _useDelay = false;          // the first delay is still pending
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;        // triggers after the first one
    float _delay = 0.0f;
    float _interval = 0.0f;          // 0 or less: once per update
};

// Fires a member function of a Ref target.
class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector() = default;

    bool initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target,
                          float interval, unsigned int repeat, float delay);

    ScheduleSelector getSelector() const { return _selector; }

    void trigger(float dt) override;
    // Asks the scheduler to remove this selector from the target.
    void cancel() override;

private:
    Ref* _target = nullptr; // not retained
    ScheduleSelector _selector = nullptr;
};

// Fires a function registered under a text key on an untyped target.
class TimerTargetCallback : public Timer {
public:
    TimerTargetCallback() = default;

    bool initWithCallback(Scheduler* scheduler, const std::function<void(float)>& callback,
                          void* target, const std::string& key, float interval,
                          unsigned int repeat, float delay);

    const std::string& getKey() const { return _key; }

    void trigger(float dt) override;
    // Asks the scheduler to remove this key from the target.
    void cancel() override;

private:
    void* _target = nullptr; // not retained
    std::function<void(float)> _callback;
    std::string _key;
};

// Hands a schedule event for a script handler to the registered script
// engine; does nothing when there is none.
class TimerScriptHandler : public Timer {
public:
    TimerScriptHandler() = default;

    bool initWithScriptHandler(int handler, float interval);

    int getScriptHandler() const { return _scriptHandler; }

    void trigger(float dt) override;
    // Script timers are removed only through their schedule entry.
    void cancel() override {}

private:
    int _scriptHandler = 0;
};

} // namespace tess
