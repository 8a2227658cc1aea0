// The two touch listeners.
//
// One-by-one: the dispatcher offers each touch of a began phase to
// onTouchBegan; a true answer claims the touch, so that its moved, ended
// and cancelled phases follow to this listener. With swallow set, a touch
// this listener claims is taken out of the event before later listeners
// see it. The claimed touches are kept (not retained) by the dispatcher.
//
// All at once: each phase's touches, as one list, to the matching callback.
//
// Neither has an on-event callback: the dispatcher calls the touch
// callbacks itself. Main thread only.
#pragma once

#include "engine/base/EventListener.h"

#include <functional>
#include <string>
#include <vector>

namespace tess {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID; // "__ts_touch_one_by_one"

    using TouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();

    // Needs onTouchBegan.
    bool checkAvailable() override;
    // Copies the callbacks, the claimed touches, the swallow and
    // single-press flags as they are now; later claims of either listener
    // stay its own.
    EventListenerTouchOneByOne* clone() override;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }
    // A control that starts something takes no second press of a double
    // click (engine/base/DoubleClick.h): the press is taken by nothing.
    void setTakesSinglePress(bool single) { _singlePress = single; }
    bool takesSinglePress() const { return _singlePress; }
    // Answers, without side effects, whether onTouchBegan would claim the
    // touch; asked only of a listener that appeared during a double click.
    // Empty: it would claim any touch.
    std::function<bool(Touch*)> wouldClaim;

    TouchBeganCallback onTouchBegan;
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

    // Written by the dispatcher as touches are claimed and end.
    std::vector<Touch*> _claimedTouches;

protected:
    friend class EventListener;
    EventListenerTouchOneByOne();
    ~EventListenerTouchOneByOne() override;
    bool init();

private:
    bool _needSwallow = false;
    bool _singlePress = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID; // "__ts_touch_all_at_once"

    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();

    // Needs at least one of the four callbacks.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;

protected:
    friend class EventListener;
    EventListenerTouchAllAtOnce();
    ~EventListenerTouchAllAtOnce() override;
    bool init();
};

} // namespace tess
