// ZWaveControllerSettings: the screen of one Z-Wave controller, known by
// its hub's address id and its home id; opened from the controller list,
// and anew when inclusion or exclusion is left.
//
// On entering it checks that the controller can be reached; then it shows
// five rows: add a device (inclusion), remove a device (exclusion), update
// the Z-Wave network, "Discovery", and reset the controller, which leads
// through a password form, a confirmation, the server's password check and
// a 120-second count-down page ("skip" leaves at once) to the home page.
// Back opens the controller list. The logic is ZWaveControllerSettingsFlow;
// this class is its widgets.
//
// Main thread only. create gives the screen autoreleased, or null.
#pragma once

#include "app/common/MYJson.h"
#include "app/zwave/controllers/ZWaveControllerScreen.h"
#include "app/zwave/controllers/ZWaveControllerSettingsFlow.h"
#include "engine/ui/UIButton.h"

#include <memory>

class BottomButton;
class UIEditInfoCellLayout;

class ZWaveControllerSettings : public zwave::ZWaveControllerScreen, public zwave::ZWaveControllerSettingsView {
public:
    [[nodiscard]] static ZWaveControllerSettings* create(tess::Size size, unsigned int addrId, unsigned int homeId);
    virtual bool init(tess::Size size, unsigned int addrId, unsigned int homeId);

    void onEnter() override;
    void backCallback(tess::Ref* sender) override;

    // Appends the five rows (the reply's list is not read).
    void loadLayout(MYJson::Value list);
    // A row's tap, by the row's name.
    void buttonCallback(tess::Ref* sender);
    // The reset: the password form, and the count-down page.
    void addPasswordView();
    void showLayoutReset();

    // ZWaveControllerSettingsView
    void showRows() override { loadLayout(MYJson::Value()); }
    void setResetEnabled(bool enabled) override;
    void showResetPage(int seconds) override;
    void setCountdown(int seconds) override;
    void stopResetSpinner() override;
    void openHome() override;


    zwave::ZWaveControllerSettingsFlow& flow() { return *m_flow; }
    UIEditInfoCellLayout* getPasswordCell() const { return m_passwordCell; }
    BottomButton* getResetBar() const { return m_resetBar; }
    tess::ui::Text* getCountdownText() const { return m_countdownText; }
    tess::ui::Button* getSkipButton() const { return m_skipButton; }
    tess::ui::ImageView* getResetSpinner() const { return m_resetSpinner; }

    // The rows' names.
    static constexpr const char* kRowAdd = "add";
    static constexpr const char* kRowRemove = "remove";
    static constexpr const char* kRowUpdate = "update";
    static constexpr const char* kRowDiscovery = "Discovery";
    static constexpr const char* kRowReset = "reset";

protected:
    ZWaveControllerSettings() = default;
    ~ZWaveControllerSettings() override = default;

private:
    // The Reset button: the confirmation box for a typed password.
    void resetTapped();
    // Forgets the widgets of the password form and the reset page.
    void forgetResetWidgets();

    std::unique_ptr<zwave::ZWaveControllerSettingsFlow> m_flow;
    // In the list while the form or the page shows; null otherwise.
    UIEditInfoCellLayout* m_passwordCell = nullptr;
    BottomButton* m_resetBar = nullptr;
    tess::ui::Text* m_countdownText = nullptr;
    tess::ui::Button* m_skipButton = nullptr;
    tess::ui::ImageView* m_resetSpinner = nullptr;
};
