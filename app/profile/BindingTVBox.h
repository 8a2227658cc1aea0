// BindingTVBox: the wizard that hands the account's login to a TV box of
// the service on the local network (an Apple TV or Google TV device that
// announces itself on UDP port 6161). No menu opens it.
//
// Page 0 shows a turning picture for ten seconds while the account store
// collects the announcements; page 1 lists the boxes found; page 2 names the
// chosen box and shows its address and the SHA-256 fingerprint of its public
// key, so the user confirms what receives the login. "Next" there sends the
// box one datagram (command 1, type 1, crypto 0xFF) with the login as JSON
// encrypted block by block under the box's own RSA public key, and nothing
// when that encryption fails. Then the wizard waits under the busy overlay
// until the store reports the box's acknowledgement (add-camera step 2),
// taken only from the chosen box's address, and opens the home page.
// Pages 3 to 6 are empty steps no control reaches.
//
// The store listens to the local network for as long as the wizard exists.
//
// Main thread only. create gives an autoreleased wizard, or null.
#pragma once

#include "app/widgets/BaseLayout.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIText.h"

#include <string>

class ItemPopEditBox;
namespace tess::ui {
class ListView;
}

class BindingTVBox : public BaseLayout {
public:
    static constexpr float kDetectSeconds = 10.0f;
    static constexpr const char* kDetectKey = "showlayout0";

    [[nodiscard]] static BindingTVBox* create(tess::Size size);

    ~BindingTVBox() override;
    void onEnter() override;
    void onExit() override;
    void update(float delta) override;
    void backCallback(tess::Ref* sender) override;
    virtual bool init(tess::Size size);

    void nextCallback(tess::Ref* sender);
    void layout0CancelCallback(tess::Ref* sender);
    void layout0NextCallback(tess::Ref*) {}
    void layout1BackCallback(tess::Ref* sender);
    void layout1NextCallback(tess::Ref*) {}
    void layout2BackCallback(tess::Ref* sender);
    void layout2NextCallback(tess::Ref* sender);
    void layout3BackCallback(tess::Ref* sender);
    void layout3NextCallback(tess::Ref*) {}
    void layout4BackCallback(tess::Ref* sender);
    void layout4NextCallback(tess::Ref* sender);
    void layout5BackCallback(tess::Ref* sender);
    void layout5NextCallback(tess::Ref*) {}
    void layout6BackCallback(tess::Ref* sender);
    void layout6NextCallback(tess::Ref*) {}

    void showLayout0();
    void showLayout1();
    void showLayout2();
    void showLayout3();
    void showLayout4();
    void showLayout5();
    void showLayout6();
    void showLayout(tess::ui::Layout* page, bool withNext, const std::string& nextTitle);
    void setTitle(const std::string& title);
    // A device row of page 1.
    void selectCameraIP(tess::Ref* row);
    // Slider handlers no page connects ("Motion" and "Sound" value labels).
    void actionChangeCallback(tess::Ref* sender, tess::ui::Slider::EventType type);
    void actionCallback(tess::Ref* sender);

    int getCurrentPage() const { return currentPage; }
    const std::string& getSelectedIP() const { return selectedIP; }
    tess::ui::ListView* getListView() const { return listView; }
    ItemPopEditBox* getDeviceNameItem() const { return deviceNameItem; }
    TopBar* getTopBar() const { return m_topBar; }

protected:
    BindingTVBox() = default;

private:
    tess::ui::Layout* retainedPage(tess::RefPtr<tess::ui::Layout>& slot);
    void sendLogin(const std::string& name);

    tess::ui::ListView* listView = nullptr; // child of the wizard
    tess::RefPtr<tess::ui::Layout> layout1;
    tess::RefPtr<tess::ui::Layout> layout2;
    tess::RefPtr<tess::ui::Layout> layout3;
    tess::ui::Layout* layout4 = nullptr; // built at each showing, held by the list
    tess::RefPtr<tess::ui::Layout> layout5;
    tess::RefPtr<tess::ui::Layout> layout6;
    ItemPopEditBox* deviceNameItem = nullptr; // child of layout2
    tess::ui::Text* deviceIdentity = nullptr; // child of layout2: address and key fingerprint
    int currentPage = 0;
    std::string selectedIP;
    int selectedType = 0;
};
