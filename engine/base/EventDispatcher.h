// tess::EventDispatcher: the registry of event listeners and the delivery of
// events to them.
//
// Listeners are filed under their listener ID (one per kind of input; the
// event name for custom events) and are either fixed-priority listeners (a
// non-zero priority, no node; lower first) or scene-graph listeners (bound
// to a node; the node drawn last, on top, comes first). Delivery order for
// one ID: fixed priorities below 0, then scene-graph listeners, then the
// other fixed priorities. Touch and mouse events offer the scene-graph phase
// once per visible camera of the running scene, last camera first; touch
// events add claiming and swallowing of single touches, and the one rule
// for a double click (engine/base/DoubleClick.h): the second press goes only
// to what took the first, and to nothing that appeared since.
//
// Lists are sorted lazily, once per dispatch of their ID and only when
// something changed. Callbacks may add and remove listeners and dispatch
// further events: during a dispatch additions wait in a pending list,
// removals only unregister, and the outermost dispatch applies the deferred
// work when it ends.
//
// The dispatcher holds one reference on every registered listener. It
// starts disabled; its owner switches it on. Main thread only; nothing is
// locked. A broken precondition logs "Assert failed: %s" and the call
// returns without effect.
#pragma once

#include "engine/base/DoubleClick.h"
#include "engine/base/EventListener.h"
#include "engine/base/Ref.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tess {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;
class Scene;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Registers a listener bound to the node, ordered by the node's drawing
    // order. It is paused until the node runs.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Registers a node-less listener; fixedPriority must not be 0.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A custom listener for the event name at fixed priority 1; the
    // dispatcher's reference keeps it alive. With an empty callback it is
    // returned unregistered (and autoreleased).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    // One of the five built-in listener kinds (not focus, not custom).
    void removeEventListenersForType(EventListener::Type listenerType);
    void removeCustomEventListeners(const std::string& customEventName);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    // Every listener except those of the engine's internal custom events.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // Changes the priority of a registered fixed-priority listener.
    void setPriority(EventListener* listener, int fixedPriority);

    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    // Delivers the event to its listeners before returning. Dropped while
    // the dispatcher is disabled.
    void dispatchEvent(Event* event);
    // Dispatches a custom event of that name carrying the pointer.
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // Marks the listeners of the node and its subtree for re-sorting.
    void setDirtyForNode(Node* node);

    // The scene whose tree orders scene-graph listeners and whose cameras
    // touch and mouse events go through. By default the Director's running
    // scene; tests and tools may give their own.
    using RunningSceneProvider = std::function<Scene*()>;
    static void setRunningSceneProvider(RunningSceneProvider provider);

    // The listeners of one ID, in two lists.
    class EventListenerVector {
    public:
        static constexpr size_t kReservedListeners = 100;

        EventListenerVector() = default;
        ~EventListenerVector();
        EventListenerVector(const EventListenerVector&) = delete;
        EventListenerVector& operator=(const EventListenerVector&) = delete;

        size_t size() const;
        bool empty() const;
        void push_back(EventListener* item);
        void clearSceneGraphListeners();
        void clearFixedListeners();
        void clear();

        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners; }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return _sceneGraphListeners; }
        ssize_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(ssize_t index) { _gt0Index = index; }

    private:
        std::vector<EventListener*>* _fixedListeners = nullptr;      // owned
        std::vector<EventListener*>* _sceneGraphListeners = nullptr; // owned
        ssize_t _gt0Index = 0;
    };

    enum class DirtyFlag : int {
        NONE = 0,
        FIXED_PRIORITY = 1 << 0,
        SCENE_GRAPH_PRIORITY = 1 << 1,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    // For tests and diagnostics.
    EventListenerVector* getListeners(const EventListener::ListenerID& listenerID) const;
    int getDispatchDepth() const { return _inDispatch; }

protected:
    static constexpr size_t kReservedPendingListeners = 50;

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);
    void updateDirtyFlagForSceneGraph();
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);

    void setPausedForTarget(Node* target, bool paused, bool recursive);

    // The fixed listeners below priority 0: true when one stopped delivery;
    // index receives where the rest begin.
    bool offerNegativePriorities(EventListenerVector* listeners, const std::function<bool(EventListener*)>& onEvent,
                                 ssize_t* index);
    void offerRemainingPriorities(EventListenerVector* listeners, const std::function<bool(EventListener*)>& onEvent,
                                  ssize_t index);
    void dispatchEventToListeners(EventListenerVector* listeners, const std::function<bool(EventListener*)>& onEvent);
    void dispatchTouchEventToListeners(EventListenerVector* listeners,
                                       const std::function<bool(EventListener*)>& onEvent);
    void dispatchTouchEvent(EventTouch* event);
    void updateListeners(Event* event);

    static Scene* runningScene();

    std::unordered_map<EventListener::ListenerID, EventListenerVector*> _listenerMap;
    std::unordered_map<EventListener::ListenerID, DirtyFlag> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::vector<EventListener*>*> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
    DoubleClick _doubleClick;
};

} // namespace tess
