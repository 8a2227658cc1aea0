// SchedulesList: the weekly recording schedules of one camera, as the
// account store holds them, one ScheduleEditItem per schedule (its day
// tokens in the current language), or the line "24 hours a day, 7 days a
// week" when the camera has none. The add button opens the editor on a
// new schedule (midnight to 24:00, Monday to Friday), a tap on a row opens
// it on that schedule. The rows are the list's items, built while on view
// (RowsOnView): an account of thousands of schedules costs a few screens of
// rows, and the page leaves at once.
//
// Two frames, by the account mode:
//   viewer mode: a page of the middle pane filed under "SchedulesList"; it
//     shows the store, which the server link keeps current, and is rebuilt
//     by UpdateState("SchedulesList") when the server announces a change;
//   camera and hub mode: the only page of a scene of its own; on every
//     entry it also asks for the account's schedules (102) under the busy
//     overlay (0.1 s later) and rebuilds from the reply. Back shows the back
//     view its opener gave it, or the mode's home page without one.
// In both it asks for the storage plans (131) on entry and hands a good
// answer to the store. It hears every 102 frame (of either type: the
// server's own sends of the schedules too) while on the stage, through
// its subscription. Back in viewer mode opens the camera's settings page
// (a camera of type 1) or its information editor (any other type); for a
// camera the account no longer has, the home page.
//
// Main thread only. create gives the list autoreleased, or null. The
// back view is retained; the widget pointers are the tree's.
#pragma once

#include "app/account/ScheduleRecords.h"
#include "app/net/Reply.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/RowsOnView.h"
#include "engine/base/RefPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tess::ui {
class ListView;
}

class SchedulesList : public BaseLayout {
public:
    static constexpr float kBusyDelay = 0.1f; // seconds after entry
    static constexpr const char* kBusyKey = "showLoading";
    static constexpr const char* kRefusedKey = "cannotConnect";

    [[nodiscard]] static SchedulesList* create(tess::Size size, unsigned int cameraId);
    ~SchedulesList() override = default;

    using BaseLayout::init;
    virtual bool init(tess::Size size, unsigned int cameraId);
    void onEnter() override;
    void updateState() override;
    void backCallback(tess::Ref* sender) override;
    // The 102 frames and the answer to 131.
    void onServerFrameEvent(const netlink::Reply& reply);

    // Null keeps the back view there is.
    void setBackView(tess::Node* node);
    void loadLayer();
    void addScheduleCallback(tess::Ref* sender);
    void activeCallback(tess::Ref* row);

    // ----- Read by tests -----------------------------------------------------
    unsigned int getCameraId() const { return m_cameraId; }
    tess::Node* getBackView() const { return m_backView.get(); }
    tess::ui::ListView* getListView() const { return m_listView; }

protected:
    SchedulesList() = default;

private:
    // Camera and hub mode: asks for the account's schedules (102), the
    // overlay a moment later; false when the link is down. Gone with the
    // connection, the overlay goes with a "Cannot connect" box and the list
    // is asked again the same way at the next accepted sign-in.
    bool askForSchedules();
    void showLoading(float dt);
    void openEditor(const CameraScheduleData& schedule, bool edit);
    // The row of m_shown[index].
    tess::ui::Widget* makeRow(size_t index);

    unsigned int m_cameraId = 0;
    tess::RefPtr<tess::Node> m_backView;
    tess::ui::ListView* m_listView = nullptr; // a child, rebuilt by loadLayer
    std::vector<CameraScheduleData> m_shown;  // this camera's, as loadLayer found them
    widgets::RowsOnView m_rows;               // m_shown's rows, built on view
};
