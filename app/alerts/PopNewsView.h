// The news pop-up: one system message, its title above a white box with the
// message text (as high as the wrapped text, capped below the window's
// height and scrolling past the cap) and three answers below it: "Later",
// "OK" and "I have done already!" (fixed English labels in every
// language). Each answer calls its caller's action, then removes the
// pop-up; a touch that ends outside the controls counts as "Later". Exactly
// one action runs per pop-up: it leaves the scene with its listener right
// after the first. An empty action is skipped; the pop-up still closes.
//
// showNews adds it to the running scene at z-order 1000 under the name
// "PopListView", the name of the application's modal boxes, so it counts
// as one of them wherever the application looks for one by that name.
//
// Main thread only. The actions are the caller's: what an answer means
// (the server's report, opening the message's link) is theirs.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>
#include <string>

namespace tess {
class EventListenerTouchOneByOne;
}
namespace tess::ui {
class Button;
class ListView;
class Text;
} // namespace tess::ui

class PopNewsView : public tess::ui::Layout {
public:
    static constexpr const char* kName = "PopListView";
    static constexpr int kZOrder = 1000;
    static constexpr float kSideRoom = 80;     // the box is the window width less this
    static constexpr float kTitleHeight = 80;
    static constexpr float kButtonsHeight = 130;
    static constexpr float kCapRoom = 80 + 150; // kept free above and below the text box
    static constexpr const char* kLaterTitle = "Later";
    static constexpr const char* kOkTitle = "OK";
    static constexpr const char* kDoneTitle = "I have done already!";

    using Action = std::function<void()>;

    // With no running scene nothing is shown and no action ever runs.
    static void showNews(const std::string& title, const std::string& content, Action later, Action ok, Action done);
    [[nodiscard]] static PopNewsView* create(const std::string& title, const std::string& content, Action later,
                                             Action ok, Action done);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void loadLayout(const std::string& title, const std::string& content, Action later, Action ok, Action done);
    void registerEvent();
    void removeEvent();
    // "Later" (when set), then away.
    virtual void removeLayout();

    tess::ui::ListView* getListView() const { return m_listView; }
    tess::ui::Text* getTitleText() const { return m_titleText; }
    tess::ui::Button* getLaterButton() const { return m_laterButton; }
    tess::ui::Button* getOkButton() const { return m_okButton; }
    tess::ui::Button* getDoneButton() const { return m_doneButton; }

protected:
    PopNewsView() = default;
    ~PopNewsView() override = default;

private:
    tess::ui::Button* makeButton(const std::string& image, const std::string& title, tess::Size size,
                                 float fontSize, tess::Vec2 position, Action* action);
    // Runs the action once, then removes the pop-up.
    void answer(Action* action);

    tess::ui::ListView* m_listView = nullptr; // the text box; children of the pop-up
    tess::ui::Text* m_titleText = nullptr;
    tess::ui::Button* m_laterButton = nullptr;
    tess::ui::Button* m_okButton = nullptr;
    tess::ui::Button* m_doneButton = nullptr;
    Action m_laterCallback;
    Action m_okCallback;
    Action m_doneCallback;
    tess::EventListenerTouchOneByOne* m_touchListener = nullptr; // registered while on stage
    bool m_answered = false;
};
