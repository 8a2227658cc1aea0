/*
 * Keeps two separate sets of records and runs both in each pass: an array of timers per target,
 * found through a hash and walked in linked order, and per-frame update entries, held in three
 * lists sorted by priority. Callbacks may schedule, unschedule and pause while a pass is running,
 * so the pass records where it stands in _updateHashLocked, _currentTarget and the fields of the
 * timer entry. The removal code reads those marks. An update entry unscheduled during the locked
 * part of a pass is only marked and is freed by a sweep in update(), while a timer leaves its
 * array at once and only the running timer and its target's entry are kept a little longer. The
 * queue filled by other threads is the one part under a mutex.
 */
#include "engine/base/Scheduler.h"

#include "engine/base/FrameDirty.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace tess {

namespace {

// The three update lists are doubly linked with the head's prev pointing at
// the last entry, so appending needs no walk.

void listAppend(_listEntry*& head, _listEntry* entry) {
    entry->next = nullptr;
    if (head == nullptr) {
        // A lone entry is its own prev. listRemove relies on this to see that the list becomes
        // empty.
        entry->prev = entry;
        head = entry;
        return;
    }
    entry->prev = head->prev;
    head->prev->next = entry;
    head->prev = entry;
}

// Puts entry in front of before, which must be in the list and not null. In front of the head,
// entry inherits the head's prev, the link to the last entry. That last entry's next must stay
// null, so nothing is written through before->prev in that case. With A, B and a new X before A:
// X.prev is B, A.prev is X, and B.next stays null.
void listInsertBefore(_listEntry*& head, _listEntry* before, _listEntry* entry) {
    entry->next = before;
    entry->prev = before->prev;
    if (before == head) {
        head = entry;
    } else {
        before->prev->next = entry;
    }
    before->prev = entry;
}

// Unlinks entry without freeing it. Each branch restores the rule that the head's prev is the last
// entry.
void listRemove(_listEntry*& head, _listEntry* entry) {
    if (entry->prev == entry) {
        head = nullptr;
    } else if (entry == head) {
        // A head that is not its own prev has a follower, so next is not null here. The follower
        // becomes the head and takes over the link to the last entry.
        entry->next->prev = entry->prev;
        head = entry->next;
    } else {
        entry->prev->next = entry->next;
        if (entry->next != nullptr) {
            entry->next->prev = entry->prev;
        } else {
            // The last entry goes, so the head must point at the one before it. From A, B,
            // removing B sets A.prev to A, which is again the form of a lone entry.
            head->prev = entry->prev;
        }
    }
    entry->prev = nullptr;
    entry->next = nullptr;
}

// The index must lie within 0 to num - 1. The cast is unchecked and holds because only timers are
// appended to these arrays.
Timer* timerAt(const _tsArray* timers, ssize_t index) {
    return static_cast<Timer*>(timers->arr[index]);
}

} // namespace

// --- script entries -----------------------------------------------------------

SchedulerScriptHandlerEntry* SchedulerScriptHandlerEntry::create(int handler, float interval,
                                                                 bool paused) {
    auto* entry = new SchedulerScriptHandlerEntry(handler);
    // The reference from new passes straight to the entry, so there is no retain here and one
    // release in the destructor.
    entry->_timer = new TimerScriptHandler();
    entry->_timer->initWithScriptHandler(handler, interval);
    entry->_paused = paused;
    entry->autorelease();
    return entry;
}

SchedulerScriptHandlerEntry::~SchedulerScriptHandlerEntry() {
    if (_timer != nullptr) {
        _timer->release();
    }
}

// --- construction ---------------------------------------------------------------

Scheduler::Scheduler() {
    _scriptHandlerEntries.reserve(kReservedScriptEntries);
    _functionsToPerform.reserve(kReservedMainThreadFunctions);
}

Scheduler::~Scheduler() {
    unscheduleAll();
}

// --- timers -----------------------------------------------------------------------

_hashSelectorEntry* Scheduler::findTimerEntry(void* target) const {
    auto found = _hashForTimers.find(target);
    return found == _hashForTimers.end() ? nullptr : found->second;
}

// Keyed timers and selector timers of a target share one array. The dynamic_cast skips the other
// kind, so isSame sees only timers it can compare.
template <class TimerKind, class IsSame>
ssize_t Scheduler::findTimer(const _hashSelectorEntry* entry, IsSame isSame) {
    if (entry->timers == nullptr) {
        return -1;
    }
    for (ssize_t i = 0; i < entry->timers->num; ++i) {
        auto* timer = dynamic_cast<TimerKind*>(entry->timers->arr[i]);
        if (timer != nullptr && isSame(timer)) {
            return i;
        }
    }
    return -1;
}

// A non-null result obliges the caller to append a timer, because a new entry starts with an empty
// array. Null means there is nothing to append and the caller returns.
template <class TimerKind, class IsSame>
_hashSelectorEntry* Scheduler::entryForNewTimer(void* target, float interval, bool paused,
                                                const char* pausedMismatch, IsSame isSame) {
    _hashSelectorEntry* entry = findTimerEntry(target);
    if (entry == nullptr) {
        // The array comes first, so no entry without one is ever in the hash.
        _tsArray* timers = tsArrayNew(kInitialTimersPerTarget);
        if (timers == nullptr) {
            log("Scheduler: not enough memory for the timers of a target");
            return nullptr;
        }
        entry = new _hashSelectorEntry();
        entry->target = target;
        entry->timers = timers;
        entry->paused = paused;
        // New targets go to the end of the order. updateTimers reads nextInOrder only after a
        // target's timers have run, so a target first scheduled by a timer callback is still
        // reached in the same pass.
        entry->previousInOrder = _lastTimerEntry;
        if (_lastTimerEntry != nullptr) {
            _lastTimerEntry->nextInOrder = entry;
        } else {
            _firstTimerEntry = entry;
        }
        _lastTimerEntry = entry;
        _hashForTimers.emplace(target, entry);
        return entry;
    }

    TESS_ASSERT(entry->paused == paused, pausedMismatch);

    // A match changes only the interval; the callback, repeat and delay of the new call are
    // dropped. Scheduling key "tick" at 0.5 and then at 2.0 leaves one timer, with its first
    // callback and interval 2.0.
    const ssize_t same = findTimer<TimerKind>(entry, isSame);
    if (same >= 0) {
        Timer* timer = timerAt(entry->timers, same);
        log("Scheduler#scheduleSelector. Selector already scheduled. Updating interval from: "
            "%.4f to %.4f",
            static_cast<double>(timer->getInterval()), static_cast<double>(interval));
        timer->setInterval(interval);
        return nullptr;
    }
    // Room is made before the caller creates its timer, so a failure here leaves nothing to undo.
    if (!tsArrayEnsureExtraCapacity(entry->timers, 1)) {
        return nullptr;
    }
    return entry;
}

void Scheduler::schedule(const std::function<void(float)>& callback, void* target, float interval,
                         unsigned int repeat, float delay, bool paused, const std::string& key) {
    TESS_CHECK(target != nullptr, "Argument target must be non-nullptr");
    TESS_CHECK(!key.empty(), "key should not be empty!");

    _hashSelectorEntry* entry = entryForNewTimer<TimerTargetCallback>(
        target, interval, paused, "element's paused should be paused!",
        [&key](const TimerTargetCallback* timer) { return timer->getKey() == key; });
    if (entry == nullptr) {
        return;
    }
    // The array holds its own reference to the timer, so the one from new is given back right
    // after the append.
    auto* timer = new TimerTargetCallback();
    timer->initWithCallback(this, callback, target, key, interval, repeat, delay);
    tsArrayAppendObject(entry->timers, timer);
    timer->release();
}

void Scheduler::schedule(const std::function<void(float)>& callback, void* target, float interval,
                         bool paused, const std::string& key) {
    schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval,
                         unsigned int repeat, float delay, bool paused) {
    TESS_CHECK(target != nullptr, "Argument target must be non-nullptr");

    _hashSelectorEntry* entry = entryForNewTimer<TimerTargetSelector>(
        target, interval, paused, "element's paused should be paused.",
        [selector](const TimerTargetSelector* timer) { return timer->getSelector() == selector; });
    if (entry == nullptr) {
        return;
    }
    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    tsArrayAppendObject(entry->timers, timer);
    timer->release();
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
}

// Takes one timer out of the array at once, even during a pass. The entry may be freed by this
// call, so callers must not use it afterwards.
void Scheduler::removeTimerAt(_hashSelectorEntry* entry, ssize_t index) {
    Timer* timer = timerAt(entry->timers, index);
    // Removal from the array drops the array's reference, which could destroy the timer while its
    // update is still on the stack. The extra reference is given back by updateTimers when that
    // update returns.
    if (timer == entry->currentTimer && !entry->currentTimerSalvaged) {
        // Removed inside its own update: alive until that update returns.
        timer->retain();
        entry->currentTimerSalvaged = true;
    }
    tsArrayRemoveObjectAtIndex(entry->timers, index, true);
    // Later timers move down one place, so the running index must follow or the loop would skip
    // one. With A, B, C and B running at index 1, removing A or B sets the index to 0, and the
    // loop's increment then lands on C at 1. Removing C, at index 2, changes nothing. The index
    // may become -1 for a moment.
    if (entry->timerIndex >= index) {
        entry->timerIndex--;
    }
    if (entry->timers->num == 0) {
        // While the pass is on this entry, updateTimers still reads its timers and its link to the
        // next one, so the entry is only flagged and freed there.
        if (_currentTarget == entry) {
            _currentTargetSalvaged = true;
        } else {
            removeHashElement(entry);
        }
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (target == nullptr || key.empty()) {
        return;
    }
    _hashSelectorEntry* entry = findTimerEntry(target);
    if (entry == nullptr) {
        return;
    }
    const ssize_t index = findTimer<TimerTargetCallback>(
        entry, [&key](const TimerTargetCallback* timer) { return timer->getKey() == key; });
    if (index >= 0) {
        removeTimerAt(entry, index);
    }
}

void Scheduler::unschedule(ScheduleSelector selector, Ref* target) {
    if (target == nullptr || selector == nullptr) {
        return;
    }
    _hashSelectorEntry* entry = findTimerEntry(target);
    if (entry == nullptr) {
        return;
    }
    const ssize_t index = findTimer<TimerTargetSelector>(
        entry, [selector](const TimerTargetSelector* timer) { return timer->getSelector() == selector; });
    if (index >= 0) {
        removeTimerAt(entry, index);
    }
}

// A paused timer counts as scheduled. A timer that unschedules itself has already left the array,
// so this gives false during the rest of its own callback.
bool Scheduler::isScheduled(const std::string& key, void* target) {
    TESS_CHECK(!key.empty(), "Argument key must not be empty", false);
    TESS_CHECK(target != nullptr, "Argument target must be non-nullptr", false);
    const _hashSelectorEntry* entry = findTimerEntry(target);
    if (entry == nullptr) {
        return false;
    }
    return findTimer<TimerTargetCallback>(
               entry, [&key](const TimerTargetCallback* timer) { return timer->getKey() == key; }) >= 0;
}

bool Scheduler::isScheduled(ScheduleSelector selector, Ref* target) {
    TESS_CHECK(selector != nullptr, "Argument selector must be non-nullptr", false);
    TESS_CHECK(target != nullptr, "Argument target must be non-nullptr", false);
    const _hashSelectorEntry* entry = findTimerEntry(target);
    if (entry == nullptr) {
        return false;
    }
    return findTimer<TimerTargetSelector>(entry, [selector](const TimerTargetSelector* timer) {
               return timer->getSelector() == selector;
           }) >= 0;
}

// Frees the entry for good. During a target's own turn in the timer pass, callers set
// _currentTargetSalvaged instead and leave this call to updateTimers.
void Scheduler::removeHashElement(_hashSelectorEntry* entry) {
    // Unlinked before the timers go, so that anything their destruction
    // sets off no longer finds a half-freed entry.
    if (entry->previousInOrder != nullptr) {
        entry->previousInOrder->nextInOrder = entry->nextInOrder;
    } else {
        _firstTimerEntry = entry->nextInOrder;
    }
    if (entry->nextInOrder != nullptr) {
        entry->nextInOrder->previousInOrder = entry->previousInOrder;
    } else {
        _lastTimerEntry = entry->previousInOrder;
    }
    _hashForTimers.erase(entry->target);
    tsArrayFree(entry->timers);
    delete entry;
}

void Scheduler::updateTimers(float dt) {
    for (_hashSelectorEntry* entry = _firstTimerEntry; entry != nullptr;) {
        _currentTarget = entry;
        _currentTargetSalvaged = false;

        // The flag is read once per target and pass. Pausing a target from one of its own timers
        // takes effect at the next pass, and its remaining timers still run in this one.
        if (!entry->paused) {
            // The count is read again at each step, because callbacks may add or remove timers. A
            // timer appended to the running target is therefore reached in this same pass.
            for (entry->timerIndex = 0; entry->timerIndex < entry->timers->num; ++entry->timerIndex) {
                entry->currentTimer = timerAt(entry->timers, entry->timerIndex);
                entry->currentTimerSalvaged = false;
                entry->currentTimer->update(dt);
                // Set by removeTimerAt or unscheduleAllForTarget during the update above. This
                // release matches their retain and may destroy the timer.
                if (entry->currentTimerSalvaged) {
                    entry->currentTimer->release();
                }
                entry->currentTimer = nullptr;
            }
        }

        // Only now: entries the timers just freed are no longer linked.
        _hashSelectorEntry* next = entry->nextInOrder;
        // The count is checked again because the callback may have scheduled on this target after
        // emptying it. If its only timer unschedules itself and then schedules another, the flag
        // is set but the count is 1, and the entry stays.
        if (_currentTargetSalvaged && entry->timers->num == 0) {
            removeHashElement(entry);
        }
        entry = next;
    }
    _currentTarget = nullptr;
}

// --- per-frame updates ------------------------------------------------------------

void Scheduler::priorityIn(_listEntry** list, const std::function<void(float)>& callback,
                           void* target, int priority, bool paused) {
    auto* entry = new _listEntry();
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    _listEntry* before = *list;
    // Passing over equal priorities puts the new entry behind them. In a list of 1, 5, 5, 9 a new
    // 5 stops at 9 and goes in front of it; a new 10 runs off the end and is appended.
    while (before != nullptr && before->priority <= priority) {
        before = before->next;
    }
    if (before == nullptr) {
        listAppend(*list, entry);
    } else {
        listInsertBefore(*list, before, entry);
    }
    // The record keeps the address of the head pointer, so removeUpdateFromHash can change the
    // right head without working out which of the three lists holds the entry.
    _hashForUpdates[target] = UpdateRecord{list, entry, target};
}

// The entry keeps the default priority 0. All entries of this list are equal, so arrival order is
// enough and no search is needed.
void Scheduler::appendIn(_listEntry** list, const std::function<void(float)>& callback,
                         void* target, bool paused) {
    auto* entry = new _listEntry();
    entry->callback = callback;
    entry->target = target;
    entry->paused = paused;
    listAppend(*list, entry);
    _hashForUpdates[target] = UpdateRecord{list, entry, target};
}

void Scheduler::schedulePerFrame(const std::function<void(float)>& callback, void* target,
                                 int priority, bool paused) {
    auto found = _hashForUpdates.find(target);
    if (found != _hashForUpdates.end()) {
        _listEntry* entry = found->second.entry;
        if (entry->priority == priority) {
            // Clearing the mark brings back an entry unscheduled earlier in the same pass, which
            // the sweep would otherwise free.
            entry->markedForDeletion = false;
            entry->paused = paused;
            return;
        }
        // Moving to another priority would free the old entry, and updateList may be inside its
        // callback or hold it as the next one. The entry therefore keeps its old priority and
        // callback for now, and only its flags are refreshed.
        if (_updateHashLocked) {
            log("warning: you CANNOT change update priority in scheduled function");
            entry->markedForDeletion = false;
            entry->paused = paused;
            return;
        }
        // No pass holds the lists here, so the old entry is freed immediately and the code below
        // creates a new one.
        unscheduleUpdate(target);
    }

    if (priority == 0) {
        appendIn(&_updates0List, callback, target, paused);
    } else if (priority < 0) {
        priorityIn(&_updatesNegList, callback, target, priority, paused);
    } else {
        priorityIn(&_updatesPosList, callback, target, priority, paused);
    }
}

void Scheduler::setUpdateIdleWhen(void* target, std::function<bool()> idle) {
    auto found = _hashForUpdates.find(target);
    if (found != _hashForUpdates.end()) {
        found->second.entry->idle = std::move(idle);
    }
}

void Scheduler::setTimersIdleWhen(void* target, std::function<bool()> idle) {
    if (_hashSelectorEntry* entry = findTimerEntry(target)) {
        entry->idle = std::move(idle);
    }
}

void Scheduler::removeUpdateFromHash(_listEntry* entry) {
    auto found = _hashForUpdates.find(entry->target);
    if (found == _hashForUpdates.end()) {
        return;
    }
    // Copied because erasing the record invalidates found, while the list and entry are still
    // needed. The entry is freed below, so a caller walking the list must have read its next
    // beforehand.
    UpdateRecord record = found->second;
    _hashForUpdates.erase(found);
    listRemove(*record.list, record.entry);
    delete record.entry;
}

void Scheduler::unscheduleUpdate(void* target) {
    if (target == nullptr) {
        return;
    }
    auto found = _hashForUpdates.find(target);
    if (found == _hashForUpdates.end()) {
        return;
    }
    // During a pass the entry stays linked and only stops being called. Freeing it could destroy a
    // callback that is still running, or the entry updateList goes to next.
    if (_updateHashLocked) {
        found->second.entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(found->second.entry);
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (target == nullptr) {
        return;
    }
    if (_hashSelectorEntry* entry = findTimerEntry(target)) {
        // currentTimer is set only while one of this target's timers is updating. If it is still
        // in the array, it needs the same extra reference as in removeTimerAt.
        if (tsArrayContainsObject(entry->timers, entry->currentTimer) && !entry->currentTimerSalvaged) {
            entry->currentTimer->retain();
            entry->currentTimerSalvaged = true;
        }
        // timerIndex needs no correction here: with a count of 0, the loop in updateTimers ends by
        // itself.
        tsArrayRemoveAllObjects(entry->timers);
        if (_currentTarget == entry) {
            _currentTargetSalvaged = true;
        } else {
            removeHashElement(entry);
        }
    }
    // Stands outside the block above so that a target with an update entry but no timers is
    // handled too.
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    for (_hashSelectorEntry* entry = _firstTimerEntry; entry != nullptr;) {
        // Read first, because the call below can free the entry.
        _hashSelectorEntry* next = entry->nextInOrder;
        unscheduleAllForTarget(entry->target);
        entry = next;
    }

    auto unscheduleFrom = [this](_listEntry* head, int minimum) {
        for (_listEntry* entry = head; entry != nullptr;) {
            _listEntry* next = entry->next;
            if (entry->priority >= minimum) {
                unscheduleUpdate(entry->target);
            }
            entry = next;
        }
    };
    // The sign of minPriority rules out whole lists. With 5, only positive entries from 5 up are
    // touched; with -10, an entry at -20 stays while those from -10 up go, together with the other
    // two lists.
    if (minPriority < 0) {
        unscheduleFrom(_updatesNegList, minPriority);
    }
    if (minPriority <= 0) {
        unscheduleFrom(_updates0List, minPriority);
    }
    unscheduleFrom(_updatesPosList, minPriority);

    _scriptHandlerEntries.clear();
}

void Scheduler::updateList(_listEntry* head, float dt) {
    for (_listEntry* entry = head; entry != nullptr;) {
        // Taken before the callback runs, so an entry inserted directly behind the running one
        // waits for the next pass. With priorities 1 and 5 and the first running, a new 3 waits,
        // while a new 9 is reached in this pass.
        _listEntry* next = entry->next;
        if (!entry->paused && !entry->markedForDeletion) {
            entry->callback(dt);
        }
        entry = next;
    }
}

// --- pausing --------------------------------------------------------------------------

void Scheduler::setTargetPaused(void* target, bool paused) {
    if (_hashSelectorEntry* entry = findTimerEntry(target)) {
        entry->paused = paused;
    }
    auto found = _hashForUpdates.find(target);
    if (found != _hashForUpdates.end()) {
        found->second.entry->paused = paused;
    }
}

void Scheduler::pauseTarget(void* target) {
    TESS_CHECK(target != nullptr, "target can't be nullptr!");
    setTargetPaused(target, true);
}

void Scheduler::resumeTarget(void* target) {
    TESS_CHECK(target != nullptr, "target can't be nullptr!");
    setTargetPaused(target, false);
}

bool Scheduler::isTargetPaused(void* target) {
    TESS_CHECK(target != nullptr, "target must be non nil", false);
    if (const _hashSelectorEntry* entry = findTimerEntry(target)) {
        return entry->paused;
    }
    auto found = _hashForUpdates.find(target);
    if (found != _hashForUpdates.end()) {
        return found->second.entry->paused;
    }
    return false;
}

std::set<void*> Scheduler::pauseAllTargets() {
    return pauseAllTargetsWithMinPriority(PRIORITY_SYSTEM);
}

std::set<void*> Scheduler::pauseAllTargetsWithMinPriority(int minPriority) {
    std::set<void*> targets;
    for (_hashSelectorEntry* entry = _firstTimerEntry; entry != nullptr; entry = entry->nextInOrder) {
        entry->paused = true;
        // Targets that were paused before are returned as well, so passing the set to
        // resumeTargets resumes those too. A target with both timers and an update appears once.
        targets.insert(entry->target);
    }

    auto pauseIn = [&targets](_listEntry* head, int minimum) {
        for (_listEntry* entry = head; entry != nullptr; entry = entry->next) {
            if (entry->priority >= minimum) {
                entry->paused = true;
                targets.insert(entry->target);
            }
        }
    };
    if (minPriority < 0) {
        pauseIn(_updatesNegList, minPriority);
    }
    if (minPriority <= 0) {
        pauseIn(_updates0List, minPriority);
    }
    pauseIn(_updatesPosList, minPriority);
    return targets;
}

void Scheduler::resumeTargets(const std::set<void*>& targets) {
    for (void* target : targets) {
        // The pointer serves only as a lookup key and is not dereferenced. A target with nothing
        // scheduled any more is passed over.
        resumeTarget(target);
    }
}

// --- other threads ---------------------------------------------------------------------

void Scheduler::performFunctionInMainThread(const std::function<void()>& function) {
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(function);
    // Stored while the mutex is held, so the count agrees with the queue whenever the lock is
    // free. Readers test it without locking.
    _functionsToPerformCount.store(_functionsToPerform.size(), std::memory_order_release);
    // Whatever it does is drawn; a main loop waiting for events goes on.
    FrameDirty::wake();
}

// --- script handlers -----------------------------------------------------------------

unsigned int Scheduler::scheduleScriptFunc(unsigned int handler, float interval, bool paused) {
    SchedulerScriptHandlerEntry* entry =
        SchedulerScriptHandlerEntry::create(static_cast<int>(handler), interval, paused);
    _scriptHandlerEntries.pushBack(entry);
    return static_cast<unsigned int>(entry->getEntryId());
}

void Scheduler::unscheduleScriptEntry(unsigned int entryId) {
    // The index is signed, so an empty list starts at -1 and the loop does not run.
    for (ssize_t i = _scriptHandlerEntries.size() - 1; i >= 0; --i) {
        SchedulerScriptHandlerEntry* entry = _scriptHandlerEntries.at(i);
        if (static_cast<unsigned int>(entry->getEntryId()) == entryId) {
            // Marking instead of erasing keeps the positions stable for update(), which may be
            // walking this list when a handler unschedules an entry.
            entry->markedForDeletion();
            break;
        }
    }
}

// --- waiting ------------------------------------------------------------------------------

float Scheduler::secondsUntilDue(float limit, const void* quietTarget) const {
    // Each early return of 0 means the next pass must not be delayed; the remaining sources only
    // shorten the wait.
    if (hasMainThreadFunctions()) {
        return 0.0f;
    }
    for (const _listEntry* head : {_updatesNegList, _updates0List, _updatesPosList}) {
        for (const _listEntry* entry = head; entry != nullptr; entry = entry->next) {
            if (!entry->paused && !entry->markedForDeletion && entry->target != quietTarget &&
                !(entry->idle && entry->idle())) {
                return 0.0f;
            }
        }
    }
    float wait = limit;
    for (const _hashSelectorEntry* entry = _firstTimerEntry; entry != nullptr; entry = entry->nextInOrder) {
        if (entry->paused) {
            continue;
        }
        const bool idle = entry->idle && entry->idle();
        for (ssize_t i = 0; i < entry->timers->num; ++i) {
            const Timer* timer = timerAt(entry->timers, i);
            // Idleness excuses only the timers that run at every pass. For an idle target with one
            // such timer and another due in 2 s, the first is ignored and the second still limits
            // the wait to 2 s.
            if (!(idle && timer->isEveryPass())) {
                wait = std::min(wait, timer->secondsUntilDue());
            }
        }
    }
    for (const SchedulerScriptHandlerEntry* entry : _scriptHandlerEntries) {
        if (!entry->isPaused() && !entry->isMarkedForDeletion()) {
            wait = std::min(wait, entry->getTimer()->secondsUntilDue());
        }
    }
    // Timers count scaled time, so the wait is divided to get wall seconds: 1 s of timer time at
    // scale 2 passes in 0.5 s. A scale of 0 is left out to avoid dividing by it.
    if (_timeScale > 0.0f && _timeScale != 1.0f) {
        wait /= _timeScale;
    }
    // Clamped again because a scale below 1 lengthens the wait. With limit 1 and scale 0.5,
    // nothing due gives 1 / 0.5 = 2, which comes back to 1.
    return std::max(0.0f, std::min(wait, limit));
}

// --- the pass ----------------------------------------------------------------------------

void Scheduler::update(float dt) {
    _updateHashLocked = true;

    // dt itself is changed, so the scale applies to updates, timers and script handlers alike.
    if (_timeScale != 1.0f) {
        dt *= _timeScale;
    }

    // Each head is read when its call is made, so an entry added to a later list by an earlier
    // callback still runs in this pass.
    updateList(_updatesNegList, dt);
    updateList(_updates0List, dt);
    updateList(_updatesPosList, dt);

    updateTimers(dt);

    // The sweep follows the timers because their callbacks can mark update entries too.
    for (_listEntry* head : {_updatesNegList, _updates0List, _updatesPosList}) {
        for (_listEntry* entry = head; entry != nullptr;) {
            _listEntry* next = entry->next;
            if (entry->markedForDeletion) {
                removeUpdateFromHash(entry);
            }
            entry = next;
        }
    }

    // Cleared only after the sweep. From here on, script handlers and queued functions that
    // unschedule an update free its entry immediately.
    _updateHashLocked = false;
    _currentTarget = nullptr;

    if (!_scriptHandlerEntries.empty()) {
        // Going backwards lets erase(i) shift only entries already visited: after erasing 2 of 0
        // to 3, the old 3 sits at 2 and the loop goes on with 1. Entries a handler adds at the end
        // wait for the next pass.
        for (ssize_t i = _scriptHandlerEntries.size() - 1; i >= 0; --i) {
            SchedulerScriptHandlerEntry* entry = _scriptHandlerEntries.at(i);
            if (entry->isMarkedForDeletion()) {
                _scriptHandlerEntries.erase(i);
            } else if (!entry->isPaused()) {
                entry->getTimer()->update(dt);
            }
        }
    }

    if (_functionsToPerformCount.load(std::memory_order_acquire) != 0) {
        std::vector<std::function<void()>> functions;
        {
            std::lock_guard<std::mutex> lock(_performMutex);
            // Swapping empties the queue under the lock, and the functions then run without it.
            // One that calls performFunctionInMainThread can take the mutex, and what it queues
            // runs in the next pass.
            functions.swap(_functionsToPerform);
            _functionsToPerformCount.store(0, std::memory_order_release);
        }
        for (const auto& function : functions) {
            // Calling an empty std::function would throw, so an empty one is skipped.
            if (function) {
                function();
            }
        }
    }
}

} // namespace tess
