// TutorialScene: the first-run tutorial. Five pages of feature pictures and
// captions paged by swiping, a page indicator and one button ("Skip",
// "Next", or "Done" when opened from the menu). At its end the same object
// shows the gift offer and then the two steps of the in-tutorial sign-up,
// whose replies the shared reply routine handles.
//
// Every placement follows the height band of the page (bands 1 to 4 for
// heights above 1300, above 1130, above 900, and the rest).
//
// Main thread only; the answers to the sign-up's requests are heard between
// onEnter and onExit.
#pragma once

#include "app/net/Reply.h"
#include "app/signin/PageRequests.h"
#include "app/signin/SignInReply.h"
#include "engine/math/Vec2.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILayout.h"

#include <string>

class BottomPaging;
class TopBar;
class UIEditInfoCellLayout;

class TutorialScene : public tess::ui::Layout, public signin::SignInScreen {
public:
    static constexpr int kPageCount = 5;
    static constexpr float kPageMoveSeconds = 0.2f;
    static constexpr float kFrameMargin = 80.0f; // the pages' container is this much lower than the page
    static constexpr int kRegisterWaitSeconds = 120;

    static TutorialScene* create(tess::Size size, bool fromMenu);
    virtual bool init(tess::Size size, bool fromMenu);
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(tess::Touch* touch, tess::Event* event) override;
    void onTouchMoved(tess::Touch* touch, tess::Event* event) override;
    void onTouchEnded(tess::Touch* touch, tess::Event* event) override;
    void onTouchCancelled(tess::Touch* touch, tess::Event* event) override;
    void registerEvent();
    void removeEvent();

    void showLayout(int page);
    void nextCallback(tess::Ref* sender);
    void showPag1();
    void showPag2();
    void showPag3();
    void showPag4();
    void showPag5();

    // The gift offer.
    void showGift();
    void gift1Callback(tess::Ref* sender);
    void gift2Callback(tess::Ref* sender);
    void loginCallback(tess::Ref* sender);

    // The sign-up steps.
    void showRegister1();
    void showRegister2();
    void nextCallback2(tess::Ref* sender);
    void backCallback(tess::Ref* sender);
    void submitCallback(tess::Ref* sender);

    // The answers to the page's requests, handed to the reply routine.
    void onServerFrameEvent(const netlink::Reply& reply);

    // The reply routine's view of the scene.
    signin::Screen screenKind() const override { return signin::Screen::Tutorial; }
    std::string acceptedEmail() const override { return m_email; }
    std::string acceptedPassword() const override { return m_password; }
    void clearAcceptedPassword() override { m_password.clear(); }
    void showRegisterForm() override;
    // The page's requests whose answers it waits for, queued by the session
    // manager.
    void askThroughSession(uint8_t cmd, const std::string& payload, int crypto) override;

    // The height band (1 to 4) of a height, and its offset d (0 outside
    // bands 2 and 3).
    static int heightBand(float height);
    static int bandOffset(float height);

    int curPage() const { return m_curPage; }
    bool swipeDisabled() const { return m_swipeDisabled; }
    tess::ui::Button* nextButton() const { return m_nextButton; }
    BottomPaging* paging() const { return m_paging; }
    tess::ui::Layout* pagesLayout() const { return m_pagesLayout; }
    tess::ui::Layout* pageLayout(int page) const;
    UIEditInfoCellLayout* emailCell() const { return m_emailCell; }
    UIEditInfoCellLayout* passwordCell() const { return m_passwordCell; }

protected:
    TutorialScene();
    ~TutorialScene() override = default;

private:
    // Both steps of the sign-up start alike: a clean page, the background,
    // the title bar and its back button.
    void beginSignUpStep(const std::function<void(tess::Ref*)>& onBack);
    void setButtonTitleForPage(int page);
    void rebuildLater(const std::function<void()>& build);

    TopBar* m_topBar = nullptr;
    tess::ui::Layout* m_pagesLayout = nullptr;
    tess::ui::Layout* m_pageLayout1 = nullptr;
    tess::ui::Layout* m_pageLayout2 = nullptr;
    tess::ui::Layout* m_pageLayout3 = nullptr;
    tess::ui::Layout* m_pageLayout4 = nullptr;
    tess::ui::Layout* m_pageLayout5 = nullptr;
    BottomPaging* m_paging = nullptr;
    tess::Vec2 m_touchStart;
    UIEditInfoCellLayout* m_emailCell = nullptr;
    UIEditInfoCellLayout* m_passwordCell = nullptr;
    bool m_swipeDisabled = false;
    int m_curPage = 0;
    tess::ui::Button* m_nextButton = nullptr;
    std::string m_email;
    std::string m_password;
    bool m_fromMenu = false;
    signin::PageRequests m_requests{this};
};
