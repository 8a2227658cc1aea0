// What the scene and trigger screens share: their requests to the server
// and the reading of an answer (the screens ask through their base, which
// gives the busy overlay and the "Cannot connect" box), the boxes, the
// title bar with its back button, the editing-list row of both lists, the
// pick lists the editors put on the running scene, and the layout figures.
//
// Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/Reply.h"
#include "app/net/Session.h"
#include "app/zwave/model/ZWaveData.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class PopListView;
class TopBar;
namespace tess {
class Ref;
class Node;
namespace ui {
class Button;
class Layout;
class ListView;
class Slider;
class Text;
class Widget;
} // namespace ui
} // namespace tess

namespace scenes {

constexpr float kRowHeight = 100;
constexpr float kOperationRowHeight = 150;
// The editors' pick lists on the running scene.
constexpr int kPickListZOrder = 10;
constexpr const char* kScenePickList = "SceneList";
constexpr const char* kTriggerPickList = "TriggerList";

// The answers that can bring the Z-Wave model a device list (the sign-in
// replies and the device list's), which the lists wait for before they
// remove what can no longer run. The model hears them first: it joined the
// bus at start-up, before any screen.
constexpr uint8_t kDeviceListCommands[] = {FRAME_CMD_SOCIAL_LOGIN, FRAME_CMD_USER_LOGIN, FRAME_CMD_USER_RELOGIN,
                                           FRAME_CMD_ZWAVE_DEVICES};

[[nodiscard]] std::string text(int key);

// One request of the screens to the server: type 0, AES with the account
// key, to the server, queued for the session while the link is up.
[[nodiscard]] netlink::Request request(uint8_t cmd, const std::string& payload);
// The log line of an ask: "<screen>: sends <cmd> <payload>", or that the
// link refused it.
void logAsk(const char* screen, uint8_t cmd, const std::string& payload, bool sent);

// The log line of a change (a delete) asked with a recheck: while the page
// waits to be told whether its last change was made (`waited`, taken just
// before the ask) the change does not go at the press but after the read
// of what the server holds, or not at all; it says so, and "sends" is
// written when it goes (logPressedSent). Otherwise as logAsk.
void logChange(const char* screen, uint8_t cmd, const std::string& payload, bool asked, bool waited);
// The read-back's sendPressed of a page that deletes: true, with the
// "sends" line of the delete pressed meanwhile, when that delete goes now.
bool logPressedSent(bool goes, const char* screen, uint8_t cmd, const std::string& payload);
// Whether an answer of an overloaded command (98 and 106 carry both lists
// and one record) is the asker's kind: one that carries `member`, or a
// refusal.
[[nodiscard]] bool carries(const netlink::Reply& reply, const char* member);
// Whether a list the server gave ("sceneList", "triggerList") holds the
// record of that id.
[[nodiscard]] bool listHoldsId(const MYJson::Value& list, uint32_t id);
// The list read after a delete whose answer was lost (its `member`): shown
// by `show` as the server holds it. When the record of that id is still
// there, `sendPressed` (the page's sendPressedChange) lets a delete pressed
// again meanwhile go; with none, the "Oops! Please Try Again." box. False,
// with nothing shown, when the answer says nothing (a refusal, or no list):
// the page reads back again. Logs "<screen>: <kind> <id> was deleted" or
// "... is still there".
[[nodiscard]] bool settleLostDelete(const char* screen, const char* kind, const netlink::Reply& reply, const char* member,
                      uint32_t id, const std::function<void(const netlink::Reply&)>& show,
                      const std::function<bool()>& sendPressed);
// An answer to a save, a run or a delete: a refusal shows the "failed"
// box. True when it was accepted.
[[nodiscard]] bool accepted(const netlink::Reply& reply);

// The message box, no title; the callback (may be empty) when it closes.
void showBox(int key, const std::function<void(tess::Ref*)>& closed = nullptr);

// The title bar with the title and the back button ("pub_back.png"), at
// the top of the page; null when it cannot be made.
TopBar* addTitleBar(tess::ui::Layout* page, int titleKey, const std::function<void(tess::Ref*)>& onBack);
// A title-bar button of one normal image.
tess::ui::Widget* imageButton(const std::string& image, const std::function<void(tess::Ref*)>& onClick);
// The "Done" button of the editors.
tess::ui::Widget* doneButton(const std::function<void(tess::Ref*)>& onClick);

// The page's vertical list, as wide as the page and as high as the room
// under its title bar, at the page's origin; null when it cannot be made.
tess::ui::ListView* addFormList(tess::ui::Layout* page, const TopBar* bar);

// What each screen is made of: the page at its size, the title bar with
// the title and the back button, and the form list under it (null where
// they cannot be made).
struct Page {
    TopBar* bar = nullptr;
    tess::ui::ListView* list = nullptr;
};
Page addPage(tess::ui::Layout* page, tess::Size size, int titleKey, const std::function<void(tess::Ref*)>& onBack);
// An editor's page: titled for adding, or for editing when `editing`, with
// "Done" on the right of its title bar.
Page addEditorPage(tess::ui::Layout* page, tess::Size size, int addTitleKey, int editTitleKey, bool editing,
                   const std::function<void(tess::Ref*)>& onBack, const std::function<void(tess::Ref*)>& onDone);
// A list's title-bar buttons put in place of the ones it has: the back
// button and a button of one image on the right.
void setBarButtons(TopBar* bar, const std::function<void(tess::Ref*)>& onBack, const std::string& rightImage,
                   const std::function<void(tess::Ref*)>& onRight);

// An editor's name row, named "name": a tap opens the input page; the
// typed name goes to `set` and is logged as "<screen>: name set to <name>".
void addNameRow(tess::ui::ListView* list, int titleKey, const std::string& name, const char* screen,
                const std::function<void(const std::string&)>& set);
// The row closed with its bottom line and added to the list.
void finishRow(tess::ui::ListView* list, tess::ui::Layout* row);
// The tap area of an operation or condition row (width by 100, centred in
// its lower part): the arrow, the value name and the current value text
// named "value"; added to the row.
tess::ui::Button* addTapArea(tess::ui::Layout* row, float width, const std::string& label, const std::string& value);
// Shows value as the text named "value" of a tap area or a slider row; in a
// tap area it is fitted with the value name so that neither runs over the
// other.
void setTapValue(tess::Node* tap, const std::string& value);
// A row's name from outside (left-aligned) cut with "..." to end half a
// margin before `before` (the x of a button's left edge, say).
void fitNameBefore(tess::ui::Text* name, float before);
// A slider row's value name, beside the reading `shown` (right-aligned):
// cut with "..." to the room the widest reading leaves, that shown now or
// at either end of the slider, so that no drag runs it under the name.
void fitSliderName(tess::ui::Text* name, const tess::ui::Text* shown, float min, float max, bool isInt);
// The level slider of the slider rows, at (x, y), touch enabled, set to the
// slider's own position.
tess::ui::Slider* levelSlider(int position, tess::Vec2 at);

// One row of an editing list: the name, the settings and delete buttons
// (their clicks get the button; the row is its parent) and the separator.
tess::ui::Layout* editRow(float width, const std::string& name, const std::function<void(tess::Ref*)>& onEdit,
                          const std::function<void(tess::Ref*)>& onDelete);
// The tag of the sender's parent (the row); false without one.
bool rowTagOf(tess::Ref* sender, uint32_t* tag);
// A click callback of a row's button that hands on its row's tag.
std::function<void(tess::Ref*)> withRowTag(const std::function<void(uint32_t)>& then);

// One row of a pick list: the text shown, and the name and tag the pick
// is read back from.
struct PickRow {
    std::string text;
    std::string name;
    int tag = 0;
};
// A pick list of the rows put on the running scene under that name, its
// rows built as they come into view (PopListView::setRows), so a list of
// thousands opens as one of three; the callback gets the picked row (its
// text, name and tag) when the list closes with a pick (nothing when it
// closes without one). Logs "scenes: pick list <name>: a|b|c", with the
// first 20 rows of a longer list and "and <n> rows more".
void openPickList(const char* name, const std::vector<PickRow>& rows,
                  const std::function<void(tess::ui::Widget* picked)>& picked);
// Every pick list of that name taken off the running scene (its close
// callback does not run).
void removePickLists(const char* name);
// A device an open pick list offers: its id and, for a list whose rows
// show the devices themselves, the name its row shows (none for a list of
// one device's values).
struct OfferedDevice {
    uint32_t id = 0;
    std::optional<std::string> shownName;
};
// After the model's device list changed: when a device among `offered`
// (those the open pick list of that name offers, or whose values it
// offers) has left the account, or is no longer called what its row
// shows (a sign-in renamed it), the list goes and `offered` is emptied,
// so no pick leads to a device that is no longer there or no longer as
// shown. True when it went.
bool closePickListOfChangedDevice(const char* screen, const char* name, std::vector<OfferedDevice>& offered);

// What an editor last saw of the devices and models its rows are drawn
// from. A sign-in without the device list empties the model's devices,
// and every sign-in empties its model catalogue until that is read again;
// what the editor keeps of a device meanwhile (a scene's operation, a
// trigger's condition) is still saved, so it stays drawn from what was
// seen, under the device's last known name, until a whole list says the
// device is gone.
class SeenRecords {
public:
    // The device's record in the model (seen now); while the model does not
    // know the account's device list, the record last seen; else, or when
    // never seen, the empty record (id 0).
    [[nodiscard]] ZWaveData::t_ZWaveDevice device(const ZWaveData& model, uint32_t deviceId);
    // The model's record in the catalogue (seen now), else the one last
    // seen, else the empty record.
    [[nodiscard]] ZWaveData::t_ZWaveModel modelRecord(const ZWaveData& model, uint32_t modelId);
    // What a row for the device is headed with when its record cannot be
    // had: its last name seen, or "#<id>" for a device never seen.
    [[nodiscard]] std::string heading(uint32_t deviceId) const;

private:
    std::unordered_map<uint32_t, ZWaveData::t_ZWaveDevice> m_devices;
    std::unordered_map<uint32_t, ZWaveData::t_ZWaveModel> m_models;
};

// The device name heading an operation or condition row (its text named
// "heading"), drawn as `shown`, put to `name` and cut again before the
// row's button of that name, as a rename of the device asks; the rest of
// the row (what is being edited in it) stays. True when it changed.
bool followHeading(tess::ui::Layout* row, const std::string& shown, const std::string& name, const char* button);

} // namespace scenes
