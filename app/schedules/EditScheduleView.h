// EditScheduleView: adds a weekly recording schedule to a camera, or
// changes or deletes one. The form: a summary of the generated name (day
// tokens in the current language), the From and To cells (each opens the
// wheel time picker; the end picker runs 1 to 24), the seven weekday
// toggles and Save. The name is never typed: the editor writes
// "HH:MM - HH:MM", a line feed and the chosen days' tokens (ScheduleRules.h).
//
// Save checks that the start is before the end (text 176 otherwise; "2400"
// is a valid end), sets the mask's top bit and sends 96 (new) or 99
// (existing) with the list's camera id; the delete button (existing
// schedules only) asks first (text 203), then sends 100 with the record's
// own camera id. Each send waits behind the busy overlay; a reply of
// status 1 returns to the schedule list, any other shows its message and
// keeps the edits. The answer to a save is the editor's ask's; a 100 is
// taken whatever its type (the editor subscribes to them while on the
// stage).
//
// Frames as the schedule list's: in viewer mode a middle-pane page (going
// back opens a new list for the camera; Back on a new schedule that
// carries a camera id opens that camera's live view); in camera and hub
// mode a scene of its own that returns to its back view (the list), or the
// mode's home page without one. The form is built on the first entry and
// kept, so leaving and entering again shows the edits so far. The editor
// never writes the account store.
//
// While on the stage, the editor of a stored schedule follows that
// schedule as the account store holds it, however it changed (the list a
// sign-in brings, the server's schedule notice, a list read): the times and
// days the person has not changed show the record's, an open time picker
// the person has not turned shows the record's time, and Save sends the
// person's own changes over the record as it is held at the press (the
// name: the record's, with the person's times and days written into it),
// never the schedule the editor opened with.
//
// Main thread only. create gives the editor autoreleased, or null. The back
// view and the form are retained; the other widget pointers are the tree's.
#pragma once

#include "app/account/ScheduleRecords.h"
#include "app/net/Reply.h"
#include "app/schedules/ScheduleRules.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/RecordField.h"
#include "engine/base/RefPtr.h"

#include <array>
#include <cstdint>
#include <list>
#include <string>

namespace tess::ui {
class ListView;
class Text;
} // namespace tess::ui

class SelectItem;
class UIEditCellButton;

class EditScheduleView : public BaseLayout {
public:
    static constexpr const char* kStartCellName = "Start Time";
    static constexpr const char* kEndCellName = "End Time";

    [[nodiscard]] static EditScheduleView* create(tess::Size size, CameraScheduleData& schedule, bool edit,
                                                  unsigned int cameraId);
    ~EditScheduleView() override = default;

    using BaseLayout::init;
    virtual bool init(tess::Size size, CameraScheduleData& schedule, bool edit, unsigned int cameraId);
    void onEnter() override;
    void onExit() override;
    // Each frame on the stage: followSchedule.
    void update(float dt) override;
    void backCallback(tess::Ref* sender) override;
    // The answers to 96 and 99 and every 100 frame.
    void onServerFrameEvent(const netlink::Reply& reply);

    // Null keeps the back view there is.
    void setBackView(tess::Node* node);
    void loadLayout();
    void showLayout(tess::ui::Layout* layout);
    void buttonCallback(tess::Ref* sender);
    void selectTimeCallback(tess::Ref* picker);
    void selItemCallback(tess::Ref* item);
    void saveScheduleCallback(tess::Ref* sender);
    void deleteCallback(tess::Ref* sender);
    void cancelCallback(tess::Ref* sender);

    // ----- Read by tests -----------------------------------------------------
    const CameraScheduleData& getScheduleData() const { return m_scheduleData; }
    const std::string& getScheduleName() const { return m_scheduleName; }
    bool isEdit() const { return m_isEdit; }
    tess::Node* getBackView() const { return m_backView.get(); }
    tess::ui::Text* getNameText() const { return m_nameText; }
    UIEditCellButton* getStartTimeCell() const { return m_startTimeCell; }
    UIEditCellButton* getEndTimeCell() const { return m_endTimeCell; }
    SelectItem* getDayItem(int day) const { return day >= 1 && day <= 7 ? m_dayItems[day - 1] : nullptr; }
    tess::ui::ListView* getListView() const { return m_listView; }

protected:
    EditScheduleView() = default;

private:
    void buildForm();
    void addSeparator();
    UIEditCellButton* addTimeCell(const char* name, int title, const std::string& time);
    void showName();
    void sendAndWait(uint8_t cmd, const std::string& payload, netlink::ReplyHandler onReply);
    // The wait of a request (96, 99, 100) or of its read-back: once signed
    // in again after its answer was lost, the schedules the server holds
    // (102) tell whether it was made, against those the account held when it
    // was sent (`before`); made, the editor leaves as on its answer, else
    // the box says it failed and the edits stay.
    [[nodiscard]] AskStyle readBackStyle(uint8_t cmd, const std::list<CameraScheduleData>& before);
    void readBack(uint8_t cmd, const std::list<CameraScheduleData>& before);
    void sendDelete();
    void returnToList();
    // The form takes the stored schedule's change into the fields the
    // person has left (see the file comment); nothing for a new schedule
    // or one the store no longer holds.
    void followSchedule();
    void showFields();

    tess::RefPtr<tess::Node> m_backView;
    tess::ui::ListView* m_listView = nullptr;         // child
    tess::RefPtr<tess::ui::Layout> m_contentLayout;   // the form, built once
    CameraScheduleData m_scheduleData;
    bool m_isEdit = false;
    tess::ui::Layout* m_itemScheduleLayout = nullptr; // rows of the form
    tess::ui::Text* m_nameText = nullptr;
    UIEditCellButton* m_startTimeCell = nullptr;
    UIEditCellButton* m_endTimeCell = nullptr;
    std::array<SelectItem*, schedules::kDayCount> m_dayItems{};
    unsigned int m_cameraId = 0;
    std::string m_scheduleName;
    // The stored schedule as the form last followed it (times as the form
    // keeps them), and the fields filled from it.
    CameraScheduleData m_record;
    widgets::RecordField<std::string> m_fromField;
    widgets::RecordField<std::string> m_toField;
    std::array<widgets::RecordField<bool>, schedules::kDayCount> m_dayFields{};
};
