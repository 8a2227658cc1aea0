// How the Z-Wave model tells the tiles and panels that show it: a list of
// handlers, each owned by the token its view holds, so a view that keeps its
// token as a member is never called after it is gone and never removes
// itself by hand. The list keeps only weak references to the handlers.
//
// The references to handlers ended are let go as the list tells, and as
// it grows (at most about as many as are held), so views made and ended
// without a push between them leave nothing behind.
//
// A handler ended while the list is telling (by itself or another) is not
// called again, even later in the same round, and one that ends itself is
// kept alive to the end of its call; one added meanwhile is first called in
// the next round.
//
// Main thread only, as the model is.
#pragma once

#include "app/common/MYJson.h"

#include <functional>
#include <memory>
#include <vector>

namespace zwave {

class ValueWatchers;

// One handler on a watcher list; default-made, it holds none. Moving it moves
// the handler; destroying or resetting it ends it.
class Watch {
public:
    void reset() { m_handler.reset(); }
    [[nodiscard]] bool active() const { return m_handler != nullptr; }

private:
    friend class ValueWatchers;
    std::shared_ptr<std::function<void(const MYJson::Value&)>> m_handler;
};

// The views told of each value push the model has stored: the push as the
// model read it ("type" 2, the hub's "addrId" and the value node "data").
class ValueWatchers {
public:
    using Handler = std::function<void(const MYJson::Value& push)>;

    // Null is refused (the token holds none).
    [[nodiscard]] Watch watch(Handler handler);
    // Every handler still held, in the order they were added.
    void tell(const MYJson::Value& push);
    // How many handlers are still held.
    [[nodiscard]] size_t size() const;
    // How many references the list keeps, ended handlers' included.
    [[nodiscard]] size_t referenceCount() const { return m_handlers.size(); }

private:
    // Lets go of the references to ended handlers.
    void forgetEnded();

    static constexpr size_t kFewestKeptUnchecked = 16;
    std::vector<std::weak_ptr<Handler>> m_handlers;
    size_t m_heldAtLastCheck = 0; // references after the last forgetEnded
};

} // namespace zwave
