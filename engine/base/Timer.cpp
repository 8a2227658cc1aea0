/*
 * Turns the scheduler's delta times into triggers. The base class keeps the clock and the count in
 * update(), while the subclasses say what a trigger calls and how a cancel reaches the scheduler.
 * An init method must run first, since it supplies the target and the settings that update()
 * relies on.
 */
#include "engine/base/Timer.h"

#include "engine/base/Scheduler.h"
#include "engine/base/ScriptSupport.h"

namespace tess {

void Timer::setupTimerWithInterval(float interval, unsigned int repeat, float delay) {
    // The count is not touched here; the next update clears it as it starts the clock.
    _elapsed = -1.0f;
    _interval = interval;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == kRepeatForever;
}

float Timer::secondsUntilDue() const {
    if (_elapsed == -1.0f) {
        return 0.0f;
    }
    // While the first delay is pending it alone decides: with delay 3, interval 1 and 2 seconds
    // elapsed, the answer is 1. An interval of 0 or less gives 0.
    const float due = _useDelay ? _delay : _interval;
    return due > _elapsed ? due - _elapsed : 0.0f;
}

void Timer::update(float dt) {
    if (_elapsed == -1.0f) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    _elapsed += dt;

    if (_useDelay) {
        if (_elapsed < _delay) {
            return;
        }
        trigger(_delay);
        // Time beyond the delay counts towards the interval. With delay 1, interval 0.5 and 2.25
        // elapsed, this trigger leaves 1.25, and the loop below fires twice more and keeps 0.25.
        _elapsed = _elapsed - _delay;
        _timesExecuted += 1;
        _useDelay = false;
        if (!_runForever && _timesExecuted > _repeat) {
            cancel();
            return;
        }
    }

    // Without a positive interval, all the elapsed time becomes the interval, so the loop fires
    // once and ends with 0 left.
    const float interval = _interval > 0.0f ? _interval : _elapsed;
    while (_elapsed >= interval) {
        trigger(interval);
        const float remaining = _elapsed - interval;
        // An interval too small to change the accumulated time would repeat
        // forever and freeze the frame: fire once and keep the rest.
        const bool stuck = remaining == _elapsed;
        _elapsed = remaining;
        _timesExecuted += 1;
        // The count already includes this trigger, so a repeat of 2 cancels after the third. No
        // member is used after cancel(), which may lead the scheduler to drop this timer.
        if (!_runForever && _timesExecuted > _repeat) {
            cancel();
            break;
        }
        if (_elapsed <= 0.0f || stuck) {
            break;
        }
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, ScheduleSelector selector,
                                           Ref* target, float interval, unsigned int repeat,
                                           float delay) {
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(interval, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt) {
    if (_target != nullptr && _selector != nullptr) {
        (_target->*_selector)(dt);
    }
}

void TimerTargetSelector::cancel() {
    if (_scheduler != nullptr) {
        // The scheduler finds the timer by selector and target, so both must be the pair it was
        // scheduled with.
        _scheduler->unschedule(_selector, _target);
    }
}

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler,
                                           const std::function<void(float)>& callback,
                                           void* target, const std::string& key, float interval,
                                           unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _callback = callback;
    _key = key;
    setupTimerWithInterval(interval, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger(float dt) {
    // An empty std::function would throw when called, so it is skipped; the update still counts
    // the trigger.
    if (_callback) {
        _callback(dt);
    }
}

void TimerTargetCallback::cancel() {
    if (_scheduler != nullptr) {
        _scheduler->unschedule(_key, _target);
    }
}

bool TimerScriptHandler::initWithScriptHandler(int handler, float interval) {
    _scriptHandler = handler;
    _elapsed = -1.0f;
    _interval = interval;
    return true;
}

void TimerScriptHandler::trigger(float dt) {
    if (_scriptHandler == 0) {
        return;
    }
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (engine == nullptr) {
        return;
    }
    // The record and the event live on this stack frame, so the engine may use their pointers only
    // during sendEvent().
    SchedulerScriptData data(_scriptHandler, dt, nullptr);
    ScriptEvent event(kScheduleEvent, &data);
    engine->sendEvent(&event);
}

} // namespace tess
