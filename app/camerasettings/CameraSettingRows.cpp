// The settings list: its rows built from the camera record, the plan cell,
// the video panes and the rows' handlers.
#include "app/account/AccountData.h"
#include "app/account/CameraParameters.h"
#include "app/camerasettings/CameraSettingCommands.h"
#include "app/camerasettings/CameraSettingRules.h"
#include "app/camerasettings/CameraSettingView.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/BGTextLayout.h"
#include "app/widgets/CustomText.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <cstdlib>

namespace params = account::parameters;

using namespace camerasettings;

namespace {

// The panel is two equal bands of 150. The motion row and line stand at 200 and 175, the sound
// ones at 50 and 25, which is 150 less each. Change one of these and its partner and kPanelHeight
// have to follow.
constexpr float kRowHeight = 100;
constexpr float kHeaderHeight = 80;
constexpr unsigned char kHeaderOpacity = 200;
constexpr float kPanelHeight = 300;
constexpr float kMotionRowY = 200;
constexpr float kSoundRowY = 50;
constexpr float kMotionLineY = 175;
constexpr float kSoundLineY = 25;
// The slider's scale is the record's own sensitivity scale, so no conversion takes place: a stored
// 7 is set as percent 7, stands at seven tenths of the bar and is written beside it as 7.
constexpr int kSliderMaxPercent = 10;
constexpr float kPaneGap = 10;
constexpr float kSpacer = 20;
constexpr unsigned char kLineOpacity = 100;

constexpr const char* kSwitchOn = "YES";
constexpr const char* kSwitchOff = "NO";
constexpr const char* kSwitchBackground = "ListView/SwitchButton_BG.png";
constexpr const char* kSwitchBall = "ListView/SwitchButton_Btn.png";
constexpr const char* kPlanCellName = "SelectCloundStorage";
constexpr const char* kGoogleDrivePlan = "norvale_camera_googledrive";
constexpr const char* kNotApplicable = "N/A";

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

// Stands in as the handler of rows that have nothing to do at the moment of a change: torch mode,
// motion alert, alarm type and PAL/NTSC.
constexpr auto nothing = [](tess::Ref*) {};

// The reader's verdict is dropped, so text that cannot be read is not reported here. A caller that
// needs an object has to test for one, as rowParameters does.
MYJson::Value parse(const std::string& textValue) {
    MYJson::Value value;
    MYJson::Reader reader(MYJson::Features::commentsRefused());
    (void)reader.parse(textValue, value, true);
    return value;
}

// Wall time of this device, not of the server. It is the moment against which e2eePlanInForce
// judges whether a plan is running.
uint64_t nowSeconds() { return static_cast<uint64_t>(tess::Clock::wallNow().seconds); }

// The order of the tags matters. The rows take a number from the record as the index of the chosen
// text, so moving a tag would give stored values another meaning.
std::vector<std::string> texts(std::initializer_list<int> tags) {
    std::vector<std::string> out;
    for (int tag : tags) {
        out.push_back(text(tag));
    }
    return out;
}

// The monthly data note under a video pane: as wide as the box and as high
// as its letters, on one line or wrapped. Made at the box's size as it
// stood, a note that fits on one line (the automatic pane's notes in
// Chinese) kept the box's height of the moment: none at the list's build,
// so its letters lay over the line under the pane, and the whole earlier
// pane after a switch of panes.
void loadMonthlyNote(UITemplateLayout* note, const tess::Size& box, const std::string& value) {
    // The text has to be loaded at the box's width first, as only then does the label know how
    // many lines it takes. Its height is measured afterwards and becomes the height of the note.
    note->loadLeftLayout2(box, value, 0);
    tess::ui::Text* letters = note->getLeftLabelWidget();
    if (letters == nullptr) {
        return;
    }
    const float height = letters->getContentSize().height;
    note->setContentSize(tess::Size(box.width, height));
    // The label is centred in the shrunken note: letters 40 high make a note 40 high and stand at
    // 20.
    letters->setPositionY(height / 2);
}

// The recording type of the default E2EE storage: "1" for a continuous plan
// in force, "0" for a motion plan, "" when none is known.
std::string e2eeRecordingType(const std::string& serialNumber) {
    AccountData* account = AccountData::getInstance();
    // Two lookups must both succeed: a plan in force now for this serial number, and the account's
    // details of that plan. If either comes back empty the type is unknown, and callers leave the
    // recording type row as it is.
    const std::string planId = e2eePlanInForce(account->getE2EEStorageSpaceData(serialNumber), nowSeconds());
    if (planId.empty()) {
        return "";
    }
    const strTag_Plan_Info plan = account->getPlanInfoById(planId);
    if (plan.planId.empty()) {
        return "";
    }
    // The last letter of the plan id decides: an id ending in 't' gives "1", any other ending "0".
    // back() needs a non-empty string, which the test just above guarantees.
    return plan.planId.back() == 't' ? "1" : "0";
}

// May return null, so callers test the label before they place it. The colour is set only on a
// label that was made.
tess::ui::Text* makeText(const std::string& value, float size, const tess::Color4B& color) {
    tess::ui::Text* label = tess::ui::Text::create(value, FONT_Regular, size);
    if (label != nullptr) {
        label->setTextColor(color);
    }
    return label;
}

} // namespace

// ---------------------------------------------------------------------------
// The list build

// The rows in the order the list shows them; each builder appends its own
// from the record.
const CameraSettingView::RowBuilder CameraSettingView::kListRows[] = {
    &CameraSettingView::addNameRows,     &CameraSettingView::addSwitchRows,
    &CameraSettingView::addDetectionRows, &CameraSettingView::addAlertRows,
    &CameraSettingView::addPlanRow,      &CameraSettingView::addRecordingTypeRow,
    &CameraSettingView::addBandwidthRows, &CameraSettingView::addSensorTypeRow,
    &CameraSettingView::addDeviceActionRows, &CameraSettingView::addPageEnd,
};

void CameraSettingView::loadLayout() {
    m_keptRows.clear();
    m_nLayoutType = kLayoutSettings;
    m_topBar->setRightButtonVisiable(true);
    m_topBar->setTitle(text(kTextCameraSettingsTitle));
    // The rows of an earlier build go here, while the members that point to them still hold the
    // old addresses until the builders set them anew. A builder that may leave its row out
    // therefore has to set its member to null itself.
    m_pListView->removeAllChildren();

    ListBuild build;
    build.width = getContentSize().width;
    // The switch defaults are filled into this copy alone. m_cameraInfo.parameters keeps the text
    // as it was, and the video panes, which parse that text again, do not see the defaults.
    build.parameters = rowParameters(m_cameraInfo.parameters);
    // The order is more than looks: addRecordingTypeRow reads the choice in the plan cell, so
    // addPlanRow has to run before it. A new builder that reads another row's member belongs after
    // the builder of that row.
    for (RowBuilder row : kListRows) {
        (this->*row)(build);
    }
    // Runs after all the builders, when the row members belong to this build and no longer to the
    // one before.
    seedRecordFields();
    m_pListView->refreshView();
    tess::log("CameraSettingView: settings list of camera %u", m_cameraInfo.id);
}

// Returns the record as an object in which both detection switches are present. A missing switch
// counts as on, while one stored as off stays off: "{}" gives motion and sound on, and a record
// with motion off and no sound key gives off and on.
MYJson::Value CameraSettingView::rowParameters(const std::string& parametersText) {
    MYJson::Value parameters = parse(parametersText);
    // Text that is unreadable, or that holds something other than an object, is replaced with an
    // empty object, as keys can be looked up and set only in an object.
    if (!parameters.isObject()) {
        parameters = MYJson::Value(MYJson::objectValue);
    }
    if (!parameters.isMember(params::kMotionDetect)) {
        params::setSwitch(parameters, params::kMotionDetect, true);
    }
    if (!parameters.isMember(params::kSoundDetect)) {
        params::setSwitch(parameters, params::kSoundDetect, true);
    }
    return parameters;
}

// Makes the row, adds it to the end of the list and hands it back so the caller can keep it in a
// member. When creation fails the list is left alone and the result is null.
ItemSwitchButtonStd* CameraSettingView::pushSwitch(int title, bool state) {
    ItemSwitchButtonStd* row = ItemSwitchButtonStd::createItem(
        text(title), [this](tess::Ref* sender) { itemSwitchButtonCallback(sender); }, state, kSwitchOn, kSwitchOff,
        kSwitchBackground, kSwitchBall);
    if (row != nullptr) {
        m_pListView->pushBackCustomItem(row);
    }
    return row;
}

void CameraSettingView::pushHeader(int title) {
    if (BGTextLayout* header = BGTextLayout::create4(tess::Size(WINSIZE.width, kHeaderHeight), AppButtonColor,
                                                     kHeaderOpacity, text(title), static_cast<int>(app_size_small),
                                                     0)) {
        m_pListView->pushBackCustomItem(header);
    }
}

// Adds a row that runs onTap when pressed. An empty onTap leaves the cell without a button
// callback. The cell is returned for further styling, as addPageEnd does, and is null when it
// could not be made.
UIEditCellButton* CameraSettingView::pushAction(int title, float rowWidth, std::function<void()> onTap) {
    UIEditCellButton* cell = UIEditCellButton::create3(tess::Size(rowWidth, kRowHeight), text(title), "", nullptr, true);
    if (cell != nullptr) {
        if (onTap) {
            cell->addButtonCallback([onTap](tess::Ref*) { onTap(); });
        }
        m_pListView->pushBackCustomItem(cell);
    }
    return cell;
}

void CameraSettingView::addNameRows(const ListBuild& build) {
    m_pCameraName = ItemPopEditBox::createItem(text(kTextCameraName), m_cameraInfo.name, " ");
    if (m_pCameraName != nullptr) {
        m_pListView->addChild(m_pCameraName);
    }
    m_pCameraIp = ItemPopEditBox::createItem(text(kTextIP), m_cameraInfo.ipAddress, " ");
    if (m_pCameraIp != nullptr) {
        // The address is there to be read: without touch the row does not answer a tap with its
        // edit box.
        m_pCameraIp->setTouchEnabled(false);
        m_pListView->addChild(m_pCameraIp);
    }
}

void CameraSettingView::addSwitchRows(const ListBuild& build) {
    const MYJson::Value& read = build.parameters;
    m_pLiveSwitch = pushSwitch(kTextOnOff, params::integer(read, params::kLive) != 0);
    m_pAudioSwitch = pushSwitch(kTextAudio, params::integer(read, params::kAudio) != 0);
    // Cleared first because the row is conditional. On a rebuild that leaves it out, the member
    // would otherwise point to the row loadLayout has just removed.
    m_pTorchMode = nullptr;
    // Three conditions must hold together: the camera does not have the video sizes flag, its back
    // lens is in use, and the record says it has a flash light. For a front lens the row is left
    // out even if a flash light is recorded.
    if (!m_bHasVideoSizes && params::integer(read, params::kUseBackCamera) == 1 && params::flag(read, params::kFlashLight)) {
        m_pTorchMode = ItemSelectListStd::createItem(text(kTextTorchInNight), nothing, texts({kTextAuto, kTextManual}),
                                                     params::integer(read, params::kTorchMode), true);
        if (m_pTorchMode != nullptr) {
            m_pListView->pushBackCustomItem(m_pTorchMode);
        }
    }
    m_pFlipSwitch = pushSwitch(kTextFlipVertically, params::isFlipped(read));
}

// Builds motion and sound detection with one loop over a table, so both get the same widgets and
// layout. All the pieces are put into one panel, which enters the list as a single item once it is
// filled.
void CameraSettingView::addDetectionRows(const ListBuild& build) {
    const MYJson::Value& read = build.parameters;
    const float width = build.width;
    auto switchTapped = [this](tess::Ref* sender) { itemSwitchButtonCallback(sender); };
    pushHeader(kTextAlarmSensitivity);

    // The detection panel: two switch rows, each with its slider line below.
    m_pSensitivityLayout = UIUtils::createLayout(tess::Size(width, kPanelHeight));
    struct Detection {
        int title;
        const char* switchKey;
        const char* sensitivityKey;
        const char* icon;
        // Becomes the slider's name, by which actionCallback finds the number to update. The
        // strings in the table and those compared there must stay the same.
        const char* sliderName;
        float rowY;
        float lineY;
        // These three point to the view's own members, so the loop writes the created widgets
        // straight into m_pMotionSwitch, m_pSoundSlider and the rest.
        ItemSwitchButtonStd** switchRow;
        tess::ui::Slider** slider;
        tess::ui::Text** number;
    };
    const Detection detections[] = {
        {kTextMotionDetect, params::kMotionDetect, params::kMotionSensitivity, "video-setting-motion-icon.png", "Motion",
         kMotionRowY, kMotionLineY, &m_pMotionSwitch, &m_pMotionSlider, &m_pMotionValue},
        {kTextSoundDetect, params::kSoundDetect, params::kSoundSensitivity, "video-setting-sound-icon.png", "Sound", kSoundRowY,
         kSoundLineY, &m_pSoundSwitch, &m_pSoundSlider, &m_pSoundValue},
    };
    for (const Detection& detection : detections) {
        *detection.switchRow = ItemSwitchButtonStd::createItem(text(detection.title), switchTapped,
                                                              params::integer(read, detection.switchKey) != 0, kSwitchOn,
                                                              kSwitchOff, kSwitchBackground, kSwitchBall);
        // The panel itself may have failed to be created, so each piece tests for it before being
        // attached.
        if (*detection.switchRow != nullptr && m_pSensitivityLayout != nullptr) {
            (*detection.switchRow)->setAnchorPoint(tess::Vec2(0, 0));
            (*detection.switchRow)->setPosition(tess::Vec2(0, detection.rowY));
            m_pSensitivityLayout->addChild(*detection.switchRow);
        }
        if (tess::ui::ImageView* icon = tess::ui::ImageView::create(detection.icon)) {
            icon->setAnchorPoint(tess::Vec2(0, 0.5f));
            icon->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), detection.lineY));
            if (m_pSensitivityLayout != nullptr) {
                m_pSensitivityLayout->addChild(icon);
            }
        }
        // Unlike the switches, the sensitivity gets no default in rowParameters. A record without
        // the key therefore shows 0.
        const int sensitivity = read[detection.sensitivityKey].asInt();
        tess::ui::Slider* slider = tess::ui::Slider::create();
        if (slider != nullptr) {
            slider->loadBarTexture("video-slider-track-icon.png");
            slider->loadSlidBallTextures("video-setting-potentiometer-icon.png", "video-setting-potentiometer-icon.png",
                                         "");
            slider->loadProgressBarTexture("pub_bu_white1.png");
            slider->setScale9Enabled(true);
            slider->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
            // Centred and six margins narrower than the row, the bar leaves three margins free at
            // each end. The icon starts one margin from the left edge and the number two margins
            // from the right one.
            slider->setContentSize(tess::Size(width - 6.0f * UI_MARGIN, 4));
            // Both listeners end in actionCallback, so the number follows the slider while it
            // moves as well as on a click.
            slider->addEventListener(
                [this](tess::Ref* sender, tess::ui::Slider::EventType type) { actionChangeCallback(sender, type); });
            slider->addClickEventListener([this](tess::Ref* sender) { actionCallback(sender); });
            // The range is set before the value, so that the value is placed on the scale of 0 to
            // 10: a sensitivity of 5 then stands in the middle of the bar.
            slider->setMaxPercent(kSliderMaxPercent);
            slider->setPercent(sensitivity);
            slider->setPosition(tess::Vec2(width / 2, detection.lineY));
            slider->setName(detection.sliderName);
            if (m_pSensitivityLayout != nullptr) {
                m_pSensitivityLayout->addChild(slider);
            }
        }
        *detection.slider = slider;
        *detection.number = makeText(QelUtils::itoa(sensitivity, 0), app_size_large, AppLineColor4B);
        if (*detection.number != nullptr && m_pSensitivityLayout != nullptr) {
            (*detection.number)->setAnchorPoint(tess::Vec2(0, 0.5f));
            (*detection.number)->setPosition(tess::Vec2(width - 2.0f * UI_MARGIN, detection.lineY));
            m_pSensitivityLayout->addChild(*detection.number);
        }
    }
    if (m_pSensitivityLayout != nullptr) {
        m_pListView->pushBackCustomItem(m_pSensitivityLayout);
    }
}

void CameraSettingView::addAlertRows(const ListBuild& build) {
    const MYJson::Value& read = build.parameters;
    const float width = build.width;
    // alarm_mode is the index into these texts: 0 none, 1 motion, 2 sound, 3 motion and sound, 4
    // people.
    m_pAlarmType = ItemSelectListStd::createItem(
        text(kTextMotionAlert), nothing, texts({kTextNone, kTextMotion, kTextSound, kTextMotionAndSound, kTextPeople}),
        read["alarm_mode"].asInt(), true);
    if (m_pAlarmType != nullptr) {
        m_pListView->pushBackCustomItem(m_pAlarmType);
    }
    pushHeader(kTextRecordingSection);

    // The schedule row.
    if (tess::ui::Layout* schedule = UIUtils::createLayout(tess::Size(width, kRowHeight))) {
        if (tess::ui::Text* title = makeText(text(kTextSchedule), 32, AppFontColor4B)) {
            title->setAnchorPoint(tess::Vec2(0, 0.5f));
            title->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), kRowHeight / 2));
            schedule->addChild(title);
        }
        // The button covers the whole row and carries the value and the arrow as its children, so
        // a tap on any part of the row opens the schedules.
        if (tess::ui::Button* button = tess::ui::Button::create()) {
            button->setScale9Enabled(true);
            button->setContentSize(tess::Size(width, kRowHeight));
            button->setPosition(tess::Vec2(width / 2, kRowHeight / 2));
            button->addClickEventListener([this](tess::Ref*) { openSchedules(); });
            // The schedule is looked up in the account's data by camera id and not in the camera's
            // record. A camera without one is shown as recording round the clock.
            const bool scheduled = AccountData::getInstance()->checkHaveSchedule(m_cameraInfo.id);
            if (tess::ui::Text* value = makeText(scheduled ? text(kTextScheduled) : std::string("24/7"),
                                                 app_size_large - 4, tess::Color4B::GRAY)) {
                value->setName("pValueSchedule");
                // The label would otherwise shrink to its text and ignore the size set next, and
                // right alignment within the row would have no effect.
                value->ignoreContentAdaptWithSize(false);
                value->setContentSize(tess::Size(width - 3.5f * UI_MARGIN, kRowHeight));
                value->setTextHorizontalAlignment(tess::TextHAlignment::RIGHT);
                value->setTextVerticalAlignment(tess::TextVAlignment::CENTER);
                value->setAnchorPoint(tess::Vec2(1, 0.5f));
                // The right edge stands 2.5 margins from the row's end, which keeps the arrow
                // clear. With a width of the row less 3.5 margins, the left edge comes out one
                // margin from the start, level with the title.
                value->setPosition(tess::Vec2(width - 2.5f * UI_MARGIN, kRowHeight / 2));
                button->addChild(value);
            }
            if (tess::ui::ImageView* arrow = tess::ui::ImageView::create("video-setting-arrow-icon.png")) {
                arrow->setAnchorPoint(tess::Vec2(1, 0.5f));
                arrow->setPosition(tess::Vec2(width - UI_MARGIN, kRowHeight / 2));
                button->addChild(arrow);
            }
            schedule->addChild(button);
        }
        m_pListView->pushBackCustomItem(schedule);
    }
}

// Works out which plan entry the camera stands on and puts the matching storage space in the out
// parameter. Later steps override earlier ones: none, then the default E2EE storage, then a space
// bound to the camera, then local storage. A camera with a bound space and video_save_local at 1
// is thus shown as local.
PopItemData CameraSettingView::planChoice(const MYJson::Value& read, StorageSpaceData& space) const {
    AccountData* account = AccountData::getInstance();
    PopItemData chosen{kPlanKeyNone, text(kTextNone)};
    // Set before anything else, so the caller gets a defined space even when no step below
    // applies.
    space = noStorageSpace();
    if (m_bHasVideoSizes && read["e2ee_storage"].asBool()) {
        const std::string planId =
            e2eePlanInForce(account->getE2EEStorageSpaceData(read["serial_number"].asString()), nowSeconds());
        if (!planId.empty() && !account->getPlanInfoById(planId).planId.empty()) {
            chosen = {kPlanKeyDefaultE2EE, text(kTextDefault)};
            space.id = kStorageIdDefaultE2EE;
        }
    }
    for (const StorageSpaceData& bound : account->getStorageSpaceData()) {
        // A camera_id of 0 marks a space that is attached to no camera, so it must not match even
        // if this camera's own id were 0. There is no break: if several spaces are bound to the
        // camera, the last one counts.
        if (bound.camera_id != 0 && bound.camera_id == m_cameraInfo.id) {
            chosen = {QelUtils::itoa(bound.id, 0), planLabelText(bound.plan_label)};
            space = bound;
        }
    }
    if (m_bHasVideoSizes && read["video_save_local"].asInt() == 1) {
        chosen = {kPlanKeyLocal, text(kTextLocalStorage)};
        // Only the id changes here. If a bound space was found above, its other fields stay in the
        // result.
        space.id = kStorageIdLocal;
    }
    return chosen;
}

// Builds the plan cell with its choices, then lets planChoice select one. That call also fills
// m_storageSpace, the binding against which onPlanChosen later measures a new pick.
void CameraSettingView::addPlanRow(const ListBuild& build) {
    const MYJson::Value& read = build.parameters;
    const float width = build.width;
    // The callback outlives this build, so it takes the record along as text of its own rather
    // than a reference to build.parameters.
    const std::string parametersText = QelUtils::getFastString(read);
    SelectCloundStorage = UIEditCellButton::create11(
        tess::Size(width, kRowHeight), text(kTextPlan), text(kTextNone),
        [this, parametersText](tess::Ref* sender) { onPlanChosen(sender, parametersText); }, true);
    const std::string serial = read["serial_number"].asString();
    if (SelectCloundStorage != nullptr) {
        SelectCloundStorage->setName(kPlanCellName);
        AccountData* account = AccountData::getInstance();
        const std::vector<StorageSpaceData> spaces = account->getStorageSpaceData();
        std::vector<PopItemData> items;
        PopItemData item;
        if (m_bHasVideoSizes) {
            const std::string planId = e2eePlanInForce(account->getE2EEStorageSpaceData(serial), nowSeconds());
            // The same two lookups as in planChoice, so whenever the default storage is the
            // current choice it is also on the list.
            if (!planId.empty() && !account->getPlanInfoById(planId).planId.empty()) {
                items.push_back({kPlanKeyDefaultE2EE, text(kTextDefault)});
            }
        }
        for (const StorageSpaceData& space : spaces) {
            item.text = planLabelText(space.plan_label);
            item.key = QelUtils::itoa(space.id, 0);
            // Decides which spaces are offered. For camera 7, a space with camera_id 7 is listed,
            // one with 9 is passed over as taken by another camera, and one with 0 is listed if
            // offersUnattachedSpace allows it.
            if (space.camera_id != 0) {
                if (space.camera_id == m_cameraInfo.id) {
                    items.push_back(item);
                }
                continue;
            }
            if (offersUnattachedSpace(space, m_bHasVideoSizes, serial)) {
                items.push_back(item);
            }
        }
        if (m_bHasVideoSizes) {
            items.push_back({kPlanKeyLocal, text(kTextLocalStorage)});
        }
        // This entry is a way to the storage page and not a plan. onPlanChosen catches its key
        // before it treats the pick as a storage space.
        items.push_back({kPlanKeyMoreStorage, text(kTextMoreCloudStorage)});
        SelectCloundStorage->setPopItemData(items);
        const PopItemData chosen = planChoice(read, m_storageSpace);
        // With no plan the cell keeps the text for none it was created with.
        // updateRecordingTypeFromPlan and chooseRecordingType recognise the absence of a plan by
        // that very text.
        if (chosen.key != kPlanKeyNone) {
            SelectCloundStorage->setSelectPopItemData(chosen);
        }
        m_pListView->addChild(SelectCloundStorage);
        tess::log("\ngetTextValue===%s", SelectCloundStorage->getTextValue().c_str());
    }
}

void CameraSettingView::addRecordingTypeRow(const ListBuild& build) {
    const float width = build.width;
    m_pRecordingType =
        UIEditCellButton::create7(tess::Size(width, kRowHeight), text(kTextType), kNotApplicable, nullptr);
    if (m_pRecordingType != nullptr) {
        m_pRecordingType->setName("m_pRecordingType");
        m_pRecordingType->setTextValueColor(tess::Color4B::GRAY);
        // The keys are the values used wherever the type is set: "0" for motion, "1" for
        // continuous. They have to be in the row before chooseRecordingType runs, as it selects an
        // entry by its key alone.
        std::vector<PopItemData> types = {{"0", text(kTextMotionAlert)}, {"1", text(kTextContinuous)}};
        m_pRecordingType->setPopItemData(types);
        m_pListView->pushBackCustomItem(m_pRecordingType);
        chooseRecordingType(build.parameters);
    }
}

// Sets the type when the list is built. It starts from "N/A" and an enabled row, takes the type of
// the chosen space, then that of the default E2EE plan, and lets local storage override both. A
// plan that is not found leaves "N/A" standing.
void CameraSettingView::chooseRecordingType(const MYJson::Value& read) {
    if (m_pRecordingType == nullptr) {
        return;
    }
    m_pRecordingType->setSelectPopItemData(PopItemData{kPlanKeyNone, kNotApplicable});
    m_pRecordingType->setDisable(false);
    if (SelectCloundStorage != nullptr && SelectCloundStorage->getTextValue() != text(kTextNone)) {
        // Space keys are ids written as text by addPlanRow, so "12" becomes 12 and is looked for
        // among the account's spaces. atoi gives 0 for a key that does not start with a number.
        const int chosen = std::atoi(SelectCloundStorage->getPopItemData().key.c_str());
        for (const StorageSpaceData& space : AccountData::getInstance()->getStorageSpaceData()) {
            if (space.id == chosen) {
                m_pRecordingType->setSelectPopItem(space.is_const ? "1" : "0");
                break;
            }
        }
        if (read["e2ee_storage"].asBool() && SelectCloundStorage->getPopItemData().key == kPlanKeyDefaultE2EE) {
            const std::string type = e2eeRecordingType(read["serial_number"].asString());
            if (!type.empty()) {
                m_pRecordingType->setSelectPopItem(type);
            }
        }
    }
    // With local storage the type comes from the record instead of from a plan, 1 being continuous
    // and anything else motion, and the row is locked so it can't be changed.
    if (read["video_save_local"].asInt() == 1) {
        m_pRecordingType->setSelectPopItem(read["recording_type"].asInt() == 1 ? "1" : "0");
        m_pRecordingType->setDisable(true);
    }
}

void CameraSettingView::addBandwidthRows(const ListBuild& build) {
    const MYJson::Value& read = build.parameters;
    // Starts with no height. The box gets its size from its contents when a pane is put in and
    // refitBandwidthBox runs.
    m_pBandwidthLayout = UIUtils::createLayout(tess::Size(m_pListView->getContentSize().width, 0));
    m_pBandwidthMode = ItemSelectListStd::createItem(
        text(kTextVideoAndBandwidth),
        [this](tess::Ref*) {
            if (m_pBandwidthMode != nullptr && m_pBandwidthMode->getState() == 1) {
                showManualBandwidth();
            } else {
                showAutoBandwidth();
            }
        },
        texts({kTextAuto, kTextManual}), read["video_bandwidth"].asInt(), false);
    // The box goes into the list, and the mode row into the box, before a pane is shown, because
    // the pane methods empty the box and put the mode row back as its first child. They do nothing
    // if either of the two is missing.
    if (m_pBandwidthLayout != nullptr && m_pBandwidthMode != nullptr) {
        m_pListView->pushBackCustomItem(m_pBandwidthLayout);
        m_pBandwidthLayout->addChild(m_pBandwidthMode);
        // 0 is automatic and any other value opens the manual pane. The order of the two texts
        // above matches, so the row's state 1 is manual too.
        if (read["video_bandwidth"].asInt() == 0) {
            showAutoBandwidth();
        } else {
            showManualBandwidth();
        }
    }
}

void CameraSettingView::addSensorTypeRow(const ListBuild& build) {
    const MYJson::Value& read = build.parameters;
    // sensor_type is the index into these texts: 0 perimeter, 1 interior, 2 none. None comes last
    // here, whereas in the motion alert row it comes first.
    m_pSensorType =
        ItemSelectListStd::createItem(text(kTextAlarmType), nothing, texts({kTextPerimeter, kTextInterior, kTextNone}),
                                      read["sensor_type"].asInt(), true);
    if (m_pSensorType != nullptr) {
        m_pListView->pushBackCustomItem(m_pSensorType);
    }
}

void CameraSettingView::addDeviceActionRows(const ListBuild& build) {
    const MYJson::Value& read = build.parameters;
    const float width = build.width;
    const float listWidth = m_pListView->getContentSize().width;
    // Cleared first because the row exists only for cameras with the video sizes flag; a rebuild
    // for another camera must not keep the old row's address.
    m_pNtscPal = nullptr;
    if (m_bHasVideoSizes) {
        pushAction(kTextUpdateWifi, listWidth, [this] { showLayout3(); });
        pushAction(kTextUpdateFirmware, listWidth, [this] { checkFirmware(); });
        m_pNtscPal = UIEditCellButton::create3(tess::Size(width, kRowHeight), text(kTextPalNtsc), "", nothing, true);
        if (m_pNtscPal != nullptr) {
            std::vector<PopItemData> standards = {{"1", text(kTextPal)}, {"2", text(kTextNtsc)}};
            m_pNtscPal->setPopItemData(standards);
            // Only 1 selects PAL. A record with 2, another number or no value shows NTSC.
            m_pNtscPal->setSelectPopItemData(read["ntsc_pal"].asInt() == 1 ? standards[0] : standards[1]);
            m_pListView->pushBackCustomItem(m_pNtscPal);
        }
        pushAction(kTextSDCard, listWidth, [this] { openSdCard(); });
        pushAction(kTextReboot, listWidth, [this] { confirmReboot(); });
    }
}

void CameraSettingView::addPageEnd(const ListBuild& build) {
    const float width = build.width;
    const float listWidth = m_pListView->getContentSize().width;
    // The list ends in one of two ways. Delete is offered unless the page was entered from camera
    // mode for a camera without the video sizes flag. In that one case the rows to switch to the
    // normal app mode and to log out take its place.
    if (!m_bFromCameraMode || m_bHasVideoSizes) {
        if (tess::ui::Button* remove = tess::ui::Button::create()) {
            remove->setScale9Enabled(true);
            remove->setAnchorPoint(tess::Vec2(0, 0.5f));
            remove->setContentSize(tess::Size(listWidth, static_cast<float>(BUTTON_HIGHT)));
            remove->setTitleFontSize(app_size_large);
            remove->setTitleFontName(FONT_Regular);
            remove->setTitleColor(AppFontColor);
            remove->setTitleText(text(kTextDeleteThisCamera));
            remove->addClickEventListener([this](tess::Ref*) { confirmDelete(); });
            m_pListView->pushBackCustomItem(remove);
        }
        if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(listWidth, kSpacer))) {
            m_pListView->pushBackCustomItem(spacer);
        }
    } else {
        if (UIEditCellButton* leave =
                pushAction(kTextSwitchToNormalAppMode, width, [this] { switchAppCallback(nullptr); })) {
            leave->setTextValueColor(tess::Color4B::GRAY);
            leave->setName("Switch App Type");
        }
        if (UITemplateLayout* logout = UITemplateLayout::create()) {
            logout->loadCenterLayout2(tess::Size(width, 80), text(kTextLogout), static_cast<int>(app_size_large));
            logout->setTouchEnabled(true);
            logout->addClickEventListener([this](tess::Ref* sender) { logoutCallback(sender); });
            m_pListView->pushBackCustomItem(logout);
        }
        if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(width, kSpacer))) {
            m_pListView->pushBackCustomItem(spacer);
        }
    }
}

// ---------------------------------------------------------------------------
// Switches and sliders

void CameraSettingView::itemSwitchButtonCallback(tess::Ref*) {}

// The kind of event makes no difference: whatever happens to the slider, its present value is
// written out again.
void CameraSettingView::actionChangeCallback(tess::Ref* sender, tess::ui::Slider::EventType) {
    actionCallback(sender);
}

// Finds the label by the slider's name and writes the slider's percent into it. Nothing is sent or
// stored in the record here; the new value stays in the slider.
void CameraSettingView::actionCallback(tess::Ref* sender) {
    auto* slider = dynamic_cast<tess::ui::Slider*>(sender);
    if (slider == nullptr) {
        return;
    }
    const std::string percent = QelUtils::itoa(slider->getPercent(), 0);
    if (slider->getName() == "Motion") {
        if (m_pMotionValue != nullptr) {
            m_pMotionValue->setString(percent);
        }
    } else if (slider->getName() == "Sound") {
        if (m_pSoundValue != nullptr) {
            m_pSoundValue->setString(percent);
        }
    }
}

// ---------------------------------------------------------------------------
// The plan cell's choice

void CameraSettingView::onPlanChosen(tess::Ref* sender, const std::string& parameters) {
    // Handles a pick in the plan cell: it opens the storage page or tells the server of a changed
    // binding, then brings the recording type row into line. Any sender other than the plan cell
    // is ignored.
    auto* cell = dynamic_cast<UIEditCellButton*>(sender);
    if (cell == nullptr || cell->getName() != kPlanCellName) {
        return;
    }
    const PopItemData chosen = cell->getPopItemData();
    if (chosen.key == kPlanKeyMoreStorage) {
        // The entry is no plan, so its text must not stay in the cell. The method returns without
        // touching m_storageSpace or the binding at the server.
        cell->setTextValue(text(kTextNone));
        const shell::ShellRegistry& pages = shell::registry();
        // In mode 1 the page is loaded into the middle part beside the rest of the interface. In
        // any other mode it takes over the whole scene and is given this view as its second
        // argument.
        if (AccountData::getInstance()->getCurMode() == 1) {
            LoadMiddlePart(pages.cloudStoragePage ? pages.cloudStoragePage(WINSIZE, nullptr) : nullptr, "CloudStorage",
                           "Cloud Storage", true);
        } else if (pages.cloudStoragePage) {
            if (tess::Node* page = pages.cloudStoragePage(WINSIZE, this)) {
                tess::Scene* scene = tess::Scene::create();
                if (scene != nullptr) {
                    scene->addChild(page);
                    tess::Director::getInstance()->replaceScene(scene);
                }
            }
        }
        return;
    }
    AccountData* account = AccountData::getInstance();
    // This number is stored in m_storageSpace.id, and updateRecordingTypeFromPlan compares it with
    // kStorageIdLocal and kStorageIdDefaultE2EE. The keys of those two choices must therefore read
    // as the same numbers.
    const int chosenId = std::atoi(chosen.key.c_str());
    if (account->getStorageSpaceDataById(chosenId).plan == kGoogleDrivePlan) {
        checkIsNeedGoogleOauth();
    }
    // Picking the present storage again sends nothing. From space 12 to 15, the server is sent
    // billingId 15 with this camera's id. From 12 to local or default storage there is no new
    // space to bind, so 12 is sent with cameraId 0, which detaches it.
    if (chosen.key != kPlanKeyNone && chosenId != m_storageSpace.id) {
        if (chosen.key != kPlanKeyLocal && chosen.key != kPlanKeyDefaultE2EE) {
            MYJson::Value payload(MYJson::objectValue);
            payload["billingId"] = chosenId;
            payload["cameraId"] = MYJson::Value(static_cast<MYJson::UInt>(m_cameraInfo.id));
            if (!sendFrame(FRAME_CMD_STORAGE_BIND, QelUtils::getFastString(payload), kCryptoAES, netlink::kServerAddress)) {
                showMessageBox(text(kTextCannotConnect), "", nullptr);
            }
        } else if (m_storageSpace.id > 0) {
            MYJson::Value payload(MYJson::objectValue);
            // This must still be the space held before the pick, which is why m_storageSpace.id is
            // overwritten only after the frame has gone out.
            payload["billingId"] = m_storageSpace.id;
            payload["cameraId"] = 0;
            (void)sendFrame(FRAME_CMD_STORAGE_BIND, QelUtils::getFastString(payload), kCryptoAES, netlink::kServerAddress);
        }
        m_storageSpace.id = chosenId;
    }
    // Comes last because it goes by the m_storageSpace.id just set.
    updateRecordingTypeFromPlan(parameters);
}

// Follows a pick made on the page, so it goes by the plan cell and m_storageSpace and not by the
// saved storage settings. The record text it is given serves just for the serial number.
void CameraSettingView::updateRecordingTypeFromPlan(const std::string& parameters) {
    if (m_pRecordingType == nullptr || SelectCloundStorage == nullptr) {
        return;
    }
    if (SelectCloundStorage->getTextValue() == text(kTextNone)) {
        m_pRecordingType->setTextValue(kNotApplicable);
        return;
    }
    // Local storage picked here means continuous recording, and the row is locked on it.
    if (m_storageSpace.id == kStorageIdLocal) {
        m_pRecordingType->setSelectPopItem("1");
        m_pRecordingType->setDisable(true);
        return;
    }
    if (m_storageSpace.id == kStorageIdDefaultE2EE) {
        const std::string type = e2eeRecordingType(parse(parameters)["serial_number"].asString());
        if (!type.empty()) {
            m_pRecordingType->setSelectPopItem(type);
        }
        return;
    }
    // Undoes the lock that an earlier pick of local storage may have left on the row.
    m_pRecordingType->setDisable(false);
    const int chosen = std::atoi(SelectCloundStorage->getPopItemData().key.c_str());
    for (const StorageSpaceData& space : AccountData::getInstance()->getStorageSpaceData()) {
        if (space.id == chosen) {
            m_pRecordingType->setSelectPopItem(space.is_const ? "1" : "0");
            break;
        }
    }
}

// The request carries an empty object, so the server is not told which space was picked. It uses
// the waiting style with refusalBox turned off.
void CameraSettingView::checkIsNeedGoogleOauth() {
    AskStyle style = waitStyle();
    style.refusalBox = false;
    (void)askFor(FRAME_CMD_GOOGLE_DRIVE, "{}", kCryptoAES, netlink::kServerAddress, style);
}

void CameraSettingView::revokeGoogleOauth() {
    AskStyle style = waitStyle();
    style.refusalBox = false;
    (void)askFor(FRAME_CMD_GOOGLE_DRIVE_REVOKE, "{}", kCryptoAES, netlink::kServerAddress, style);
}

// ---------------------------------------------------------------------------
// The video panes

void CameraSettingView::emptyBandwidthBox() {
    // The mode row stays the box's first child; its touch is armed again
    // after the move.
    m_pBandwidthMode->retain();
    // The mode row is itself a child of the box, and this may run from its own tap handler. The
    // reference taken just before keeps it alive while it has no parent; without that it would be
    // destroyed in the middle of the call.
    m_pBandwidthLayout->removeAllChildren();
    m_pBandwidthLayout->addChild(m_pBandwidthMode);
    m_pBandwidthMode->setTouchEnabled(false);
    m_pBandwidthMode->setTouchEnabled(true);
    // Gives back the extra reference. The box holds its own by now, so the row lives on.
    m_pBandwidthMode->release();
}

// Closes a pane with a gap and a line, then sizes the box to its contents and lays out the list.
// It has to come after the pane's last row, as a row added later would not be counted in the
// height.
void CameraSettingView::refitBandwidthBox(const tess::Color3B& lineColour) {
    if (tess::ui::Layout* gap = UIUtils::createLayout(tess::Size(m_pListView->getContentSize().width, kPaneGap))) {
        m_pBandwidthLayout->addChild(gap);
    }
    if (UITemplateLayout* line =
            UITemplateLayout::CreateLine(tess::Size(getContentSize().width, 1), lineColour, kLineOpacity, UI_MARGIN)) {
        m_pBandwidthLayout->addChild(line);
    }
    // The box has to know its new height before the list is refreshed, or the rows below would be
    // placed by the old one.
    UIUtils::checkLayoutContextSize(m_pBandwidthLayout);
    m_pListView->refreshView();
}

void CameraSettingView::showAutoBandwidth() {
    // emptyBandwidthBox and refitBandwidthBox use these pointers untested, so the pane methods
    // have to check them first.
    if (m_pBandwidthLayout == nullptr || m_pBandwidthMode == nullptr) {
        return;
    }
    // The new pane starts from the camera record and not from the rows about to be removed.
    const MYJson::Value parameters = parse(m_cameraInfo.parameters);
    emptyBandwidthBox();
    // The manual pane's rows have just left the box. With the members at null, onResolutionPicked
    // and updateManualEstimate return early instead of touching removed rows.
    m_pVideoSize = nullptr;
    m_pBitrate = nullptr;
    m_pFramerate = nullptr;

    const int level = parameters["video_level"].asInt();
    m_pVideoLevel = ItemSelectListStd::createItem(
        text(kTextLevel),
        [this](tess::Ref*) {
            static const int kLevelTexts[] = {kTextLowQualityUsage, kTextNormalQualityUsage, kTextHighQualityUsage};
            // The missing row is turned into -1, which the range test below refuses together with
            // any state that has no text.
            const int index = m_pVideoLevel != nullptr ? m_pVideoLevel->getState() : -1;
            if (index >= 0 && index < 3 && m_pBandwidthPane != nullptr) {
                m_pBandwidthPane->setLeftLabel(text(kLevelTexts[index]));
            }
        },
        texts({kTextLow, kTextMid, kTextHigh}), level, false);
    if (m_pVideoLevel != nullptr) {
        m_pBandwidthLayout->addChild(m_pVideoLevel);
    }
    m_pBandwidthPane = UITemplateLayout::create();
    if (m_pBandwidthPane != nullptr) {
        if (level >= 0 && level <= 2) {
            // The level is added to the first tag, so the tags for low, normal and high usage must
            // be consecutive numbers in that order: level 0 takes the first and level 2 the third.
            // A level outside 0 to 2 leaves the note without text.
            loadMonthlyNote(m_pBandwidthPane, m_pBandwidthLayout->getContentSize(), text(kTextLowQualityUsage + level));
        }
        m_pBandwidthLayout->addChild(m_pBandwidthPane);
    }
    refitBandwidthBox(AppLineColor);
    seedPaneFields(parameters);
}

void CameraSettingView::showManualBandwidth() {
    if (m_pBandwidthLayout == nullptr || m_pBandwidthMode == nullptr) {
        return;
    }
    const MYJson::Value parameters = parse(m_cameraInfo.parameters);
    emptyBandwidthBox();
    // The level row belongs to the automatic pane and has just been removed from the box.
    m_pVideoLevel = nullptr;
    const float width = getContentSize().width;

    m_pVideoSize = UIEditCellButton::create11(tess::Size(width, kRowHeight), text(kTextResolution), "",
                                              [this](tess::Ref* sender) { onResolutionPicked(sender); }, true);
    // The record may hold one list of the camera's own sizes or one for each lens. The list and
    // the index must come from the same source: without an own list and with the back lens in use,
    // these are backVideoSizes and back_video_index.
    const bool ownSizes = parameters.isMember("cameraVideoSizes");
    const bool backLens = params::integer(parameters, params::kUseBackCamera) == 1;
    const MYJson::Value& sizes = parameters[ownSizes ? "cameraVideoSizes" : backLens ? "backVideoSizes"
                                                                                      : "frontVideoSizes"];
    const int sizeIndex =
        parameters[ownSizes ? "video_quality" : backLens ? "back_video_index" : "front_video_index"].asInt();
    if (m_pVideoSize != nullptr) {
        std::vector<PopItemData> items;
        // A record without the list gives a cell with no choices.
        if (sizes.isArray()) {
            for (MYJson::ArrayIndex i = 0; i < sizes.size(); ++i) {
                PopItemData item{QelUtils::itoa(static_cast<int>(i), 0), sizes[i].asString()};
                items.push_back(item);
                // The stored index picks the size shown at first. An index beyond the list matches
                // nothing and leaves the cell blank.
                if (static_cast<int>(i) == sizeIndex) {
                    m_pVideoSize->setSelectPopItemData(item);
                }
            }
        }
        m_pVideoSize->setPopItemData(items);
        m_pBandwidthLayout->addChild(m_pVideoSize);
    }
    const ManualVideoKeys keys = manualVideoKeys(m_bHasVideoSizes, params::integer(parameters, params::kUseBackCamera));
    // The present size is taken from the record as text, not from the cell above. It decides which
    // bit rates are offered, and bitRateIndex counts within that set.
    const std::string size = parameters[keys.sizeText].asString();
    const int bitRateIndex = parameters[keys.bitRate].asInt();
    m_pBitrate = ItemSelectListStd::createItem(text(kTextBitRate), [this](tess::Ref*) { updateManualEstimate(); },
                                               QelUtils::getBitRateByResolution(size), bitRateIndex, false);
    if (m_pBitrate != nullptr) {
        m_pBandwidthLayout->addChild(m_pBitrate);
    }
    m_pFramerate = ItemSelectListStd::createItem(text(kTextFrameRate), [](tess::Ref*) {}, frameRateChoices(),
                                                 parameters[keys.frameRate].asInt(), false);
    if (m_pFramerate != nullptr) {
        m_pBandwidthLayout->addChild(m_pFramerate);
    }
    m_pBandwidthPane = UITemplateLayout::create();
    if (m_pBandwidthPane != nullptr) {
        std::string note = text(kTextUsageOfXxxGB);
        // The placeholder "xxx" in the text gives way to the estimate for this size and bit rate.
        // That is done before the note is loaded, so its height is measured on the final text.
        loadMonthlyNote(m_pBandwidthPane, m_pBandwidthLayout->getContentSize(),
                        QelUtils::replaceParameter(note, "xxx", manualEstimate(size, bitRateIndex)));
        m_pBandwidthLayout->addChild(m_pBandwidthPane);
    }
    refitBandwidthBox(tess::Color3B::WHITE);
    seedPaneFields(parameters);
}

// A new size brings its own set of bit rates. The list is replaced first, since the index selected
// next counts within the new one; the frame rate goes to its fixed value; and the estimate comes
// last because it reads the bit rate then shown.
void CameraSettingView::onResolutionPicked(tess::Ref*) {
    if (m_pVideoSize == nullptr || m_pBitrate == nullptr || m_pFramerate == nullptr) {
        return;
    }
    const std::string size = m_pVideoSize->getPopItemData().text;
    m_pBitrate->setList(QelUtils::getBitRateByResolution(size));
    m_pBitrate->setSelect(bitRateIndexAfterResolutionPick(size));
    m_pFramerate->setSelect(kResolutionPickFrameRate);
    updateManualEstimate();
}

void CameraSettingView::updateManualEstimate() {
    if (m_pBitrate == nullptr || m_pBandwidthPane == nullptr) {
        return;
    }
    const std::string estimate = monthlyEstimateForText(m_pBitrate->getText());
    // While no bit rate is shown there is nothing to estimate from, and the note keeps the text it
    // had.
    if (m_pBitrate->getText().empty()) {
        return;
    }
    std::string note = text(kTextUsageOfXxxGB);
    m_pBandwidthPane->setLeftLabel(QelUtils::replaceParameter(note, "xxx", estimate));
}

// ---------------------------------------------------------------------------
// Row handlers that lead elsewhere or to the device

void CameraSettingView::openSchedules() {
    const shell::ShellRegistry& pages = shell::registry();
    if (AccountData::getInstance()->getCurMode() == 1) {
        LoadMiddlePart(pages.schedulesListPage ? pages.schedulesListPage(WINSIZE, m_cameraInfo.id, nullptr) : nullptr,
                       "SchedulesList", "SchedulesList", true);
        return;
    }
    tess::Node* list = pages.schedulesListPage ? pages.schedulesListPage(WINSIZE, m_cameraInfo.id, this) : nullptr;
    // A scene is made only when there is a page to put in it. If no schedules page is registered,
    // the present scene stays.
    tess::Scene* scene = list != nullptr ? tess::Scene::create() : nullptr;
    if (scene != nullptr) {
        scene->addChild(list);
        tess::Director::getInstance()->replaceScene(scene);
    }
}

void CameraSettingView::checkFirmware() {
    ShowLoading(false, true, kBusySeconds);
    // The server is asked by device type, which is derived from the serial number in the record.
    // No request goes out when the serial number yields no type.
    const std::string deviceType = deviceTypeOfSerial(parse(m_cameraInfo.parameters)["serial_number"].asString());
    if (deviceType.empty()) {
        return;
    }
    MYJson::Value payload(MYJson::objectValue);
    payload["type"] = deviceType;
    // Set before the request is made, so it already holds when the answer arrives.
    m_firmwareAsked = true;
    (void)askFor(FRAME_CMD_FIRMWARE_VERSIONS, QelUtils::getFastString(payload), kCryptoAES, netlink::kServerAddress,
                 AskStyle::quiet());
}

void CameraSettingView::openSdCard() {
    const std::string firmware = parse(m_cameraInfo.parameters)["firmware"].asString();
    tess::log(">>>>>>%s", firmware.c_str());
    // The card command goes only to a camera whose firmware meets the minimum. For any other the
    // user gets the message and nothing is sent to the device.
    if (AccountData::getInstance()->checkCameraVersionByValue(firmware, kSdCardMinimumFirmware)) {
        sendDeviceCommand(kDeviceCardOn);
    } else {
        showMessageBox("Please upgrade your camera's firmware to the latest version.", "", nullptr);
    }
}

void CameraSettingView::confirmReboot() {
    showOKCancelBox(
        text(kTextSureToRebootCamera), "", nullptr,
        [this](tess::Ref*, PopListView::ButtonType) { sendDeviceCommand(kDeviceReboot); }, nullptr);
}

void CameraSettingView::confirmFormat() {
    // Handlers and captions go in pairs: Cancel has no handler, and the format command hangs on
    // OK.
    showOKCancelBox2(
        "Are you sure to format your SD card? The data in the card will be erased!", "", nullptr, nullptr,
        text(kTextCancel), [this](tess::Ref*, PopListView::ButtonType) { sendDeviceCommand(kDeviceCardFormat); },
        text(kTextOK));
}

void CameraSettingView::confirmDelete() {
    showOKCancelBox(
        text(kTextSureToDeleteCamera), "", nullptr,
        [this](tess::Ref*, PopListView::ButtonType) {
            // Looked up when the user confirms, not when the question is asked. An id of -1 means
            // that the camera belongs to no hub.
            const strTag_Hub_Info hub = AccountData::getInstance()->getHubInfoByID(m_cameraInfo.hubId);
            // What is deleted depends on the hub. Camera 7 without one is sent as cameraId 7. If
            // it belongs to hub 3, the hub itself is deleted with hubId 3. The address is not
            // sent; it is kept so that readBackRemoval can tell the hub from a later one with the
            // same id.
            const RemovedDevice removed =
                hub.id == -1 ? RemovedDevice{FRAME_CMD_CAMERA_DELETE, "cameraId", m_cameraInfo.id, m_cameraInfo.addrId}
                             : RemovedDevice{FRAME_CMD_HUB_DELETE, "hubId", static_cast<uint32_t>(hub.id), hub.addrId};
            MYJson::Value payload(MYJson::objectValue);
            payload[removed.key] = MYJson::Value(static_cast<MYJson::UInt>(removed.id));
            (void)askFor(removed.cmd, QelUtils::getFastString(payload), kCryptoAES, netlink::kServerAddress,
                         removingStyle(removed));
        },
        nullptr);
}

// A delete whose answer was lost may have been carried out: sent again it
// would be refused for a device that is gone. Once signed in again the
// account's list tells.
AskStyle CameraSettingView::removingStyle(const RemovedDevice& removed) {
    // The handler holds its own copy of removed, because the one in confirmDelete is gone by the
    // time an answer is missed.
    AskStyle style = AskStyle::changing([this, removed] { readBackRemoval(removed); });
    style.seconds = kBusySeconds;
    return style;
}

// Settles a delete whose outcome is unknown by fetching the hub or camera list and looking for the
// device. If it is absent the delete was carried out; if it is present it was not. The list
// request uses removingStyle too, so its handler leads back here.
void CameraSettingView::readBackRemoval(const RemovedDevice& removed) {
    const bool hub = removed.cmd == FRAME_CMD_HUB_DELETE;
    netlink::Request list;
    list.cmd = hub ? FRAME_CMD_HUB_LIST : FRAME_CMD_CAMERA_LIST;
    list.payload = "{}";
    list.crypto = kCryptoAES;
    list.destination = netlink::kServerAddress;
    (void)ask(
        list,
        [this, removed, hub](const netlink::Reply& reply) {
            const MYJson::Value& devices = reply.json["list"];
            // An empty list still counts as a list and shows that the device is gone. A reply
            // without one says nothing about the device, so no conclusion is drawn from it.
            if (!devices.isArray()) {
                readBackTellsNothing(); // no list to look in
                return;
            }
            // Only an accepted reply may replace the account's list or prove the device gone. Any
            // other reply that carries a list ends in tellChangeNotMade.
            if (reply.ok()) {
                AccountData* account = AccountData::getInstance();
                // The fetched list goes into the account before onRemoved runs, so the page
                // carries on with data that no longer holds the device.
                if (hub) {
                    account->setHubList(reply.payload);
                } else {
                    account->setCameraList(reply.payload);
                }
                bool listed = false;
                for (MYJson::ArrayIndex i = 0; i < devices.size(); ++i) {
                    const MYJson::Value& device = devices[i];
                    // A hub listed under the id with another address is another hub.
                    const MYJson::Value& address = device["addr_id"];
                    // A camera is matched by id alone, a hub by id and address. For a removed hub
                    // 3 at address 50, an entry with id 3 and address 60 does not count, while one
                    // with id 3 and no numeric address does, so in doubt the hub is taken as still
                    // there. The type is tested before each conversion, as asUInt fails on text.
                    listed = listed || (device.isObject() && device["id"].isIntegral() &&
                                        device["id"].asUInt() == removed.id &&
                                        (!hub || !address.isIntegral() || address.asUInt() == removed.addrId));
                }
                if (!listed) {
                    tess::log("CameraSettingView: the server holds the delete whose answer was lost");
                    netlink::Reply made; // the page goes on as the delete's acceptance would have it
                    made.cmd = removed.cmd;
                    made.type = FRAME_CMD_RES;
                    made.status = 1;
                    onRemoved(made);
                    return;
                }
            }
            // Not made (or not known): the page stays as it was, or sends
            // the delete pressed meanwhile.
            tellChangeNotMade();
        },
        removingStyle(removed));
}
