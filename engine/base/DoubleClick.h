// The engine's one rule for a double click, applied by the event dispatcher
// to every touch that begins.
//
// A press that comes within kSeconds of the click before (since that one was
// let go, within kRadius of where it began: a drag is no click) and within
// kRadius of where that one began is the second click of a double click.
// It goes only to the listeners that took the first one: a button pressed
// twice takes both presses (a control that sends on every
// press keeps doing so). Whatever appeared since the first press (a node
// that entered the stage, was shown again or took a new role, a listener
// registered since) takes no press in that time: when the second press
// would land on it, the press is taken by nothing at all, so neither the new
// box nor the control beneath it acts. A listener that takes a single press
// (a control that starts something, `setTakesSinglePress`) takes no second
// one either. Any other listener is passed over.
//
// What "appeared since" means is a count, not a time, so that a press and
// what it brings up within one tick of a stepped test clock still come in
// order: every appearance takes the next value of one process-wide count
// (nextAppearance), and the press keeps the value it began under.
//
// Main thread only, like the dispatcher that owns it.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tess {

class EventListener;
class Touch;

// The count's value now, and the next one for something that appears.
uint64_t appearanceNow();
uint64_t nextAppearance();

class DoubleClick {
public:
    // How close after the first press a second one is the same double click:
    // seconds of the engine clock, and design units from the first one's
    // start (about five window pixels at the program's start-up size).
    static constexpr double kSeconds = 0.5;
    static constexpr float kRadius = 6.0f;
    // Logged for a second press that nothing takes.
    static constexpr const char* kNotTaken = "EventDispatcher: the second press of a double click is not taken";

    // What a listener is offered of a second press.
    enum class Offer {
        Press,     // the press, as any touch
        PassOver,  // nothing; the press goes on to the listeners behind
        TakeNone,  // nothing; nobody behind is offered the press either
    };

    // Whether a touch that begins now is the second press of a double click
    // (when it is, the dispatcher asks offerTo for each listener). Starts a
    // new record for the touch either way.
    bool began(Touch* touch);
    // For a second press: what the listener is offered. wouldTake answers,
    // without side effects, whether the listener would take the touch
    // (empty: it takes every touch it is offered).
    Offer offerTo(EventListener* listener, const std::function<bool()>& wouldTake) const;
    // Whether the all-at-once listeners (which claim nothing, so the press
    // reaches all of them or none) may see this second press: only when the
    // first reached them and none of them appeared since.
    bool allAtOnceMayTake(const std::vector<EventListener*>& listeners) const;

    // A touch that no listener is to see, in this phase or any later one:
    // a second press that nothing takes. Forgotten when the touch ends.
    void withhold(const Touch* touch);
    bool isWithheld(const Touch* touch) const;
    // A touch kept from the all-at-once listeners only, in every phase.
    void keepFromAllAtOnce(const Touch* touch);
    bool isKeptFromAllAtOnce(const Touch* touch) const;

    // What took the touch that began last.
    void claimedBy(const Touch* touch, EventListener* listener);
    void reachedAllAtOnce(const Touch* touch);
    // After a second press has been offered: logs kNotTaken when nothing
    // took it.
    void secondPressDealt(const Touch* touch) const;
    // The double-click time runs from when a press is let go; one let go
    // away from where it began was a drag and starts no double click.
    void ended(const Touch* touch);

private:
    struct Press {
        const Touch* touch = nullptr; // compared only, never read
        bool valid = false;
        int64_t at = 0;               // engine clock, monotonic microseconds
        Vec2 where;                   // view coordinates of its start
        uint64_t appearance = 0;      // the count when it began
        std::vector<RefPtr<EventListener>> takers;
        bool reachedAllAtOnce = false;
    };
    static constexpr int64_t kMicros = static_cast<int64_t>(kSeconds * 1000000);
    bool appearedSince(EventListener* listener) const;

    Press _previous; // the press before the one that began last
    Press _current;  // the one that began last
    // Compared only, never read.
    std::vector<const Touch*> _withheld;
    std::vector<const Touch*> _keptFromAllAtOnce;
};

} // namespace tess
