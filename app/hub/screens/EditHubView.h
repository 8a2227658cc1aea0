// EditHubView: the viewer app's page for one hub of the account, opened in
// the base scene's middle pane ("EditHubView" / "EditHub") by the home
// page's hub tile and by the back buttons of the camera settings and the
// camera information editor when those were opened from here.
//
// Rows: the hub's name (a tap opens the one-field input page), its siren
// switch (on when the parameters have no "siren"), the cameras of the hub
// (the account's cameras on the hub's address id, as listed when the page
// was built; a tap opens the camera's settings, or its information editor
// for a camera not of type 1) or "No Camera", and a bottom bar with Delete
// and Save.
//
// Save sends the name and the parameters with "siren" set as command 114:
// in the viewer app plain to the hub itself (its address id), in any other
// mode AES to the server. Delete sends 113 (AES, the server) once no camera
// of the account is on the hub any more. Both wait under the busy overlay
// for the reply; a confirmation opens the home page, a refusal says why.
// The page changes no local record itself.
//
// Each request is the screen's ask: its answer comes back to it alone,
// while it is on the stage. A save or delete whose answer was lost (the
// connection left, or no answer in time) may have been carried out: once
// signed in again the page reads the account's hub list (116) and takes the
// change as made when the server holds it (the hub renamed with the siren
// sent, or no longer listed); only otherwise does it say the change failed.
// A change pressed again meanwhile reads the list first and goes only when
// the server does not hold it. A page left before the outcome was known
// makes the next page for that hub read the list on opening, so it shows
// the hub as the server holds it.
//
// While the page is on the stage it follows the hub's record in the
// account's hub list, however the list changed (a sign-in that brought a
// hub renamed elsewhere, the server's "hub edit" notice, a list read): the
// name and siren rows the user has not changed show the record's values,
// and Save sends the user's changes over the record as listed then, never
// the name the page was opened with.
// Main thread only. create gives null when the page cannot be set up.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/Reply.h"
#include "app/net/NetRecords.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/RecordField.h"

#include <cstdint>
#include <functional>
#include <string>

class ItemPopEditBox;
class ItemSwitchButtonStd;
class BottomButton;
namespace tess::ui {
class ListView;
}

class EditHubView : public BaseLayout {
public:
    static constexpr int kBusySeconds = 120;
    static constexpr float kRowHeight = 100.0f;
    static constexpr float kSpacerHeight = 20.0f;

    static EditHubView* create(tess::Size size, strTag_Hub_Info hub);

    void onEnter() override;
    void onExit() override;
    // Each frame on the stage: followHubRecord.
    void update(float dt) override;
    void backCallback(tess::Ref* sender) override;
    virtual bool init(tess::Size size, strTag_Hub_Info hub);
    // The answers to the page's asks: the delete (113) and the save (114).
    void onServerFrameEvent(const netlink::Reply& reply);

    void loadLayout();
    void saveButtonCallback(tess::Ref* sender);
    void deleteButtonCallback(tess::Ref* sender);

    ItemPopEditBox* getHubNameItem() const { return m_hubNameItem; }
    ItemSwitchButtonStd* getSirenItem() const { return m_sirenItem; }
    tess::ui::ListView* getListView() const { return m_listView; }
    TopBar* getTopBar() const { return m_topBar; }
    BottomButton* getBottomBar() const { return m_bottomBar; }

protected:
    EditHubView() = default;

private:
    // A tap on a camera row: the camera's settings or information editor.
    void openCamera(uint32_t cameraId);
    // Whether the server holds the change, told from the hub's record in
    // the account's hub list (null when the hub is not listed).
    using Held = std::function<bool(const MYJson::Value& listed)>;
    // Queues the change (the save or the delete) while the link is up and
    // waits for its answer under the busy overlay. An answer lost with the
    // connection, or never come, is settled by readBack once signed in.
    void askChange(const netlink::Request& request, const Held& held);
    [[nodiscard]] AskStyle changingStyle(const Held& held);
    // Reads the account's hub list (116): a change the server holds opens
    // the home page as its confirmation would; otherwise the "Cannot
    // connect" box, the page staying as it was.
    void readBack(const Held& held);
    // A page opened for a hub whose last change's outcome was unknown when
    // its page left: the account's hub list is read (116, no overlay) and
    // the rows show the hub as the server holds it (home, when it is gone).
    void showHubAsHeld();
    // This page's hub in a hub list (the same id and address id), or null.
    [[nodiscard]] MYJson::Value listedHub(const MYJson::Value& list) const;
    // The hub's record as the account lists it now, when it differs from
    // the page's copy: the copy takes it, and the rows the user has not
    // changed show it. A hub no longer listed leaves the page as it is.
    void followHubRecord();

    ItemPopEditBox* m_hubNameItem = nullptr;    // owned by the list view
    ItemSwitchButtonStd* m_sirenItem = nullptr; // owned by the list view
    strTag_Hub_Info m_hubInfo;
    tess::ui::ListView* m_listView = nullptr;   // child
    BottomButton* m_bottomBar = nullptr;        // owned by the list view
    // m_hubInfo's name and siren as the rows last showed them.
    widgets::RecordField<std::string> m_nameField;
    widgets::RecordField<bool> m_sirenField;
};
