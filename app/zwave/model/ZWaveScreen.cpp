#include "app/zwave/model/ZWaveScreen.h"

#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"

namespace zwave {

namespace {

constexpr int kRequestWaitSeconds = 120;

class LiveScreen final : public ZWaveScreen {
public:
    void showMessage(const std::string& text) override { showMessageBox(text, "", nullptr); }
    void hideLoading() override { HideLoading(); }
    void showLoading() override { ShowLoading(false, true, kRequestWaitSeconds); }
    void showMessage(const std::string& text, const std::function<void()>& onClose) override {
        showMessageBox(text, "", [onClose](tess::Ref*) {
            if (onClose) {
                onClose();
            }
        });
    }
};

} // namespace

ZWaveScreen& liveScreen() {
    static LiveScreen* const screen = new LiveScreen();
    return *screen;
}

} // namespace zwave
