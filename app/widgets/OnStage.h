// OnStage: a view of the form kit (an input page, a pick list) as the row
// that opened it sees it: the view while it is on the stage, null once it
// has left. The view carries a StageMark and drops it as it leaves; the
// handle holds the view neither alive nor on the stage, so a row and the
// view it opened hold each other one way only (the view holds the row).
// Main thread only.
#pragma once

#include <memory>

namespace widgets {

class StageMark {
public:
    StageMark() : m_on(std::make_shared<char>(0)) {}
    // The view has left the stage: every handle on it reads null from now on.
    void left() { m_on.reset(); }
    [[nodiscard]] std::weak_ptr<char> watch() const { return m_on; }

private:
    std::shared_ptr<char> m_on;
};

template <typename View>
class OnStage {
public:
    OnStage() = default;
    OnStage(View* view, const StageMark& mark) : m_view(view), m_on(mark.watch()) {}

    [[nodiscard]] View* get() const { return m_on.expired() ? nullptr : m_view; }

private:
    View* m_view = nullptr;
    std::weak_ptr<char> m_on;
};

} // namespace widgets
