// CloudStorage: the account's cloud storage screen. One list shows, one at
// a time, the list page (a row per storage space, a row per device whose
// end-to-end-encrypted storage is switched on) or the editor of a tapped
// storage space. The screen handles every storage reply of the server,
// those to the editors' requests included, through its subscriptions to
// the answers of those commands (heard while it is on the stage): a
// successful change asks for the storage list again, and the list page is rebuilt from the account
// store when it arrives. Back from an editor rebuilds the list page from
// what the store holds; back from the list page shows the back view in a
// new scene, or the main view when there is none.
//
// The cell pointers point into the list's rows: they are cleared whenever
// the list is emptied and are valid only while their page is shown.
//
// Main thread only. create gives the screen autoreleased, or null. The
// back view is retained.
#pragma once

#include "app/account/StorageRecords.h"
#include "app/net/NetRecords.h"
#include "app/signin/OauthHandBack.h"
#include "app/net/Reply.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/RowsOnView.h"
#include "engine/base/RefPtr.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct PopItemData;

class UIEditCellButton;
namespace tess::ui {
class ListView;
}

class CloudStorage : public BaseLayout {
public:
    static constexpr int kE2EERowTag = -10002;
    static constexpr int kBusySeconds = 120;
    static constexpr float kRowHeight = 90;
    static constexpr float kSpacerHeight = 20;

    enum PageState { kNoPage = 0, kListPage = 1, kPurchasePage = 2, kEditorPage = 3 };

    [[nodiscard]] static CloudStorage* create(tess::Size size);
    ~CloudStorage() override = default;

    using BaseLayout::init;
    virtual bool init(tess::Size size);
    void onEnter() override;
    void onExit() override;
    void updateState() override;
    // Polls the Drive authorisation wait (scheduled only while it is armed).
    void update(float dt) override;
    void backCallback(tess::Ref* sender) override;
    // Every answer of the storage commands.
    void onServerFrameEvent(const netlink::Reply& reply);

    // Null keeps the back view there is.
    void setBackView(tess::Node* node);
    void loadLayout();
    void storageSpaceCallback(tess::Ref* row);
    void showStorageList();
    // Sends the card drop-in's payment nonce for the chosen plan; the
    // argument has no effect.
    void payputNoce(float dt);

    // ----- The storage-space editor --------------------------------------
    void showEditStorageSpaceLayout(std::string plan);
    void selectCameraCallback(tess::Ref* sender);
    void attachCallback(tess::Ref* sender);
    void unsubscribeCallback(tess::Ref* sender);

    // ----- The purchase-group and encrypted-storage editors --------------
    void showIosEditStorageSpaceLayout(std::string plan);
    void attachIOSCallback(tess::Ref* sender);
    // The first argument is not used.
    void showE2EEEditStorageSpaceLayout(std::string unused, std::string did);
    // The sender is the page's button bar, named after the device.
    void attachE2EECallback(tess::Ref* sender);

    // ----- The plan purchase pages (no screen offers them) ---------------
    void showPayLayout();
    void selectStorageSpace(tess::Ref* sender);
    void payNowCallback(tess::Ref* sender);
    void showIosPayLayout();
    void selectIosStorageSpace(tess::Ref* sender);
    void iosPayNowCallback(tess::Ref* sender);

    // ----- The Google Drive link (no screen offers it) -------------------
    void googleDriveOauth();
    bool isWaitingOauth() const { return m_waitingOauth; }
    float getOauthTimeLeft() const { return m_oauthTimeLeft; }

    // ----- Read by tests -----------------------------------------------------
    int getPageState() const { return m_pageState; }
    tess::Node* getBackView() const { return m_backView.get(); }
    tess::ui::ListView* getListView() const { return m_listView; }
    TopBar* getTopBar() const { return m_topBar; }
    UIEditCellButton* getCameraCell() const { return m_cameraCell; }
    UIEditCellButton* getPlanCell() const { return m_planCell; }
    UIEditCellButton* getPriceCell() const { return m_priceCell; }
    UIEditCellButton* getBillingCycleCell() const { return m_billingCycleCell; }
    UIEditCellButton* getTotalAmountCell() const { return m_totalAmountCell; }
    bool showsDropInOnToken() const { return m_showDropInOnToken; }
    const StorageSpaceData& getSelectedSpace() const { return m_selectedSpace; }
    bool isStorePurchasePending() const { return m_storePurchasePending; }

protected:
    CloudStorage();

private:
    // Empties the list (clearing the cell pointers first) and gives it the
    // page's size below the bar.
    void clearPage(int pageState);
    // A request to the server (the screen's ask, its answer left to the
    // subscriptions); false when the link refuses it, with the "Cannot
    // connect" box when asked for.
    bool send(uint8_t cmd, const std::string& payload, bool refusalBox = false);
    // The screen's load (the storage list) under the 120-second busy
    // overlay, or the "cannot connect" box. One that cannot go, or goes with
    // the connection, is asked again the same way at the next accepted
    // sign-in while the screen is on the stage.
    void sendWithBusy(uint8_t cmd, const std::string& payload);

    // A request that changes what the server keeps (a space's camera, a
    // subscription, a purchase, a camera's encrypted storage), under its
    // ask's 120-second overlay, which its answer's handling takes down; the
    // "Cannot connect" box when the link refuses it. Its answer may be lost
    // though the server carried it out: once signed in again the list named
    // is read (the storage list, or the camera list), stored, and when
    // `held` finds the change in it `made` goes on as the answer's success
    // would; otherwise "Oops! Please Try Again.", the page staying. The
    // change is not sent again meanwhile.
    struct Change {
        uint8_t list = 0; // the list that tells: 131 or 36
        std::function<bool(const MYJson::Value& list)> held;
        std::function<void()> made;
        // Called once the outcome is known, or the request never went on
        // (may be null).
        std::function<void()> settled;
    };
    bool sendChange(uint8_t cmd, const std::string& payload, const Change& change);
    [[nodiscard]] AskStyle changingStyle(const Change& change);
    void readBack(const Change& change);
    // The change of a space's camera (133), read back from the storage list.
    bool sendBind(int billingId, uint32_t cameraId);
    // A purchase of the plan (134, or the card payment's 129): held when the
    // storage list shows a space of the plan the store did not list before.
    // Never paid twice: while an earlier purchase's outcome is unknown this
    // one goes only once the storage list, read after the press, shows no
    // new space of the plan: through the read-back the screen waits for, or
    // read here when none is to tell (readBeforePaying). While the earlier
    // one's answer can still come it is not sent. False when nothing went
    // and nothing was read.
    bool sendPurchase(uint8_t cmd, const std::string& payload, const std::string& planId);
    // An answer that tells of the purchase is still to come: its own, or
    // that of a read of the storage list.
    [[nodiscard]] bool purchaseAnswerAwaited() const;
    // The storage list read, under the busy overlay of a request, before the
    // purchase pressed while an earlier one's outcome is unknown: a new
    // space of the plan means it was made (not sent again), otherwise it
    // goes. A list that cannot be read sends nothing: "Oops! Please Try
    // Again.".
    void readBeforePaying(uint8_t cmd, const std::string& payload, const std::string& planId);
    // What a purchase's success shows.
    void purchaseMade(uint8_t cmd);
    // A paid plan's success: the "Payment success," box for a Google storage
    // space (Cancel asks for the list again), else the list page from `list`
    // (null: asked for again).
    void showPaid(bool listRead);
    void addRow(tess::Node* row);
    void addSpacer(float height);
    // The camera pick row of an editor, kept in m_cameraCell.
    void addCameraCell(const std::string& value, std::vector<PopItemData> items);
    // An editor's title ("DETAIL") with no right button.
    void showEditorFrame();
    // A disabled value row of the page's width.
    void addReadOnlyRow(const std::string& name, const std::string& value);
    // The bottom bar with one action button ("Save" or the given title).
    void addSaveBar(const std::function<void(tess::Ref*)>& onSave, const std::string& name);
    void addButtonBar(const std::string& title, const std::function<void(tess::Ref*)>& onClick,
                      const std::string& name);
    // A disabled value row, empty, kept by the caller.
    UIEditCellButton* addValueRow(const std::string& name);
    // The record, plan in force and camera an encrypted-storage page shows;
    // false when one of them is missing.
    bool findE2EEPage(const std::string& did, E2EEStorageSpaceData& record, strTag_Plan_Info& plan,
                      strTag_Camera_Info& camera);
    void releaseEditedCamerasSpace();
    void endOauthWait();
    // A failed plan payment: a client token is asked for the card drop-in.
    void startCardPayment();

    // One row of the list page: a storage space or an encrypted device.
    struct SpaceRow {
        std::string title;
        std::string value;
        int tag = 0;
        std::string name;
    };
    tess::ui::Widget* makeSpaceRow(size_t index);

    tess::RefPtr<tess::Node> m_backView;
    tess::ui::ListView* m_listView = nullptr;
    // The list page's rows, built while on view (the server decides how
    // many storage spaces an account has).
    std::vector<SpaceRow> m_spaceRows;
    widgets::RowsOnView m_rows;
    int m_pageState = kNoPage;
    UIEditCellButton* m_cameraCell = nullptr;
    UIEditCellButton* m_planCell = nullptr;
    UIEditCellButton* m_billingCycleCell = nullptr;
    UIEditCellButton* m_priceCell = nullptr;
    UIEditCellButton* m_totalAmountCell = nullptr;
    StorageSpaceData m_selectedSpace;
    bool m_showDropInOnToken = false;
    bool m_waitingOauth = false;
    float m_oauthTimeLeft = 0;
    bool m_storePurchasePending = false;
    // The plan of the last "Pay Now", kept past its page so a late reply
    // still knows what was bought; empty until one is chosen.
    std::string m_chosenPlanId;
    // A purchase went and its outcome is not known yet: what the store
    // listed before it, to tell a space it bought. Never pay twice.
    std::optional<std::vector<StorageSpaceData>> m_spacesBeforePurchase;
    // Hears the browser's hand-back while the Drive wait is armed.
    signin::OauthHandBack m_handBack;
};

namespace plans {

// The camera row's items for a space: "None" first, then every camera of
// the account that no space holds and that the space's type accepts, in
// the account's order.
[[nodiscard]] std::vector<PopItemData> cameraOffer(const StorageSpaceData& space);
// The purchase page's plan items: every plan not priced 0, keyed by plan
// id, under its translated name where the text tables have one.
[[nodiscard]] std::vector<PopItemData> pricedPlans(const std::vector<strTag_Plan_Info>& plans);
// "USD 4.99/Camera/Month" and "USD 9.98".
[[nodiscard]] std::string planPriceText(const strTag_Plan_Info& plan);
[[nodiscard]] std::string planAmountText(const strTag_Plan_Info& plan);

} // namespace plans
