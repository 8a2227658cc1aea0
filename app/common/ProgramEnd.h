// Work a page owes the program however the program ends: a request that
// must still reach a peer when the window closes or a termination signal
// ends the program while the page stands (a Z-Wave controller left open
// to inclusion, say). The page owes it while the state lasts and
// withdraws it when the state ends on its own road; the program's end
// (AppDelegate::applicationWillEnd, after the link writes each frame at
// once and before the pages are torn down) does every work still owed,
// once. Main thread only.
#pragma once

#include <functional>

namespace programend {

class OwedWork {
public:
    OwedWork() = default;
    ~OwedWork(); // withdraws
    OwedWork(const OwedWork&) = delete;
    OwedWork& operator=(const OwedWork&) = delete;

    // Owes `work` (replacing what was owed before).
    void owe(std::function<void()> work);
    // Nothing is owed any more.
    void withdraw();
    [[nodiscard]] bool owed() const { return static_cast<bool>(m_work); }

private:
    friend void endNow();
    std::function<void()> m_work;
};

// The program ends: every work owed now is done once, in the order owed,
// and withdrawn first (a work that owes again is done at the next call).
void endNow();

} // namespace programend
