/*
 * Keeps the listeners in one vector per listener ID and delivers each event synchronously to those
 * that match. While a dispatch runs, additions wait in _toAddedListeners and a listener removed
 * from a vector is only unregistered; updateListeners settles both when the outermost dispatch
 * finishes. Delivery goes to the negative fixed priorities, then to scene graph listeners from the
 * last node of the scene walk back to the first, then to the remaining fixed ones. IDs marked
 * dirty are sorted just before delivery. Touches pass the double-click rule, then the one-by-one
 * listeners, and what those leave reaches the all-at-once listeners.
 */
#include "engine/base/EventDispatcher.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/DoubleClick.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerFocus.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Log.h"
#include "engine/base/Touch.h"


#include <algorithm>
#include <utility>

namespace tess {

namespace {

// The custom events that removeAllEventListeners leaves alone.
const char* const kInternalCustomIDs[] = {
    "event_come_to_foreground",
    "event_come_to_background",
    "event_renderer_recreated",
};

// The provider is built on the first call, so it can be set at any time, even while other globals
// are still being initialised.
EventDispatcher::RunningSceneProvider& sceneProvider() {
    static EventDispatcher::RunningSceneProvider provider;
    return provider;
}

// Keeps the dispatch depth raised for as long as it lives.
class DispatchGuard {
public:
    explicit DispatchGuard(int& count) : _count(count) { ++_count; }
    // Runs on every way out of a dispatch. A depth left raised would keep later additions pending
    // and later removals unfinished.
    ~DispatchGuard() { --_count; }
    // A copy would lower the depth on destruction without having raised it.
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& _count;
};

EventDispatcher::DirtyFlag operator|(EventDispatcher::DirtyFlag a, EventDispatcher::DirtyFlag b) {
    return static_cast<EventDispatcher::DirtyFlag>(static_cast<int>(a) | static_cast<int>(b));
}

bool hasFlag(EventDispatcher::DirtyFlag flags, EventDispatcher::DirtyFlag bit) {
    return (static_cast<int>(flags) & static_cast<int>(bit)) != 0;
}

// The registered test matters during a dispatch: a listener removed by a callback keeps its place
// in the list until updateListeners sweeps it, and must get nothing in between.
bool isDeliverable(const EventListener* listener) {
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

// The listeners of one ID that an event would reach now, in no order.
std::vector<EventListener*> deliverableListeners(const EventDispatcher::EventListenerVector* listeners) {
    std::vector<EventListener*> deliverable;
    for (const std::vector<EventListener*>* list :
         {listeners->getFixedPriorityListeners(), listeners->getSceneGraphPriorityListeners()}) {
        // Either list is null until the first listener of its kind is added, and again once it has
        // been cleared.
        if (list != nullptr) {
            std::copy_if(list->begin(), list->end(), std::back_inserter(deliverable), isDeliverable);
        }
    }
    return deliverable;
}

// At the end of a touch's last phase, whatever way its dispatch ends, the
// double-click rule hears of it.
class LastPhaseGuard {
public:
    LastPhaseGuard(DoubleClick& rule, const EventTouch* event) : _rule(rule), _event(event) {}
    // Reads the event, so the event must outlive the guard. Telling the rule only now keeps a
    // withheld touch withheld through the callbacks of its last phase; ended would make the rule
    // forget it.
    ~LastPhaseGuard() {
        const EventTouch::EventCode code = _event->getEventCode();
        if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
            for (const Touch* touch : _event->getTouches()) {
                _rule.ended(touch);
            }
        }
    }
    LastPhaseGuard(const LastPhaseGuard&) = delete;
    LastPhaseGuard& operator=(const LastPhaseGuard&) = delete;

private:
    DoubleClick& _rule;
    const EventTouch* _event;
};

// The listener ID of a non-touch event; empty (with the precondition
// logged) for a touch event or an unknown type.
EventListener::ListenerID listenerIDForEvent(Event* event) {
    switch (event->getType()) {
    case Event::Type::KEYBOARD:
        return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::ACCELERATION:
        return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::MOUSE:
        return EventListenerMouse::LISTENER_ID;
    case Event::Type::FOCUS:
        return EventListenerFocus::LISTENER_ID;
    case Event::Type::CUSTOM:
        // Custom listeners have no ID in common: the event's name is the key of their vector.
        return static_cast<EventCustom*>(event)->getEventName();
    case Event::Type::TOUCH:
        assertFailed("Don't call this method if the event is for touch.");
        return {};
    }
    assertFailed("Invalid type!");
    return {};
}

bool isKnownEventType(Event::Type type) {
    // Without a default case, a value outside the enumerators, such as the reserved 5, falls
    // through to false.
    switch (type) {
    case Event::Type::TOUCH:
    case Event::Type::KEYBOARD:
    case Event::Type::ACCELERATION:
    case Event::Type::MOUSE:
    case Event::Type::FOCUS:
    case Event::Type::CUSTOM:
        return true;
    }
    return false;
}

} // namespace

// ---- EventListenerVector ----

EventDispatcher::EventListenerVector::~EventListenerVector() {
    // Frees the two lists alone. The references to the listeners in them are the dispatcher's to
    // release.
    delete _sceneGraphListeners;
    delete _fixedListeners;
}

size_t EventDispatcher::EventListenerVector::size() const {
    size_t count = 0;
    if (_sceneGraphListeners) {
        count += _sceneGraphListeners->size();
    }
    if (_fixedListeners) {
        count += _fixedListeners->size();
    }
    return count;
}

bool EventDispatcher::EventListenerVector::empty() const {
    return (_sceneGraphListeners == nullptr || _sceneGraphListeners->empty()) &&
           (_fixedListeners == nullptr || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    // Priority 0 stands for the scene graph, so the priority must be set before the listener gets
    // here. The reference to the pointer lets the allocation below write straight into the chosen
    // member.
    std::vector<EventListener*>*& list =
        listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (list == nullptr) {
        list = new std::vector<EventListener*>();
        list->reserve(kReservedListeners);
    }
    list->push_back(listener);
}

void EventDispatcher::EventListenerVector::clearSceneGraphListeners() {
    delete _sceneGraphListeners;
    // Back to null, so the next push_back makes a new list instead of writing to the freed one.
    _sceneGraphListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clearFixedListeners() {
    delete _fixedListeners;
    _fixedListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clear() {
    clearSceneGraphListeners();
    clearFixedListeners();
}

// ---- registry ----

EventDispatcher::EventDispatcher() {
    _toAddedListeners.reserve(kReservedPendingListeners);
    for (const char* id : kInternalCustomIDs) {
        _internalCustomListenerIDs.insert(id);
    }
}

EventDispatcher::~EventDispatcher() {
    // With no ID counted as internal any more, the call below removes the listeners of those
    // events as well.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
    // Listeners still pending (none unless destroyed mid-dispatch) and
    // vectors of internal IDs kept during a dispatch.
    for (EventListener* listener : _toAddedListeners) {
        listener->setRegistered(false);
        listener->release();
    }
    _toAddedListeners.clear();
    for (auto& entry : _listenerMap) {
        delete entry.second;
    }
    for (auto& entry : _nodeListenersMap) {
        delete entry.second;
    }
}

void EventDispatcher::setRunningSceneProvider(RunningSceneProvider provider) {
    sceneProvider() = std::move(provider);
}

Scene* EventDispatcher::runningScene() {
    // The answer of a provider that is set is final, even a null one; the Director is asked only
    // when there is no provider.
    if (sceneProvider()) {
        return sceneProvider()();
    }
    return Director::getInstance()->getRunningScene();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    TESS_CHECK(listener != nullptr && node != nullptr, "Invalid parameters.");
    TESS_CHECK(!listener->isRegistered(), "The listener has been registered.");
    // A listener that is not available is left as it was: neither registered nor retained.
    if (!listener->checkAvailable()) {
        return;
    }
    // The node and the priority are set before the hand-over, because addEventListener may file
    // the listener at once and reads both to choose its list and its node entry.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    TESS_CHECK(listener != nullptr, "Invalid parameters.");
    TESS_CHECK(!listener->isRegistered(), "The listener has been registered.");
    TESS_CHECK(fixedPriority != 0,
               "0 priority is forbidden for fixed priority since it's used for scene graph based priority.");
    if (!listener->checkAvailable()) {
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // A fixed listener has no node whose resume could reach it, so a pause left from earlier use
    // is lifted here.
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener == nullptr) {
        return nullptr;
    }
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener) {
    // Stamped when the addition is asked for, not when it takes effect, so a listener that waits
    // out a dispatch still counts as newer than the press that was being dispatched.
    listener->setAppearance(nextAppearance());
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        // Growing a list that a dispatch is walking could move its storage, so the listener waits
        // here until updateListeners files it.
        _toAddedListeners.push_back(listener);
    }
    // The dispatcher's one reference. It covers the pending list and the vector alike, which is
    // why forceAddEventListener takes none of its own.
    listener->retain();
}

// Files a listener in the vector of its ID and, for a scene graph listener, under its node as
// well. Nothing is sorted here: the dirty flag leaves that to the next dispatch of this ID.
void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const EventListener::ListenerID& id = listener->getListenerID();
    EventListenerVector* listeners = nullptr;
    auto found = _listenerMap.find(id);
    if (found == _listenerMap.end()) {
        listeners = new EventListenerVector();
        _listenerMap.emplace(id, listeners);
    } else {
        listeners = found->second;
    }
    listeners->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(id, DirtyFlag::SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        TESS_CHECK(node != nullptr, "Invalid scene graph priority!");
        associateNodeAndEventListener(node, listener);
        // A node that is already running gets its listeners resumed here, all of them and not just
        // the new one. Resuming also marks the node dirty.
        if (node->isRunning()) {
            resumeEventListenersForTarget(node);
        }
    } else {
        setDirty(id, DirtyFlag::FIXED_PRIORITY);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    // Looking up a new node inserts a null pointer, and the reference lets the new list take its
    // place in the map.
    std::vector<EventListener*>*& listeners = _nodeListenersMap[node];
    if (listeners == nullptr) {
        listeners = new std::vector<EventListener*>();
    }
    listeners->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto found = _nodeListenersMap.find(node);
    if (found == _nodeListenersMap.end()) {
        return;
    }
    std::vector<EventListener*>* listeners = found->second;
    auto position = std::find(listeners->begin(), listeners->end(), listener);
    if (position != listeners->end()) {
        listeners->erase(position);
    }
    // An entry must mean that the node has listeners: setDirtyForNode and visitTarget only test
    // whether one exists. An empty list left behind would also keep the node's pointer in the map.
    if (listeners->empty()) {
        _nodeListenersMap.erase(found);
        delete listeners;
    }
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag) {
    auto found = _priorityDirtyFlagMap.find(listenerID);
    if (found == _priorityDirtyFlagMap.end()) {
        _priorityDirtyFlagMap.emplace(listenerID, flag);
    } else {
        // Merged, not replaced: one ID can hold both kinds of listener, and a pending sort of one
        // kind must survive a mark for the other.
        found->second = found->second | flag;
    }
}

// Looks for the listener in every vector, then among the pending ones; null or an unknown listener
// changes nothing. Outside a dispatch the listener is erased and released at once. Within one it
// is unregistered and taken off its node, but keeps its place and the dispatcher's reference until
// updateListeners.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener == nullptr) {
        return;
    }
    bool isFound = false;

    auto removeFrom = [&](std::vector<EventListener*>* listeners) {
        if (listeners == nullptr) {
            return;
        }
        auto position = std::find(listeners->begin(), listeners->end(), listener);
        if (position == listeners->end()) {
            return;
        }
        listener->retain(); // alive until this removal is done
        listener->setRegistered(false);
        if (Node* node = listener->getAssociatedNode()) {
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        // A running walk goes by position, so erasing now would shift the entries after this one
        // and make the walk skip a listener.
        if (_inDispatch == 0) {
            listeners->erase(position);
            listener->release(); // the dispatcher's reference
        }
        isFound = true;
        listener->release();
    };

    for (auto entry = _listenerMap.begin(); entry != _listenerMap.end();) {
        EventListenerVector* listeners = entry->second;
        std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
        std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();

        removeFrom(sceneGraph);
        // A listener sits in at most one list, so the fixed list is searched only when the scene
        // graph list did not hold it.
        if (isFound) {
            setDirty(entry->first, DirtyFlag::SCENE_GRAPH_PRIORITY);
        } else {
            removeFrom(fixed);
            if (isFound) {
                // The boundary between negative and other priorities has to be counted again. With
                // -2, -1 and 3 it is 2; once -2 is gone it must be 1, or 3 would be offered the
                // event among the negative ones.
                setDirty(entry->first, DirtyFlag::FIXED_PRIORITY);
            }
        }

        // Within a dispatch the unregistered listener still fills its slot, so its vector is not
        // empty and is not deleted under the walk that uses it.
        if (listeners->empty()) {
            _priorityDirtyFlagMap.erase(entry->first);
            delete listeners;
            entry = _listenerMap.erase(entry);
        } else {
            ++entry;
        }
        if (isFound) {
            break;
        }
    }

    if (isFound) {
        return;
    }
    // A pending listener is in no vector and no node list yet, so it can be erased and released at
    // once, even during a dispatch.
    auto pending = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (pending != _toAddedListeners.end()) {
        listener->setRegistered(false);
        _toAddedListeners.erase(pending);
        listener->release();
    }
}

// Follows the same rule as removeEventListener for a whole ID: erase and release outside a
// dispatch, unregister only within one. Both lists are emptied of their node links either way.
void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID) {
    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        EventListenerVector* listeners = found->second;
        auto removeAll = [this](std::vector<EventListener*>* list) {
            if (list == nullptr) {
                return;
            }
            for (auto position = list->begin(); position != list->end();) {
                EventListener* listener = *position;
                listener->setRegistered(false);
                if (Node* node = listener->getAssociatedNode()) {
                    dissociateNodeAndEventListener(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                if (_inDispatch == 0) {
                    position = list->erase(position);
                    // Released only after it has left the list, since this may be the last
                    // reference and the listener may be destroyed here.
                    listener->release();
                } else {
                    ++position;
                }
            }
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());

        _priorityDirtyFlagMap.erase(listenerID);
        if (_inDispatch == 0) {
            listeners->clear();
            delete listeners;
            _listenerMap.erase(found);
        }
    }

    // Pending listeners of the ID go too; otherwise updateListeners would file them after the
    // dispatch, although their ID was removed.
    for (auto position = _toAddedListeners.begin(); position != _toAddedListeners.end();) {
        EventListener* listener = *position;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            position = _toAddedListeners.erase(position);
            listener->release();
        } else {
            ++position;
        }
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType) {
    switch (listenerType) {
    case EventListener::Type::TOUCH_ONE_BY_ONE:
        removeEventListenersForListenerID(EventListenerTouchOneByOne::LISTENER_ID);
        return;
    case EventListener::Type::TOUCH_ALL_AT_ONCE:
        removeEventListenersForListenerID(EventListenerTouchAllAtOnce::LISTENER_ID);
        return;
    case EventListener::Type::KEYBOARD:
        removeEventListenersForListenerID(EventListenerKeyboard::LISTENER_ID);
        return;
    case EventListener::Type::MOUSE:
        removeEventListenersForListenerID(EventListenerMouse::LISTENER_ID);
        return;
    case EventListener::Type::ACCELERATION:
        removeEventListenersForListenerID(EventListenerAcceleration::LISTENER_ID);
        return;
    default:
        // A type without a case above is reported and removes nothing.
        assertFailed("Invalid listener type!");
        return;
    }
}

void EventDispatcher::removeAllEventListeners() {
    bool cleanMap = true;
    // The IDs are copied first: each removal may erase its entry from _listenerMap, which would
    // invalidate a walk over the map itself.
    std::vector<EventListener::ListenerID> types;
    types.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first) != 0) {
            // An internal ID keeps its listeners, so the map must not be cleared as a whole below.
            cleanMap = false;
        } else {
            types.push_back(entry.first);
        }
    }
    for (const auto& type : types) {
        removeEventListenersForListenerID(type);
    }
    if (_inDispatch == 0 && cleanMap) {
        for (auto& entry : _listenerMap) {
            delete entry.second;
        }
        _listenerMap.clear();
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (target == nullptr) {
        return;
    }
    // Drops the bare node pointers kept for sorting, so that neither container refers to the
    // target after it is gone.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        // Each removal takes the listener out of this very list and deletes the list with its last
        // one, so the loop must run over a copy.
        const std::vector<EventListener*> listenersCopy = *found->second;
        for (EventListener* listener : listenersCopy) {
            removeEventListener(listener);
        }
    }

    // Pending listeners are not in _nodeListenersMap until they are filed, so they need a pass of
    // their own. Left here, they would later be filed under a node that had asked for their
    // removal.
    for (auto position = _toAddedListeners.begin(); position != _toAddedListeners.end();) {
        EventListener* listener = *position;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            position = _toAddedListeners.erase(position);
            listener->release();
        } else {
            ++position;
        }
    }

    if (recursive) {
        // A copy: a listener's removal may end its node's life elsewhere.
        const Vector<Node*> children = target->getChildren();
        for (Node* child : children) {
            removeEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::setPausedForTarget(Node* target, bool paused, bool recursive) {
    if (target == nullptr) {
        return;
    }
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (EventListener* listener : *found->second) {
            listener->setPaused(paused);
        }
    }
    // Listeners still waiting to be filed take the state as well, because the node map does not
    // list them yet.
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) {
            listener->setPaused(paused);
        }
    }
    if (!paused) {
        // The node's place in the scene may have changed while its listeners were paused. The mark
        // covers the descendants too, whatever recursive says.
        setDirtyForNode(target);
    }
    if (recursive) {
        for (Node* child : target->getChildren()) {
            setPausedForTarget(child, paused, true);
        }
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, true, recursive);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, false, recursive);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (listener == nullptr) {
        return;
    }
    for (auto& entry : _listenerMap) {
        std::vector<EventListener*>* fixed = entry.second->getFixedPriorityListeners();
        if (fixed == nullptr) {
            continue;
        }
        if (std::find(fixed->begin(), fixed->end(), listener) == fixed->end()) {
            continue;
        }
        TESS_CHECK(listener->getAssociatedNode() == nullptr,
                   "Can't set fixed priority with scene graph based listener.");
        // An unchanged priority sets no flag and so costs no sort.
        if (listener->getFixedPriority() != fixedPriority) {
            listener->setFixedPriority(fixedPriority);
            setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
        }
        return;
    }
}

void EventDispatcher::setDirtyForNode(Node* node) {
    if (node == nullptr) {
        return;
    }
    // A node without listeners has nothing to sort and is not kept, but its children are still
    // visited, since their place depends on its own.
    if (_nodeListenersMap.count(node) != 0) {
        _dirtyNodes.insert(node);
    }
    for (Node* child : node->getChildren()) {
        setDirtyForNode(child);
    }
}

// Turns marked nodes into marked listener IDs. dispatchEvent calls it before any sort, so a node
// that changes many times between two events costs one set entry and one sort per ID.
void EventDispatcher::updateDirtyFlagForSceneGraph() {
    if (_dirtyNodes.empty()) {
        return;
    }
    for (Node* node : _dirtyNodes) {
        auto found = _nodeListenersMap.find(node);
        // The node may have lost its last listener since it was marked.
        if (found == _nodeListenersMap.end()) {
            continue;
        }
        for (EventListener* listener : *found->second) {
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        }
    }
    _dirtyNodes.clear();
}

EventDispatcher::EventListenerVector* EventDispatcher::getListeners(const EventListener::ListenerID& listenerID) const {
    auto found = _listenerMap.find(listenerID);
    return found == _listenerMap.end() ? nullptr : found->second;
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID) {
    auto found = _priorityDirtyFlagMap.find(listenerID);
    if (found == _priorityDirtyFlagMap.end() || found->second == DirtyFlag::NONE) {
        return;
    }
    const DirtyFlag dirtyFlag = found->second;
    // Cleared before the sorts, so that the branch without a scene can put its flag back for the
    // next dispatch.
    found->second = DirtyFlag::NONE;

    if (hasFlag(dirtyFlag, DirtyFlag::FIXED_PRIORITY)) {
        sortEventListenersOfFixedPriority(listenerID);
    }
    if (hasFlag(dirtyFlag, DirtyFlag::SCENE_GRAPH_PRIORITY)) {
        if (Scene* scene = runningScene()) {
            sortEventListenersOfSceneGraphPriority(listenerID, scene);
        } else {
            // Sorted once a scene runs. The sorts above may have erased
            // nothing, so the entry is still there.
            _priorityDirtyFlagMap[listenerID] = DirtyFlag::SCENE_GRAPH_PRIORITY;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr) {
        return;
    }
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    if (fixed == nullptr) {
        return;
    }
    // std::sort keeps no order between equals, so listeners of the same fixed priority may be
    // called in any order.
    std::sort(fixed->begin(), fixed->end(), [](const EventListener* l1, const EventListener* l2) {
        return l1->getFixedPriority() < l2->getFixedPriority();
    });
    // Counts the priorities below 0. For -5, -1, 2 and 7 the index is 2: offerNegativePriorities
    // serves positions 0 and 1, and offerRemainingPriorities starts at position 2.
    ssize_t index = 0;
    for (const EventListener* listener : *fixed) {
        if (listener->getFixedPriority() >= 0) {
            break;
        }
        ++index;
    }
    listeners->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr) {
        return;
    }
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
    if (sceneGraph == nullptr) {
        return;
    }
    // Numbers the whole scene afresh on each sort; numbers from an earlier walk would not compare
    // with the new ones.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);
    // Descending, so the node reached last in the walk is served first. A node outside the running
    // scene has no number; the lookup gives it 0, and since the walk starts at 1 it comes after
    // every node in the scene.
    std::sort(sceneGraph->begin(), sceneGraph->end(), [this](EventListener* l1, EventListener* l2) {
        return _nodePriorityMap[l1->getAssociatedNode()] > _nodePriorityMap[l2->getAssociatedNode()];
    });
}

void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
    // The split below needs the children in order of local z: those below 0 come first, and the
    // first one at 0 or above ends that part.
    node->sortAllChildren();
    const Vector<Node*>& children = node->getChildren();
    const ssize_t childrenCount = children.size();
    ssize_t i = 0;

    if (childrenCount > 0) {
        // Children below 0 come before their parent, the others after it. A parent with children
        // at -1 and 0 is numbered child 1, parent 2, child 3 when all have listeners and one
        // global z, so the event reaches them as 3, 2, 1.
        for (; i < childrenCount; ++i) {
            Node* child = children.at(i);
            if (child == nullptr || child->getLocalZOrder() >= 0) {
                break;
            }
            visitTarget(child, false);
        }
        // Only nodes with listeners are collected, grouped by global z; within a group they keep
        // the order of the walk.
        if (_nodeListenersMap.count(node) != 0) {
            _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
        }
        for (; i < childrenCount; ++i) {
            Node* child = children.at(i);
            if (child != nullptr) {
                visitTarget(child, false);
            }
        }
    } else if (_nodeListenersMap.count(node) != 0) {
        _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    }

    // Numbers are given out once the whole tree has been collected, because global z outranks tree
    // order: a node at global z 1 gets a higher number than one at 0, even if it was visited
    // first.
    if (isRootNode) {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(_globalZOrderNodeMap.size());
        for (const auto& entry : _globalZOrderNodeMap) {
            globalZOrders.push_back(entry.first);
        }
        std::sort(globalZOrders.begin(), globalZOrders.end());
        for (float globalZOrder : globalZOrders) {
            for (Node* ordered : _globalZOrderNodeMap[globalZOrder]) {
                _nodePriorityMap[ordered] = ++_nodePriorityIndex;
            }
        }
        // Emptied for the next walk, which would otherwise number these nodes a second time.
        _globalZOrderNodeMap.clear();
    }
}

// ---- dispatch ----

bool EventDispatcher::offerNegativePriorities(EventListenerVector* listeners,
                                              const std::function<bool(EventListener*)>& onEvent, ssize_t* index) {
    // Serves the fixed listeners below 0 and returns true when one of them ended the delivery.
    // Otherwise index is left at the position where offerRemainingPriorities goes on, or at 0 when
    // there is no fixed list.
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    *index = 0;
    if (fixed == nullptr) {
        return false;
    }
    TESS_CHECK(listeners->getGt0Index() <= static_cast<ssize_t>(fixed->size()), "Out of range exception!", true);
    // The bound is read again before each step: a nested dispatch may re-sort.
    for (; !fixed->empty() && *index < listeners->getGt0Index(); ++*index) {
        EventListener* listener = fixed->at(static_cast<size_t>(*index));
        if (isDeliverable(listener) && onEvent(listener)) {
            return true;
        }
    }
    return false;
}

void EventDispatcher::offerRemainingPriorities(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent, ssize_t index) {
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    if (fixed == nullptr) {
        return;
    }
    // Read once, since the list keeps its length during the walk: additions wait and removed
    // listeners keep their place.
    const ssize_t size = static_cast<ssize_t>(fixed->size());
    for (; index < size; ++index) {
        EventListener* listener = fixed->at(static_cast<size_t>(index));
        if (isDeliverable(listener) && onEvent(listener)) {
            return;
        }
    }
}

void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent) {
    ssize_t index = 0;
    if (offerNegativePriorities(listeners, onEvent, &index)) {
        return;
    }
    if (std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners()) {
        // By position: a nested sort may reorder but never resize it.
        for (size_t j = 0; j < sceneGraph->size(); ++j) {
            EventListener* listener = (*sceneGraph)[j];
            if (isDeliverable(listener) && onEvent(listener)) {
                return;
            }
        }
    }
    // Goes on from the position the negative ones ended at, so the scene graph listeners come
    // between the two parts of the fixed list.
    offerRemainingPriorities(listeners, onEvent, index);
}

void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners,
                                                    const std::function<bool(EventListener*)>& onEvent) {
    ssize_t index = 0;
    if (offerNegativePriorities(listeners, onEvent, &index)) {
        return;
    }
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
    // Without a running scene there are no cameras to go through, so the scene graph listeners are
    // passed over and only fixed ones get the event.
    Scene* scene = runningScene();
    if (scene != nullptr && sceneGraph != nullptr) {
        // One list for all cameras, taken before any scene callback runs, so a nested sort cannot
        // change the order from one camera to the next.
        std::vector<EventListener*> sceneListeners;
        sceneListeners.reserve(sceneGraph->size());
        for (EventListener* listener : *sceneGraph) {
            if (isDeliverable(listener)) {
                sceneListeners.push_back(listener);
            }
        }
        bool stopped = false;
        // A copy: callbacks may add or remove cameras.
        const auto cameras = scene->getCameras();
        // The last camera is tried first. A listener that does not stop the delivery is offered
        // the same event again for each further visible camera.
        for (auto camera = cameras.rbegin(); camera != cameras.rend() && !stopped; ++camera) {
            if (!(*camera)->isVisible()) {
                continue;
            }
            // Set while callbacks run, so that code they call can tell which camera the event is
            // being tried for.
            Camera::_visitingCamera = *camera;
            for (EventListener* listener : sceneListeners) {
                // A callback may have removed this listener after the list was taken. The
                // dispatcher's reference is held until the sweep, so the pointer is still good and
                // the flag can be read.
                if (listener->isRegistered() && onEvent(listener)) {
                    stopped = true;
                    break;
                }
            }
        }
        // Reset once the cameras are done, so neither the fixed listeners below nor later code
        // sees a camera left over from this delivery.
        Camera::_visitingCamera = nullptr;
        if (stopped) {
            return;
        }
    }
    offerRemainingPriorities(listeners, onEvent, index);
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!_isEnabled || event == nullptr) {
        return;
    }
    TESS_CHECK(isKnownEventType(event->getType()), "Invalid type!");

    updateDirtyFlagForSceneGraph();
    // From here on, additions wait and removals are only marked. The guard lives to the end of the
    // function, so updateListeners still finds the depth at 1 in an outermost dispatch.
    DispatchGuard guard(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const EventListener::ListenerID listenerID = listenerIDForEvent(event);
    sortEventListeners(listenerID);

    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        auto onEvent = [event](EventListener* listener) -> bool {
            event->setCurrentTarget(listener->getAssociatedNode());
            listener->getOnEventCallback()(event);
            return event->isStopped();
        };
        // Mouse events have positions like touches, so they too are tried camera by camera; the
        // other types go through each list just once.
        if (event->getType() == Event::Type::MOUSE) {
            dispatchTouchEventToListeners(found->second, onEvent);
        } else {
            dispatchEventToListeners(found->second, onEvent);
        }
    }
    // Runs even when the ID has no listeners, so that additions waiting from this dispatch are
    // still filed.
    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    // On the stack: delivery is synchronous, so the event and its user data are needed only until
    // dispatchEvent returns.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    const EventTouch::EventCode code = event->getEventCode();
    TESS_CHECK(code == EventTouch::EventCode::BEGAN || code == EventTouch::EventCode::MOVED ||
                   code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED,
               "The eventcode is invalid.");

    // Placed before the first return, so the rule hears of a touch's end even when there are no
    // touch listeners or the event is stopped.
    const LastPhaseGuard lastPhase(_doubleClick, event);
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    EventListenerVector* oneByOneListeners = getListeners(EventListenerTouchOneByOne::LISTENER_ID);
    EventListenerVector* allAtOnceListeners = getListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (oneByOneListeners == nullptr && allAtOnceListeners == nullptr) {
        return;
    }
    // Swallowed touches need to be taken out of mutableTouches only when all-at-once listeners are
    // there to read it after the one-by-one ones.
    const bool isNeedsMutableSet = oneByOneListeners != nullptr && allAtOnceListeners != nullptr;

    const std::vector<Touch*> originalTouches = event->getTouches();
    // The double-click rule first: which touches that begin now are second
    // presses, and which touches no listener is to see.
    std::vector<Touch*> secondPresses;
    if (code == EventTouch::EventCode::BEGAN) {
        for (Touch* touch : originalTouches) {
            // Called for every touch that begins, because it also opens the touch's record, on
            // which claimedBy and reachedAllAtOnce rely.
            if (_doubleClick.began(touch)) {
                secondPresses.push_back(touch);
            }
        }
    }
    std::vector<Touch*> mutableTouches;
    for (Touch* touch : originalTouches) {
        // A press withheld when it began stays out of its later phases too, so no listener sees a
        // move or an end without a beginning.
        if (!_doubleClick.isWithheld(touch)) {
            mutableTouches.push_back(touch);
        }
    }
    // Position of the current touch within mutableTouches. Both lists pass over withheld touches,
    // so they stay in step.
    size_t mutableTouchesIndex = 0;

    if (oneByOneListeners != nullptr) {
        for (Touch* touch : originalTouches) {
            if (_doubleClick.isWithheld(touch)) {
                continue;
            }
            bool isSwallowed = false;
            const bool isSecondPress =
                std::find(secondPresses.begin(), secondPresses.end(), touch) != secondPresses.end();

            auto onTouchEvent = [&](EventListener* l) -> bool {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                if (!listener->isRegistered()) {
                    return false;
                }
                if (isSecondPress) {
                    std::function<bool()> wouldTake;
                    if (listener->wouldClaim) {
                        wouldTake = [listener, touch] { return listener->wouldClaim(touch); };
                    }
                    switch (_doubleClick.offerTo(listener, wouldTake)) {
                    case DoubleClick::Offer::PassOver:
                        // The walk goes on: a listener that did not take the first press does not
                        // block those behind it.
                        return false;
                    case DoubleClick::Offer::TakeNone:
                        // Withholding hides the touch's later phases, and returning true ends its
                        // delivery now. It is erased from mutableTouches as well, so the
                        // all-at-once listeners do not get it either.
                        _doubleClick.withhold(touch);
                        if (isNeedsMutableSet) {
                            mutableTouches.erase(mutableTouches.begin() +
                                                 static_cast<std::ptrdiff_t>(mutableTouchesIndex));
                            isSwallowed = true;
                        }
                        return true;
                    case DoubleClick::Offer::Press:
                        break;
                    }
                }
                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                std::vector<Touch*>& claimed = listener->_claimedTouches;
                if (code == EventTouch::EventCode::BEGAN) {
                    // A listener without onTouchBegan can claim nothing, and so gets none of the
                    // later phases.
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // The callback may have removed its own listener; one that is no longer
                        // registered is about to be released and keeps no claim.
                        if (isClaimed && listener->isRegistered()) {
                            claimed.push_back(touch);
                            _doubleClick.claimedBy(touch, listener);
                        }
                    }
                } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                    // Moves, ends and cancels go only to listeners that claimed the touch when it
                    // began.
                    isClaimed = true;
                    switch (code) {
                    case EventTouch::EventCode::MOVED:
                        if (listener->onTouchMoved) {
                            listener->onTouchMoved(touch, event);
                        }
                        break;
                    case EventTouch::EventCode::ENDED:
                    case EventTouch::EventCode::CANCELLED: {
                        const auto& callback = code == EventTouch::EventCode::ENDED ? listener->onTouchEnded
                                                                                     : listener->onTouchCancelled;
                        if (callback) {
                            callback(touch, event);
                        }
                        if (listener->isRegistered()) {
                            // Searched again, because the callback may have changed the claimed
                            // list and made the earlier position invalid.
                            auto position = std::find(claimed.begin(), claimed.end(), touch);
                            if (position != claimed.end()) {
                                claimed.erase(position);
                            }
                        }
                        break;
                    }
                    default:
                        assertFailed("The eventcode is invalid.");
                        break;
                    }
                }

                if (event->isStopped()) {
                    // Done here because the caller returns at once for a stopped event and does
                    // not reach the call at its end.
                    updateListeners(event);
                    return true;
                }

                TESS_CHECK(mutableTouchesIndex < mutableTouches.size() &&
                               mutableTouches[mutableTouchesIndex]->getID() == touch->getID(),
                           "touchesIter ID should be equal to mutableTouchesIter's ID.", false);

                // A swallowed touch ends its walk here and, once erased, does not reach the
                // all-at-once listeners. As a claim lasts until the touch ends, this holds in each
                // phase. A claim without swallowing lets the touch go on to the listeners behind.
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (isNeedsMutableSet) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<std::ptrdiff_t>(mutableTouchesIndex));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped()) {
                return;
            }
            // Erasing already moved the next touch into this position. With touches A, B and C and
            // A swallowed, the index stays 0 and now means B; if B is left, it becomes 1 and means
            // C.
            if (!isSwallowed) {
                ++mutableTouchesIndex;
            }
        }
    }

    // These listeners claim nothing, so one that appeared since the first press bars the second
    // from all of them. The mark lasts until the touch ends, which covers its moves and its end
    // too.
    if (allAtOnceListeners != nullptr && !secondPresses.empty() &&
        !_doubleClick.allAtOnceMayTake(deliverableListeners(allAtOnceListeners))) {
        for (Touch* touch : secondPresses) {
            _doubleClick.keepFromAllAtOnce(touch);
        }
    }
    // Needed in every phase: a touch barred when it began is put back into mutableTouches by each
    // later event.
    mutableTouches.erase(std::remove_if(mutableTouches.begin(), mutableTouches.end(),
                                        [this](Touch* touch) { return _doubleClick.isKeptFromAllAtOnce(touch); }),
                         mutableTouches.end());
    if (allAtOnceListeners != nullptr && !mutableTouches.empty()) {
        if (code == EventTouch::EventCode::BEGAN) {
            for (Touch* touch : mutableTouches) {
                // Noted before the callbacks run, so it holds even if one of them stops the event.
                _doubleClick.reachedAllAtOnce(touch);
            }
        }
        // Hands over all remaining touches in one call per listener. Nothing is claimed or
        // swallowed, so only a stopped event ends the walk early.
        auto onTouchesEvent = [&](EventListener* l) -> bool {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered()) {
                return false;
            }
            event->setCurrentTarget(listener->getAssociatedNode());
            const EventListenerTouchAllAtOnce::TouchesCallback* callback = nullptr;
            switch (code) {
            case EventTouch::EventCode::BEGAN:
                callback = &listener->onTouchesBegan;
                break;
            case EventTouch::EventCode::MOVED:
                callback = &listener->onTouchesMoved;
                break;
            case EventTouch::EventCode::ENDED:
                callback = &listener->onTouchesEnded;
                break;
            case EventTouch::EventCode::CANCELLED:
                callback = &listener->onTouchesCancelled;
                break;
            }
            if (callback != nullptr && *callback) {
                (*callback)(mutableTouches, event);
            }
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };
        dispatchTouchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped()) {
            return;
        }
    }
    // Asked after both kinds of listener have been served, since only then is it known that
    // neither took the press.
    for (const Touch* touch : secondPresses) {
        _doubleClick.secondPressDealt(touch);
    }
    updateListeners(event);
}

// Settles what a dispatch put off: sweeps the listeners unregistered under this event's ID, drops
// empty vectors, then files the pending additions. A removed listener of another ID stays in its
// list, passed over by isDeliverable, until a later sweep.
void EventDispatcher::updateListeners(Event* event) {
    TESS_CHECK(_inDispatch > 0, "If program goes here, there should be event in dispatch.");
    // An outer dispatch may still be walking these lists, so a nested one leaves the work to it.
    if (_inDispatch > 1) {
        return;
    }

    auto onUpdateListeners = [this](const EventListener::ListenerID& listenerID) {
        auto found = _listenerMap.find(listenerID);
        if (found == _listenerMap.end()) {
            return;
        }
        EventListenerVector* listeners = found->second;
        std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
        std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();

        if (sceneGraph != nullptr) {
            for (auto position = sceneGraph->begin(); position != sceneGraph->end();) {
                EventListener* listener = *position;
                if (!listener->isRegistered()) {
                    position = sceneGraph->erase(position);
                    // Gives back the reference taken in addEventListener, which the removal during
                    // the dispatch had left in place.
                    listener->release();
                } else {
                    ++position;
                }
            }
        }
        if (fixed != nullptr) {
            bool erasedFixed = false;
            for (auto position = fixed->begin(); position != fixed->end();) {
                EventListener* listener = *position;
                if (!listener->isRegistered()) {
                    position = fixed->erase(position);
                    listener->release();
                    erasedFixed = true;
                } else {
                    ++position;
                }
            }
            if (erasedFixed) {
                // _gt0Index must be recomputed before the next delivery.
                setDirty(listenerID, DirtyFlag::FIXED_PRIORITY);
            }
        }
        // Unlike the fixed list, this one needs no new sort: erasing keeps the order of the rest,
        // and no boundary index depends on its length.
        if (sceneGraph != nullptr && sceneGraph->empty()) {
            listeners->clearSceneGraphListeners();
        }
        if (fixed != nullptr && fixed->empty()) {
            listeners->clearFixedListeners();
        }
    };

    if (event->getType() == Event::Type::TOUCH) {
        onUpdateListeners(EventListenerTouchOneByOne::LISTENER_ID);
        onUpdateListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        onUpdateListeners(listenerIDForEvent(event));
    }

    TESS_CHECK(_inDispatch == 1, "_inDispatch should be 1 here.");

    // Covers every ID, not just this event's, and erases the dirty flag with the vector so that no
    // flag outlives its listeners.
    for (auto entry = _listenerMap.begin(); entry != _listenerMap.end();) {
        if (entry->second->empty()) {
            _priorityDirtyFlagMap.erase(entry->first);
            delete entry->second;
            entry = _listenerMap.erase(entry);
        } else {
            ++entry;
        }
    }

    if (!_toAddedListeners.empty()) {
        std::vector<EventListener*> pending;
        // Emptied before filing, as forceAddEventListener can resume a node's listeners and that
        // walks _toAddedListeners. The depth is still 1 here, so addEventListener would only queue
        // them again; filing them directly also keeps the one reference they already have.
        pending.swap(_toAddedListeners);
        for (EventListener* listener : pending) {
            forceAddEventListener(listener);
        }
    }
}

} // namespace tess
