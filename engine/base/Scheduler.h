// The engine's per-frame clock: timers, per-frame updates by priority,
// pausing of targets, script-handler timers and the main-thread queue.
//
// The Director owns one Scheduler and calls update(dt) once per frame on the
// main thread. One pass runs, in this order: the per-frame updates (negative
// priorities, then 0 in arrival order, then positive; lower first), every
// timer of every target in the order the targets were first scheduled, the
// removals deferred during the pass, the script-handler timers, and last the
// functions other threads queued with performFunctionInMainThread.
//
// Threads: performFunctionInMainThread may be called from any thread;
// everything else belongs to the main thread and takes no lock.
//
// Ownership: the scheduler owns its timers, entries and records; it retains
// neither targets nor what callbacks capture. Whoever schedules on a target
// removes everything of that target (unscheduleAllForTarget) before the
// target is destroyed.
//
// Failure: broken preconditions (null targets, empty keys) are logged as
// "Assert failed: ..." and the call has no effect. Removing what is not
// scheduled does nothing.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/ScriptSupport.h"
#include "engine/base/Timer.h"
#include "engine/base/TsArray.h"
#include "engine/base/Vector.h"

#include <atomic>
#include <climits>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tess {

// A script-handler timer: the entry holds its TimerScriptHandler, which
// the pass advances while the entry is neither paused nor marked.
class SchedulerScriptHandlerEntry : public ScriptHandlerEntry {
public:
    // Autoreleased; the id is the next of the process-wide entry counter.
    static SchedulerScriptHandlerEntry* create(int handler, float interval, bool paused);
    // Releases the timer.
    ~SchedulerScriptHandlerEntry() override;

    TimerScriptHandler* getTimer() const { return _timer; }
    bool isPaused() const { return _paused; }
    bool isMarkedForDeletion() const { return _markedForDeletion; }
    void markedForDeletion() { _markedForDeletion = true; }

private:
    explicit SchedulerScriptHandlerEntry(int handler) : ScriptHandlerEntry(handler) {}

    TimerScriptHandler* _timer = nullptr; // owned, one reference
    bool _paused = false;
    bool _markedForDeletion = false;
};

// One per-frame update: at most one per target, in one of three lists.
struct _listEntry {
    _listEntry* prev = nullptr; // the head's prev is the last entry
    _listEntry* next = nullptr; // null at the end
    std::function<void(float)> callback;
    void* target = nullptr;     // not retained
    int priority = 0;
    bool paused = false;
    bool markedForDeletion = false; // removed during a pass: skipped, freed at its end
    std::function<bool()> idle;     // true: the update has nothing to do (null: never)
};

// The timers of one target.
struct _hashSelectorEntry {
    _tsArray* timers = nullptr;  // in scheduling order; holds one reference each
    void* target = nullptr;
    int timerIndex = 0;          // the timer being updated in the timer pass
    Timer* currentTimer = nullptr;
    bool currentTimerSalvaged = false; // removed in its own update; kept alive to its end
    bool paused = false;
    std::function<bool()> idle; // true: its every-pass timers have nothing to do (null: never)
    // Links the entries in the order they were added, for the timer pass.
    _hashSelectorEntry* previousInOrder = nullptr;
    _hashSelectorEntry* nextInOrder = nullptr;
};

class Scheduler : public Ref {
public:
    // The priority of the engine's own updates (the action manager).
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    // The lowest priority meant for anything else.
    static constexpr int PRIORITY_NON_SYSTEM_MIN = PRIORITY_SYSTEM + 1;

    Scheduler();
    // Removes everything; queued main-thread functions are dropped unrun.
    ~Scheduler() override;

    // --- timers -----------------------------------------------------------

    // A keyed timer on target. Scheduling a key the target already has only
    // changes that timer's interval (logged). A paused flag different from
    // the target's other timers is a broken precondition; the target keeps
    // its own flag and the timer is still scheduled.
    void schedule(const std::function<void(float)>& callback, void* target, float interval,
                  unsigned int repeat, float delay, bool paused, const std::string& key);
    // Repeats forever, no delay.
    void schedule(const std::function<void(float)>& callback, void* target, float interval,
                  bool paused, const std::string& key);
    // A member-function timer on target; same rules as the keyed form.
    void schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat,
                  float delay, bool paused);
    void schedule(ScheduleSelector selector, Ref* target, float interval, bool paused);

    void unschedule(const std::string& key, void* target);
    void unschedule(ScheduleSelector selector, Ref* target);

    [[nodiscard]] bool isScheduled(const std::string& key, void* target);
    [[nodiscard]] bool isScheduled(ScheduleSelector selector, Ref* target);

    // --- per-frame updates --------------------------------------------------

    // Gives target an update entry at priority, or refreshes its existing
    // one: with the same priority only the paused flag changes (the old
    // callback stays); with another priority the entry moves, with the new
    // callback, behind those of equal priority, except during a pass, where
    // the change is refused with a warning.
    void schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority,
                          bool paused);

    // Calls target->update(dt) every frame.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }

    void unscheduleUpdate(void* target);
    // Target's update entry, while `idle` says so, has nothing to do: it
    // still runs at each pass, but keeps no wait short (secondsUntilDue).
    // The target changes what `idle` says only on the main thread, at a
    // pass or an event. Nothing when target has no update entry; a new
    // entry (schedulePerFrame at another priority) has none.
    void setUpdateIdleWhen(void* target, std::function<bool()> idle);
    // The same for target's every-pass timers (interval 0, past any
    // delay): while `idle` says so they run at each pass but keep no wait
    // short; its timers with an interval keep theirs. The check goes with
    // the target's last timer (set it again after scheduling anew); nothing
    // when target has no timers.
    void setTimersIdleWhen(void* target, std::function<bool()> idle);
    // Every timer and the update entry of target.
    void unscheduleAllForTarget(void* target);
    // Everything, the engine's own updates included.
    void unscheduleAll();
    // Every timer and script timer, and the updates at minPriority or above;
    // a target with timers also loses its update, whatever its priority.
    void unscheduleAllWithMinPriority(int minPriority);

    // --- pausing ------------------------------------------------------------

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    // The timers' flag when the target has timers, else its update's flag.
    [[nodiscard]] bool isTargetPaused(void* target);
    std::set<void*> pauseAllTargets();
    // Pauses every target with timers and every update at minPriority or
    // above; returns them, for resumeTargets.
    std::set<void*> pauseAllTargetsWithMinPriority(int minPriority);
    void resumeTargets(const std::set<void*>& targets);

    // --- other threads --------------------------------------------------------

    // Any thread: queues a copy of function, run on the main thread at the
    // end of the next pass (after everything else), with no lock held.
    void performFunctionInMainThread(const std::function<void()>& function);

    // --- script handlers ------------------------------------------------------

    // Returns the new entry's id.
    unsigned int scheduleScriptFunc(unsigned int handler, float interval, bool paused);
    // Marks the entry; the next update erases it.
    void unscheduleScriptEntry(unsigned int entryId);

    // One pass; dt in seconds.
    void update(float dt);

    // Wall seconds until the next pass has anything to run, at most limit:
    // 0 while a main-thread function waits or a per-frame update (other
    // than the one of `quietTarget`, or one whose idle check says it is
    // idle) or an every-pass timer (unless its target's timers are idle) is
    // not paused, else the time to the earliest timer.
    float secondsUntilDue(float limit, const void* quietTarget) const;
    bool hasMainThreadFunctions() const {
        return _functionsToPerformCount.load(std::memory_order_acquire) != 0;
    }

    // Internal: frees a target's timer entry and its timers.
    void removeHashElement(_hashSelectorEntry* entry);

private:
    // Where a target's update entry lives.
    struct UpdateRecord {
        _listEntry** list = nullptr;
        _listEntry* entry = nullptr;
        void* target = nullptr;
    };

    static constexpr ssize_t kInitialTimersPerTarget = 10;
    static constexpr size_t kReservedMainThreadFunctions = 30;
    static constexpr ssize_t kReservedScriptEntries = 20;

    void priorityIn(_listEntry** list, const std::function<void(float)>& callback, void* target,
                    int priority, bool paused);
    void appendIn(_listEntry** list, const std::function<void(float)>& callback, void* target,
                  bool paused);
    void removeUpdateFromHash(_listEntry* entry);

    // The steps the two kinds of timer share when scheduled: the target's
    // entry (created with `paused` when missing), and room for one more
    // timer. Null when the same timer exists already (its interval is then
    // changed) or memory ran out.
    template <class TimerKind, class IsSame>
    _hashSelectorEntry* entryForNewTimer(void* target, float interval, bool paused,
                                         const char* pausedMismatch, IsSame isSame);
    // Index of the first timer of that kind that matches, or -1.
    template <class TimerKind, class IsSame>
    static ssize_t findTimer(const _hashSelectorEntry* entry, IsSame isSame);
    _hashSelectorEntry* findTimerEntry(void* target) const;
    // Removes the timer at index, keeping a running pass consistent.
    void removeTimerAt(_hashSelectorEntry* entry, ssize_t index);
    void setTargetPaused(void* target, bool paused);
    void updateTimers(float dt);
    static void updateList(_listEntry* head, float dt);

    float _timeScale = 1.0f;

    _listEntry* _updatesNegList = nullptr;
    _listEntry* _updates0List = nullptr;
    _listEntry* _updatesPosList = nullptr;
    std::unordered_map<void*, UpdateRecord> _hashForUpdates;

    std::unordered_map<void*, _hashSelectorEntry*> _hashForTimers;
    _hashSelectorEntry* _firstTimerEntry = nullptr;
    _hashSelectorEntry* _lastTimerEntry = nullptr;
    _hashSelectorEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    Vector<SchedulerScriptHandlerEntry*> _scriptHandlerEntries;

    std::vector<std::function<void()>> _functionsToPerform; // guarded by _performMutex
    std::mutex _performMutex;
    // Kept beside the queue so a frame with nothing queued takes no lock.
    std::atomic<size_t> _functionsToPerformCount{0};
};

} // namespace tess
