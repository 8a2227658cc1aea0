// The editor's two pages, their pick cells and actions, and the router
// mapping of page 1.
#include "app/camerasettings/UpdateCameraInfo.h"

#include "app/account/AccountData.h"
#include "app/account/CameraParameters.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/BGTextLayout.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <cstdlib>


namespace {

// Builds the camera editor's two pages as separate layouts and shows one at a time in a single
// list view. loadLayout fills page 1 from the record through formShown, records the starting
// values with seedRecordFields, then hands the layout to showLayout. The FTP row leads to page 2,
// and layout2BackCallback leads back to the same page 1 with its rows as they were left. Page 1
// has to be built first, because addHubCell picks the m_mobileCamera that the FTP rows of page 2
// read. Picking a plan queues a request at once, and router mapping runs as a job held in
// m_mapping, which doubles as the busy flag.
constexpr float kRowHeight = 100.0f;
constexpr float kHubRowHeight = 105.0f;
constexpr float kFtpRowHeight = 80.0f;
constexpr float kSectionHeight = 80.0f;
constexpr float kRouterSectionHeight = 100.0f;
constexpr float kUpnpButtonWidth = 200.0f;
constexpr float kRouterSpacer = 50.0f;
constexpr float kEndSpacer = 10.0f;
constexpr float kRevealRowHeight = 50.0f;
constexpr float kFieldTextInset = 6.0f; // where a field's text starts inside it
constexpr unsigned char kSectionOpacity = 200;
constexpr unsigned char kLineOpacity = 100;
constexpr const char* kArrowImage = "video-setting-arrow-icon.png";
constexpr const char* kBlankImage = "pub-null-bg-icon.png";
// Neither this nor kAllDay goes through the language table, so both read the same in any language.
// The translated "none" entries of the pick cells come from kTextNone instead.
constexpr const char* kNoneValue = "None";
constexpr const char* kAllDay = "24/7";
constexpr const char* kLabelSeparator = ": ";

std::string text(int key) { return Language::GetShowStringByKey(key); }

// Widget factories here can return null, and a row that failed is simply left out of the page. Its
// member pointer then stays null, which is why code that reads or follows the rows later checks
// each pointer first.
void add(tess::ui::Layout* page, tess::Node* row) {
    if (row != nullptr) {
        page->addChild(row);
    }
}

BGTextLayout* section(float width, float height, int key, float fontSize, bool fixedBlock) {
    const tess::Size size(width, height);
    return fixedBlock ? BGTextLayout::create6(size, AppButtonColor, kSectionOpacity, text(key),
                                              static_cast<int>(fontSize), 0)
                      : BGTextLayout::create4(size, AppButtonColor, kSectionOpacity, text(key),
                                              static_cast<int>(fontSize), 0);
}

// A pick cell with its entries, the one whose key matches selected.
UIEditCellButton* pickCell(float width, float height, int label, const char* name,
                           std::vector<PopItemData> items, const std::string& selected,
                           const UIEditCellButton::Callback& callback, bool arrow) {
    // The cell starts with an empty value and gets one only if an entry matches below. With
    // entries "0" and "3" and a selected key of "1", nothing is selected and the value stays
    // blank, so a caller that needs a fallback must include an entry for it.
    UIEditCellButton* cell = UIEditCellButton::create3(tess::Size(width, height), text(label), "", callback, arrow);
    if (cell == nullptr) {
        return nullptr;
    }
    // selectModelCallback and followRows recognise cells by name, so a name passed here is part of
    // how the cell works and not just a label for debugging.
    if (name != nullptr) {
        cell->setName(name);
    }
    cell->setPopItemData(items);
    // The loop does not stop at the first match, so if two entries share the key, the later one
    // ends up selected.
    for (const PopItemData& item : items) {
        if (item.key == selected) {
            cell->setSelectPopItemData(item);
        }
    }
    return cell;
}

// The default placeholder is a single space, so rows without a hint of their own show no visible
// text while empty.
ItemPopEditBox* editRow(int title, const std::string& value, const std::string& placeholder = " ") {
    return ItemPopEditBox::createItem(text(title), value, placeholder);
}

UITemplateLayout* separator(float width, const tess::Color3B& color, int indent) {
    return UITemplateLayout::CreateLine(tess::Size(width, 1), color, kLineOpacity, indent);
}

} // namespace

// ---------------------------------------------------------------------------
// Page 1

void UpdateCameraInfo::loadLayout() {
    // Runs on the first load and again on each return from page 2. The page is built only while
    // m_pLayout1 is null; after that the same layout is shown again, so text typed before opening
    // page 2 is still there.
    m_curPage = 1;
    HideLoading();
    if (m_pLayout1 == nullptr) {
        m_pLayout1 = tess::ui::Layout::create();
        if (m_pLayout1 == nullptr) {
            return;
        }
        const float width = getContentSize().width;
        tess::ui::Layout* page = m_pLayout1.get();

        // followRows later compares the rows with the output of this same conversion, so the
        // values put in here and the ones compared there have the same form. Filling a row
        // straight from m_cameraInfo would break that match.
        const camerainfo::FormShown shown = camerainfo::formShown(m_cameraInfo);
        m_pCameraName = editRow(kTextCameraName, shown.name);
        add(page, m_pCameraName);
        addHubCell(page, width);
        addAlarmCells(page, width, false);
        add(page, section(WINSIZE.width, kSectionHeight, kTextRecording, app_size_small, false));
        addScheduleRow(page, width);
        addPlanCells(page, width);
        addAlarmCells(page, width, true);
        addAddressRows(page, width);
        add(page, section(WINSIZE.width, kSectionHeight, kTextTVMultipleViewSupport, app_size_small, false));
        m_pSnapshotPort = editRow(kTextSnapshotHttpPort, shown.snapshotPort, text(kTextSnapshotPortIsUsually80));
        add(page, m_pSnapshotPort);
        m_pSnapshotUrl = editRow(kTextSnapshotAddress, shown.snapshotUrl, text(kTextCheckCgiForSnapshotApi));
        add(page, m_pSnapshotUrl);
        // Only this camera type gets the router rows. For others m_pPublicIP and m_pPublicPort are
        // not set here, so code using them must accept null. followCameraRecord leaves the type
        // alone when it takes over listed values, because this choice is made once, when the page
        // is built.
        if (m_cameraInfo.type == camerainfo::kTypeWithoutHub) {
            addRouterRows(page, width);
        }
        addDeleteButton(page, width);
        // Two spacers of 10 each leave 20 units of space under the delete button.
        add(page, UIUtils::createLayout(tess::Size(width, kEndSpacer)));
        add(page, UIUtils::createLayout(tess::Size(width, kEndSpacer)));
        UIUtils::checkLayoutContextSize(page);
        // Must come after the last row is added: it reads the starting values back from the
        // widgets, and finds the hub cell among the page's children. Run earlier, it would record
        // blanks for rows not yet there, and followRows would compare against those.
        seedRecordFields();
        tess::log("UpdateCameraInfo: the form of camera %u is built", m_cameraId);
    }
    if (m_topBar != nullptr) {
        m_topBar->setTitle(text(kTextCameraSettingsTitle));
    }
    showLayout(m_pLayout1.get());
}

// Besides adding the cell, this copies the record's hub into m_mobileCamera, which page 2 uses to
// work out the FTP server. With hubs 7 and 12 listed and a hubId of 12, m_mobileCamera becomes hub
// 12 and the key "12" is selected. If no listed hub matches, m_mobileCamera is left as it was and
// the key stays kNoPick.
void UpdateCameraInfo::addHubCell(tess::ui::Layout* page, float width) {
    const int hubId = camerainfo::formShown(m_cameraInfo).hubId;
    std::vector<PopItemData> items;
    std::string selected = camerainfo::kNoPick;
    for (const MobileCameraData& camera : m_mobileCameras) {
        items.push_back({std::to_string(camera.id), camera.name});
        if (camera.id == hubId) {
            m_mobileCamera = camera;
            selected = items.back().key;
        }
    }
    items.push_back({camerainfo::kNoPick, text(kTextNone)});
    // The name must stay equal to kHubCellName in UpdateCameraInfoFollow.cpp, and the cell must
    // stay a direct child of the page. Both seedRecordFields and followRows find it with
    // getChildByName on the page, as no member points to it; a renamed cell would quietly stop
    // following the record.
    UIEditCellButton* cell = pickCell(
        width, kHubRowHeight, kTextSelectCameraHub, "Select Mobile Camera", items, selected,
        [this](tess::Ref* sender) { buttonCallback(sender); }, false);
    if (cell == nullptr) {
        return;
    }
    // items.back() is the "none" entry because it is pushed after the loop over the hubs. Adding
    // another entry behind it would make this line select the wrong one.
    if (cell->getPopItemData().key == camerainfo::kNoPick) {
        cell->setSelectPopItemData(items.back());
    }
    cell->setDisable(false);
    page->addChild(cell);
}

// Called twice by loadLayout because its two cells sit apart on the page: with sensor false it
// adds the motion alert cell above the recording section, with true the alarm type cell below the
// plan cells. Each call sets just one of the two members.
void UpdateCameraInfo::addAlarmCells(tess::ui::Layout* page, float width,
                                     bool sensor) {
    const auto changed = [this](tess::Ref* sender) { selectModelCallback(sender); };
    if (!sensor) {
        // The keys are compared as strings with the one formShown gives, and they need not be
        // consecutive: this cell offers "0" and "3" only. A record whose key is anything else
        // shows no selection.
        m_pAlarmMode = pickCell(width, kRowHeight, kTextMotionAlert, nullptr,
                                {{"0", text(kTextNone)}, {"3", text(kTextMotionAndSound)}},
                                camerainfo::formShown(m_cameraInfo).alarmModeKey, changed, true);
        add(page, m_pAlarmMode);
        return;
    }
    m_pSensorType = pickCell(width, kRowHeight, kTextAlarmType, "SelectRecording",
                             {{"0", text(kTextPerimeterCamera)}, {"1", text(kTextInteriorCamera)}, {"2", text(kTextNone)}},
                             camerainfo::formShown(m_cameraInfo).sensorTypeKey, changed, true);
    add(page, m_pSensorType);
}

void UpdateCameraInfo::addScheduleRow(tess::ui::Layout* page, float width) {
    tess::ui::Layout* row = UIUtils::createLayout(tess::Size(width, kRowHeight));
    if (row == nullptr) {
        return;
    }
    const float margin = static_cast<float>(UI_MARGIN);
    if (tess::ui::Text* label = tess::ui::Text::create(text(kTextSchedule), FONT_Regular, app_size_large)) {
        label->setTextColor(AppFontColor4B);
        label->setAnchorPoint(tess::Vec2(0, 0.5f));
        label->setPosition(tess::Vec2(margin, kRowHeight / 2));
        row->addChild(label);
    }
    // The button has no image and covers the whole row, so a tap anywhere on it opens the
    // schedules. The value and the arrow are added after it and are drawn on top.
    if (tess::ui::Button* tap = tess::ui::Button::create()) {
        tap->setScale9Enabled(true);
        tap->setContentSize(tess::Size(width, kRowHeight));
        tap->setPosition(tess::Vec2(width / 2, kRowHeight / 2));
        tap->addClickEventListener([this](tess::Ref* sender) { scheduleCallback(sender); });
        row->addChild(tap);
    }
    const bool scheduled = AccountData::getInstance()->checkHaveSchedule(m_cameraInfo.id);
    if (tess::ui::Text* value =
            tess::ui::Text::create(scheduled ? text(kTextScheduled) : kAllDay, FONT_Regular, app_size_large - 4)) {
        value->setName("pValueSchedule");
        // With size adaptation on, the text would shrink to its content and the right alignment
        // below would have no fixed area to work in. The area spans from one margin on the left to
        // 2.5 margins from the right, which leaves room for the arrow: at width 640 and margin 20
        // it is 570 wide and runs from x 20 to x 590.
        value->ignoreContentAdaptWithSize(false);
        value->setTextAreaSize(tess::Size(width - 3.5f * margin, kRowHeight));
        value->setContentSize(tess::Size(width - 3.5f * margin, kRowHeight));
        value->setTextHorizontalAlignment(tess::TextHAlignment::RIGHT);
        value->setTextVerticalAlignment(tess::TextVAlignment::CENTER);
        value->setTextColor(tess::Color4B::GRAY);
        value->setAnchorPoint(tess::Vec2(1, 0.5f));
        value->setPosition(tess::Vec2(width - 2.5f * margin, kRowHeight / 2));
        row->addChild(value);
    }
    if (tess::ui::ImageView* arrow = tess::ui::ImageView::create(kArrowImage)) {
        arrow->setAnchorPoint(tess::Vec2(1, 0.5f));
        arrow->setPosition(tess::Vec2(width - margin, kRowHeight / 2));
        row->addChild(arrow);
    }
    page->addChild(row);
}

void UpdateCameraInfo::addPlanCells(tess::ui::Layout* page, float width) {
    const std::vector<StorageSpaceData> spaces = AccountData::getInstance()->getStorageSpaceData();
    // The cell starts out showing kNoneValue, which stays when no entry matches the bound plan.
    m_pPlan = UIEditCellButton::create11(tess::Size(width, kRowHeight), text(kTextPlan), kNoneValue,
                                         [this](tess::Ref* sender) { selectModelCallback(sender); }, true);
    if (m_pPlan != nullptr) {
        m_pPlan->setName("SelectCloundStorage");
        std::string boundKey;
        std::vector<PopItemData> items;
        // planItems gives back more than the entries: it is also handed m_plan and boundKey to
        // fill. selectModelCallback compares later picks with m_plan.id, so the cell has to be
        // built before a pick can be judged as new or unchanged.
        for (const PlanItem& item :
             camerainfo::planItems(spaces, m_cameraId, &Language::GetShowStringByKey, &m_plan, &boundKey)) {
            items.push_back({item.key, item.text});
        }
        m_pPlan->setPopItemData(items);
        for (const PopItemData& item : items) {
            // An empty boundKey means there is no plan to preselect. Without that test, an entry
            // with an empty key would count as a match.
            if (!boundKey.empty() && item.key == boundKey) {
                m_pPlan->setSelectPopItemData(item);
            }
        }
        page->addChild(m_pPlan);
    }
    // Worked out only after the plan is selected above, since it is derived from the text and key
    // the plan cell shows by then. If the plan cell could not be created, the type stays empty and
    // the row is still added.
    std::string type;
    if (m_pPlan != nullptr) {
        tess::log("\ngetTextValue===%s", m_pPlan->getTextValue().c_str());
        type = camerainfo::recordingTypeText(m_pPlan->getTextValue(), m_pPlan->getPopItemData().key,
                                             AccountData::getInstance()->getStorageSpaceData(),
                                             &Language::GetShowStringByKey);
    }
    m_pRecordingType = UIEditCellButton::create7(tess::Size(width, kRowHeight), text(kTextType), type, nullptr);
    if (m_pRecordingType != nullptr) {
        m_pRecordingType->setName("m_pRecordingType");
        m_pRecordingType->setDisable(false);
        m_pRecordingType->setTextValueColor(tess::Color4B::GRAY);
        page->addChild(m_pRecordingType);
    }
}

void UpdateCameraInfo::addAddressRows(tess::ui::Layout* page, float width) {
    const camerainfo::FormShown shown = camerainfo::formShown(m_cameraInfo);
    m_pCameraIP = editRow(kTextVideoIPAddress, shown.cameraIP);
    add(page, m_pCameraIP);
    m_pCameraPort = editRow(kTextVideoPort, shown.cameraPort);
    add(page, m_pCameraPort);
    // The keys "1", "2" and "3" are what the record and the saved row are matched by; the protocol
    // names are display text. The shared callback ignores this cell, because its name is not the
    // plan cell's.
    m_pProtocol = pickCell(width, kRowHeight, kTextVideoProtocol, "SelectModel",
                           {{"1", "RTSP"}, {"2", "HTTP"}, {"3", "HTTPS"}}, shown.protocolKey,
                           [this](tess::Ref* sender) { selectModelCallback(sender); }, true);
    add(page, m_pProtocol);
    m_pVideoAddress = editRow(kTextVideoAddress, shown.videoAddress);
    add(page, m_pVideoAddress);
    m_pUsername = editRow(kTextUsername, shown.username);
    add(page, m_pUsername);
    m_pPassword = editRow(kTextPasswordRow, shown.password);
    if (m_pPassword != nullptr) {
        m_pPassword->setPasswordMode(true);
        m_pPassword->setPasswordShow(true);
        page->addChild(m_pPassword);
    }
    m_pFlipSwitch = ItemSwitchButtonStd::createItem(text(kTextFlipVertically), nullptr, shown.flip, "", "", "", "");
    add(page, m_pFlipSwitch);
    if (UIEditCellButton* ftp = UIEditCellButton::create3(tess::Size(width, kFtpRowHeight), text(kTextFtpSettings), "",
                                                          nullptr, true)) {
        ftp->addButtonCallback([this](tess::Ref* sender) { ftpsettingCallback(sender); });
        page->addChild(ftp);
    }
}

// Adds the public address and port rows and the button that starts the mapping.
// upnpsettingCallback reads the port from here, and showMappingOutcome writes the external address
// into the public address row.
void UpdateCameraInfo::addRouterRows(tess::ui::Layout* page, float width) {
    add(page, section(WINSIZE.width, kRouterSectionHeight, kTextRouterMapping, app_size_large, true));
    const camerainfo::FormShown shown = camerainfo::formShown(m_cameraInfo);
    m_pPublicIP = editRow(kTextPublicIPAddress, shown.publicIP);
    add(page, m_pPublicIP);
    m_pPublicPort = editRow(kTextPublicVideoPort, shown.publicPort);
    add(page, m_pPublicPort);
    tess::ui::Layout* row = UIUtils::createLayout(tess::Size(width, static_cast<float>(BUTTON_HIGHT)));
    if (row != nullptr) {
        if (tess::ui::Button* upnp = tess::ui::Button::create(AppButtonBG, "", "")) {
            upnp->setName("UPnP");
            upnp->setScale9Enabled(true);
            upnp->setContentSize(tess::Size(kUpnpButtonWidth, static_cast<float>(BUTTON_HIGHT)));
            upnp->setTitleText(text(kTextUpnpReset));
            upnp->setTitleColor(tess::Color3B::WHITE);
            upnp->setTitleFontName(FONT_Regular);
            upnp->setTitleFontSize(app_size_large);
            upnp->setPosition(tess::Vec2(width / 2, static_cast<float>(BUTTON_HIGHT) / 2));
            upnp->addClickEventListener([this](tess::Ref* sender) { upnpsettingCallback(sender); });
            row->addChild(upnp);
        }
        page->addChild(row);
    }
    add(page, UIUtils::createLayout(tess::Size(width, kRouterSpacer)));
}

void UpdateCameraInfo::addDeleteButton(tess::ui::Layout* page, float width) {
    tess::ui::Layout* row = UIUtils::createLayout(tess::Size(width, static_cast<float>(BUTTON_HIGHT)));
    tess::ui::Button* button = tess::ui::Button::create();
    // Both widgets are needed: if either is missing, nothing is added, so the page never holds an
    // empty row where the button should be.
    if (row == nullptr || button == nullptr) {
        return;
    }
    button->setName("DeleteCamera");
    button->setScale9Enabled(true);
    button->setContentSize(tess::Size(width, static_cast<float>(BUTTON_HIGHT)));
    button->setTitleText(text(kTextDeleteThisCamera));
    button->setTitleColor(AppFontColor);
    button->setTitleFontName(FONT_Regular);
    button->setTitleFontSize(app_size_large);
    button->setPosition(tess::Vec2(width / 2, static_cast<float>(BUTTON_HIGHT) / 2));
    button->addClickEventListener([this](tess::Ref* sender) { deleteCallback(sender); });
    row->addChild(button);
    page->addChild(row);
}

// ---------------------------------------------------------------------------
// Pick cells and the schedule row

void UpdateCameraInfo::selectModelCallback(tess::Ref* sender) {
    // One callback serves the plan, protocol, motion alert and alarm type cells, and the name
    // tells them apart. The string must match the one set in addPlanCells letter for letter,
    // spelling included, or plan picks would be ignored.
    auto* cell = dynamic_cast<UIEditCellButton*>(sender);
    if (cell == nullptr || cell->getName() != "SelectCloundStorage") {
        return; // the protocol, alarm type and motion alert cells are read on save
    }
    const std::string key = cell->getPopItemData().key;
    // This entry is a way to the storage page and not a plan. Returning here keeps m_plan and the
    // recording type as they were and sends no request.
    if (key == camerainfo::kMorePlansKey) {
        shell::ShellRegistry& pages = shell::registry();
        tess::Node* page = pages.cloudStoragePage ? pages.cloudStoragePage(WINSIZE, nullptr) : nullptr;
        LoadMiddlePart(page, "CloudStorage", "Cloud Storage", true);
        return;
    }
    const int billingId = std::atoi(key.c_str());
    // The kNoPick test keeps a non-plan key from being sent as an id. With m_plan.id at 42,
    // picking "42" again sends nothing, while picking "57" sets the id to 57 and queues a bind
    // request with billingId 57 and this camera's id.
    if (key != camerainfo::kNoPick && billingId != m_plan.id) {
        m_plan.id = billingId;
        MYJson::Value request(MYJson::objectValue);
        request["billingId"] = billingId;
        request["cameraId"] = m_cameraId;
        if (!netlink::session().queueFrame(FRAME_CMD_STORAGE_BIND, FRAME_CMD_REQ,
                                           QelUtils::getFastString(request), kCryptoAES, netlink::kServerAddress)) {
            showMessageBox(text(kTextCannotConnect), "", nullptr);
        }
    }
    // Runs for kNoPick and for an unchanged plan too, so the type row always follows what the plan
    // cell shows, whether or not a request was queued.
    if (m_pRecordingType != nullptr && m_pPlan != nullptr) {
        m_pRecordingType->setTextValue(camerainfo::recordingTypeText(m_pPlan->getTextValue(), key,
                                                                     AccountData::getInstance()->getStorageSpaceData(),
                                                                     &Language::GetShowStringByKey));
    }
}

void UpdateCameraInfo::scheduleCallback(tess::Ref*) {
    tess::log("%u", m_cameraInfo.id);
    shell::ShellRegistry& pages = shell::registry();
    // The registry entry may be unset, in which case LoadMiddlePart is given a null page. The same
    // pattern is used for the storage page.
    tess::Node* list = pages.schedulesListPage ? pages.schedulesListPage(WINSIZE, m_cameraInfo.id, nullptr) : nullptr;
    LoadMiddlePart(list, "SchedulesList", "SchedulesList", true);
}

// ---------------------------------------------------------------------------
// Router mapping

void UpdateCameraInfo::upnpsettingCallback(tess::Ref*) {
    if (m_mapping != nullptr) {
        return; // one exchange at a time; the overlay covers the button meanwhile
    }
    // The network check uses the address in the record's parameters, whereas the request below
    // takes the address and ports as the rows show them at the moment of the tap, including edits
    // not saved yet.
    const MYJson::Value parameters = camerainfo::parametersOf(m_cameraInfo.parameters);
    const std::string cameraIP = parameters["cameraIP"].asString();
    if (!camerainfo::sameNetwork(netlink::session().hostIP(), cameraIP)) {
        showMessageBox(text(kTextConfirmSameNetwork) + camerainfo::networkText(cameraIP), "", nullptr);
        return;
    }
    camerainfo::MappingRequest request;
    request.localIP = m_pCameraIP != nullptr ? m_pCameraIP->getText() : "";
    request.localPort = m_pCameraPort != nullptr ? m_pCameraPort->getText() : "";
    request.externalPort = m_pPublicPort != nullptr ? m_pPublicPort->getText() : "";
    // The job's callback does not run once the screen is gone (its
    // destructor cancels it).
    m_mapping = camerainfo::UpnpMappingJob::start(request, camerainfo::formWaits(),
                                                  [this](const camerainfo::MappingOutcome& outcome) {
                                                      showMappingOutcome(outcome);
                                                  });
    // No job means no callback will come to report the result, so the error is shown here and the
    // overlay is not put up.
    if (m_mapping == nullptr) {
        showMessageBox(text(kTextUpnpSettingError), "", nullptr);
        return;
    }
    ShowLoading(true, false, kMappingOverlaySeconds);
}

// Ends the exchange begun in upnpsettingCallback. m_mapping is cleared whatever the result, since
// while it is set a new tap on the button is ignored.
void UpdateCameraInfo::showMappingOutcome(const camerainfo::MappingOutcome& outcome) {
    m_mapping.reset();
    HideLoading();
    // Reading the external address and getting the mapping are separate results, so an address
    // that was read is shown even if the mapping was refused.
    if (outcome.externalAddressRead && m_pPublicIP != nullptr) {
        m_pPublicIP->setText(outcome.externalAddress);
    }
    switch (outcome.result) {
    // Only the overlay goes away in this case; no message is shown.
    case camerainfo::MappingOutcome::Result::NoGateway:
        break;
    case camerainfo::MappingOutcome::Result::Refused:
        showMessageBox(text(kTextUpnpSettingError), "", nullptr);
        break;
    case camerainfo::MappingOutcome::Result::Mapped:
        showMessageBox(text(kTextUpnpSettingSuccess), "", nullptr);
        break;
    }
}

// ---------------------------------------------------------------------------
// Page 2 and the page switch

void UpdateCameraInfo::showLayout(tess::ui::Layout* layout) {
    // Swaps the list's single item. The pages outlive their removal from the list because
    // m_pLayout1 and m_pLayout2 hold on to them, which is what lets a page return with its
    // contents. The size is brought up to date before the layout goes into the list, so the list
    // takes in its final height.
    if (m_pListView == nullptr || layout == nullptr) {
        return;
    }
    m_pListView->removeAllChildren();
    UIUtils::checkLayoutContextSize(layout);
    m_pListView->pushBackCustomItem(layout);
    m_pListView->refreshView();
}

void UpdateCameraInfo::ftpsettingCallback(tess::Ref*) { showLayout2(); }

void UpdateCameraInfo::showLayout2() {
    m_curPage = 2;
    if (m_topBar != nullptr) {
        m_topBar->setTitle(text(kTextAlarmTriggerSetupTitle));
        // Page 2 has no use for the right button. loadLayout restores the title but not this
        // button, so leaving page 2 has to go through layout2BackCallback, which turns it on
        // again.
        m_topBar->setRightButtonVisiable(false);
    }
    if (m_pLayout2 == nullptr) {
        const float width = getContentSize().width;
        // Height starts at 0 because the rows are not known yet; showLayout runs
        // checkLayoutContextSize once they are in. Like page 1, this layout is built on the first
        // visit and reused, so its rows keep the values of that first build.
        m_pLayout2 = UIUtils::createLayout(tess::Size(width, 0));
        if (m_pLayout2 == nullptr) {
            return;
        }
        if (UITemplateLayout* intro = UITemplateLayout::create()) {
            intro->loadLeftLayout3(tess::Size(width, app_size_large - 5), text(kTextLoginToCameraAdminForAlarm), 0);
            intro->setLeftLabelSize(static_cast<int>(app_size_large - 5));
            m_pLayout2->addChild(intro);
        }
        addFtpRows(m_pLayout2.get(), width);
        addAdminRow(m_pLayout2.get(), width);
    }
    showLayout(m_pLayout2.get());
    tess::log("UpdateCameraInfo: the alarm-trigger page of camera %u", m_cameraId);
}

void UpdateCameraInfo::addFtpRows(tess::ui::Layout* page, float width) {
    // Depends on the m_mobileCamera that addHubCell chose while building page 1, with the app's
    // own FTP host and port passed alongside.
    const camerainfo::FtpServer server = camerainfo::ftpServer(m_mobileCamera, FTPSERVERIP, FTPSERVERPORT);
    AccountData* account = AccountData::getInstance();
    struct Row {
        int label;
        std::string value;
        bool secret;
    };
    const Row rows[] = {{kTextFtpServer, server.host, false},
                        {kTextFtpServerPort, server.port, false},
                        {kTextFtpUser, camerainfo::ftpUser(account->getAccountId(), m_cameraInfo.id), false},
                        {kTextFtpPassword, account->getFtpPassword(), true}};
    for (const Row& row : rows) {
        UIEditInfoCellLayout* cell = UIEditInfoCellLayout::create6(
            tess::Size(width, kRowHeight), "", text(row.label) + kLabelSeparator, row.value, kBlankImage);
        // A cell that could not be created is skipped together with its separator, so no stray
        // line is left behind.
        if (cell == nullptr) {
            continue;
        }
        cell->setDisable(false);
        page->addChild(cell);
        if (row.secret) {
            // Shown masked; the user reveals it to type it into the camera.
            cell->setName("FtpPassword");
            cell->setInputFlag(tess::ui::EditBox::InputFlag::PASSWORD);
            addRevealRow(page, cell, width);
        }
        add(page, separator(page->getContentSize().width, AppLineColor, UI_MARGIN));
    }
}

// Adds a button under the password cell that switches between the masked field and a clear-text
// label. If the row or button cannot be made, the password just stays masked.
void UpdateCameraInfo::addRevealRow(tess::ui::Layout* page, UIEditInfoCellLayout* cell, float width) {
    tess::ui::Layout* row = UIUtils::createLayout(tess::Size(width, kRevealRowHeight));
    tess::ui::Button* reveal = tess::ui::Button::create();
    if (row == nullptr || reveal == nullptr) {
        return;
    }
    reveal->setName("ShowFtpPassword");
    reveal->setTitleFontName(FONT_Regular);
    reveal->setTitleFontSize(app_size_small);
    reveal->setTitleColor(AppFontColor);
    reveal->setTitleText(text(kTextShowPassword));
    reveal->setAnchorPoint(tess::Vec2(1, 0.5f));
    reveal->setPosition(tess::Vec2(width - static_cast<float>(UI_MARGIN), kRevealRowHeight / 2));
    // The engine's field keeps a password masked once it is, as a system's
    // secure field does: revealed, the value shows in clear on a label in
    // the field's place while the field is hidden; masked again, the label
    // holds nothing.
    tess::ui::EditBox* field = cell->getEditBox();
    tess::ui::Text* shown =
        field != nullptr ? tess::ui::Text::create("", FONT_Regular, static_cast<float>(field->getFontSize())) : nullptr;
    if (shown != nullptr) {
        shown->setName("FtpPasswordShown");
        shown->setTextColor(field->getFontColor());
        shown->setAnchorPoint(tess::Vec2(0, 0.5f));
        const tess::Rect place = field->getBoundingBox();
        shown->setPosition(tess::Vec2(place.getMinX() + kFieldTextInset, place.getMinY() + place.size.height / 2));
        shown->setVisible(false);
        cell->addChild(shown);
    }
    // The label's visibility is the only state. The first tap finds it hidden, so the text is
    // copied in, the label shown and the field hidden; the second tap blanks the label and swaps
    // them back. The plain pointers captured here belong to the same page as the button, so page 2
    // must keep the cell for as long as the button can be tapped. In a field 300 wide, the text
    // gets 288 after an inset of 6 on each side.
    reveal->addClickEventListener([field, shown](tess::Ref*) {
        if (field == nullptr || shown == nullptr) {
            return;
        }
        const bool revealing = !shown->isVisible();
        // Shown over the field, cut with "..." to the field's width.
        UIUtils::showFitted(shown, revealing ? field->getText() : "",
                            field->getBoundingBox().size.width - 2 * kFieldTextInset);
        shown->setVisible(revealing);
        field->setVisible(!revealing);
    });
    row->addChild(reveal);
    page->addChild(row);
}
void UpdateCameraInfo::addAdminRow(tess::ui::Layout* page, float width) {
    const std::string address = camerainfo::adminAddress(netlink::session().hostIP(),
                                                         camerainfo::parametersOf(m_cameraInfo.parameters));
    tess::ui::Layout* row = UIUtils::createLayout(tess::Size(width, kRowHeight));
    if (row == nullptr) {
        return;
    }
    row->setName("AdminLink");
    row->setTouchEnabled(true);
    const float margin = static_cast<float>(UI_MARGIN);
    tess::ui::Text* label = tess::ui::Text::create(text(kTextAdmin) + kLabelSeparator, FONT_Regular, app_size_large);
    tess::ui::Text* link = tess::ui::Text::create("http://" + address, FONT_Regular, app_size_large);
    if (label != nullptr && link != nullptr) {
        label->setTextColor(AppFontColor4B);
        label->setAnchorPoint(tess::Vec2(0, 0.5f));
        label->setPosition(tess::Vec2(margin, kRowHeight / 2));
        row->addChild(label);
        // The link starts right where the label ends, so its position adapts to the length of the
        // translated label.
        const float linkX = margin + label->getContentSize().width;
        if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(link->getContentSize().width, 1),
                                                                  AppFontColor, kLineOpacity, 0)) {
            // Works as an underline, 2 units below the link's lower edge: the row's middle is at
            // 50, so a link 30 high ends at 35 and the line sits at 33.
            line->setPosition(tess::Vec2(linkX, kRowHeight / 2 - link->getContentSize().height / 2 - 2));
            row->addChild(line);
        }
        link->setTextColor(AppFontColor4B);
        link->setAnchorPoint(tess::Vec2(0, 0.5f));
        link->setPosition(tess::Vec2(linkX, kRowHeight / 2));
        row->addChild(link);
    }
    // The address is captured by value, as the tap comes long after this method's local variable
    // is gone. What opens is the result of adminUrl and not the text on the link; when that result
    // is empty, the tap is only logged.
    row->addClickEventListener([address](tess::Ref*) {
        const std::string url = camerainfo::adminUrl(address);
        if (url.empty()) {
            tess::log("UpdateCameraInfo: the camera's address is no web address");
            return;
        }
        if (tess::Application* application = tess::Application::getInstance()) {
            application->openURL(url);
        }
    });
    page->addChild(row);
    add(page, separator(page->getContentSize().width, AppLineColor, UI_MARGIN));
}

// Undoes what showLayout2 did to the top bar's right button, then lets loadLayout reset the page
// number and title and show the page 1 that is already built.
void UpdateCameraInfo::layout2BackCallback(tess::Ref*) {
    if (m_topBar != nullptr) {
        m_topBar->setRightButtonVisiable(true);
    }
    loadLayout();
}
