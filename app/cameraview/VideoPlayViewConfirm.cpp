// The camera view's confirm box: the system's two-button box, but on the
// page itself (at most one), centred and turned to match the page's layout.
#include "app/cameraview/VideoPlayView.h"

#include "app/widgets/PopListView.h"
#include "engine/base/Log.h"

namespace {

const char* const kBoxName = "PopListView";
constexpr float kLandscapeRaise = 40;

} // namespace

void VideoPlayView::showOKCancelBoxVideo(const std::string& message, const std::string& title,
                                         const std::function<void(tess::Ref*, PopListView::ButtonType)>& leftCallback,
                                         const std::function<void(tess::Ref*, PopListView::ButtonType)>& rightCallback) {
    removeChildByName(kBoxName, true);
    tess::log("VideoPlayView: asks \"%s\"", message.c_str());
    showOKCancelBox(message, title, this, leftCallback, rightCallback);
    tess::Node* box = getChildByName(kBoxName);
    if (box == nullptr) {
        return;
    }
    box->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    const tess::Size view = getContentSize();
    if (m_isLandscape) {
        box->setPosition(tess::Vec2(view.width / 2, view.height / 2 + kLandscapeRaise));
        box->setRotation(0);
    } else {
        box->setPosition(tess::Vec2(view.width / 2, view.height / 2));
        box->setRotation(-90);
    }
}
