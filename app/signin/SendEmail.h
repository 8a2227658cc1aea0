// SendEmail: the password-reset request behind "Forgotten your password?".
// The user types the account's e-mail address; "Submit" sends command 28
// straight on the link; the page handles its own reply: success says so
// and returns to the sign-in page, a refusal shows the server's message.
//
// Main thread only; the request's answer is heard between onEnter and
// onExit.
#pragma once

#include "app/net/Reply.h"
#include "app/signin/PageRequests.h"
#include "engine/ui/UIEditBox.h"
#include "engine/ui/UILayout.h"

namespace tess {
class Scene;
}

class SendEmail : public tess::ui::Layout {
public:
    static constexpr int kWaitSeconds = 120;

    static tess::Scene* createScene();
    static SendEmail* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void loadLayer(tess::Size size);
    void clickEvent(tess::Ref* sender);
    // The answer to the request.
    void onServerFrameEvent(const netlink::Reply& reply);

    tess::ui::EditBox* emailBox() const { return m_emailBox; }

protected:
    SendEmail() = default;
    ~SendEmail() override = default;

private:
    tess::Size m_pageSize;
    tess::ui::EditBox* m_emailBox = nullptr; // child
    signin::PageRequests m_requests{this};
};
