// The frame the three day list screens share (EventListScene,
// VideoEventListScene, RecordingListView): a title bar with its back
// button, a day bar with the shown day and two arrows, the list below; day
// navigation up to today, paging when the list reaches its bottom, the
// query step with its busy overlay and loading flag, rows built in batches
// (20 at once, then 10 a frame), and the tap on a row, which opens the
// camera view one second before the row's moment or, for a row named "0"
// (an expired recording), offers more storage time.
//
// A screen supplies its query, its records and its rows through the hooks
// below; it subscribes to the frames of its query's command, which reach
// onServerFrameEvent while it is on the stage (every such frame: the screen
// tells its own replies from the others by what they carry). A day change empties the records, resets the paging and stops a
// pending row batch, so nothing of the previous day is shown under the new
// one.
//
// Main thread only.
#pragma once

#include "app/common/SGTime.h"
#include "app/net/Reply.h"
#include "app/net/Session.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/RowsOnView.h"
#include "engine/ui/UIScrollView.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tess::ui {
class Button;
class ListView;
class Text;
} // namespace tess::ui

class DayListFrame : public BaseLayout {
public:
    static constexpr int kFirstBatch = 20;
    static constexpr int kFrameBatch = 10;
    static constexpr int kOverlaySeconds = 20;
    static constexpr float kLoadingSeconds = 22.0f;
    static constexpr float kDayBarHeight = 50;

    ~DayListFrame() override;
    void onEnter() override;
    void onExit() override;
    void updateState() override {}
    // A frame of the screen's query command.
    virtual void onServerFrameEvent(const netlink::Reply& reply) = 0;

    // The day arrows and the list's scroll events.
    void lastDayEvents(tess::Ref* sender);
    void nextDayEvents(tess::Ref* sender);
    void selectedItemEventScrollView(tess::Ref* sender, tess::ui::ScrollView::EventType type);
    // Per-frame batch of rows; one-shot end of the loading flag.
    void updateItem(float dt);
    void removeLoading(float dt);
    // Removes every row.
    void updateLayout();
    // A row with a recording was tapped: its tag is the camera id, its name
    // the moment (or "0").
    void videoplayCallback(tess::Ref* row);

    // ----- Read by tests -----
    tess::ui::ListView* getListView() const { return m_pListView; }
    tess::ui::Text* getDayText() const { return m_pDayText; }
    tess::ui::Button* getLastDayButton() const { return m_pLastDayButton; }
    tess::ui::Button* getNextDayButton() const { return m_pNextDayButton; }
    bool getIsLoading() const { return m_isLoading; }
    int getItemIndex() const { return m_itemIndex; }
    SGTime* getCurDay() const { return m_pCurDay.get(); }

protected:
    DayListFrame() = default;
    // Builds the page of the given size under the title tag.
    [[nodiscard]] bool initFrame(tess::Size size, int titleTag);

    // ----- The screen's part -----
    // Asks for the shown day from its start.
    virtual void queryShownDay() = 0;
    // Asks for the page after what is shown.
    virtual void queryNextPage() = 0;
    virtual size_t recordCount() const = 0;
    // The row of record `index`, or null for none.
    virtual tess::Node* createRow(size_t index) = 0;
    virtual void clearRecords() = 0;
    // Whether record `index` gets a row (a recording too short has none).
    virtual bool hasRow(size_t /*index*/) const { return true; }
    // The height of the screen's rows.
    virtual float rowHeight() const = 0;
    // The camera view's start (ms) for a row's name.
    virtual long long playStartMs(long long rowName) const { return rowName * 1000 - 1000; }

    // The query step: sends the request (its answer is left to the
    // subscription); refused, the screen base's "Cannot connect" box, else
    // the one busy overlay, the loading flag and its 22 s end.
    // True when it went. A query that cannot go, or goes with the
    // connection, is made again at the next accepted sign-in while the
    // screen is shown and its day is still the one shown.
    bool query(const netlink::Request& request);
    // A reply was accepted: hides the overlay; true while the loading flag
    // was set (it is cleared), when the reply's records may be taken.
    bool acceptReply();
    // Builds the rows not built yet: all when 20 or fewer, else 20 and then
    // 10 a frame.
    void buildPendingRows();
    void buildRows(size_t count);
    // Back on a camera's screen: its live view while the account has it,
    // else the home page.
    void backToCamera(unsigned int cameraId);
    // The shown day's "2026-12-14" text.
    std::string shownDayText() const;

    tess::ui::ListView* m_pListView = nullptr;   // child, not owned
    tess::ui::Layout* m_pDayLayout = nullptr;    // child
    tess::ui::Button* m_pLastDayButton = nullptr; // child of the day bar
    tess::ui::Button* m_pNextDayButton = nullptr; // child of the day bar
    tess::ui::Text* m_pDayText = nullptr;        // child of the day bar
    std::unique_ptr<SGTime> m_pCurDay;
    int m_itemIndex = 0;
    bool m_isLoading = false;

private:
    void setDayText();
    // The one busy overlay, the loading flag and its 22 s end.
    void startLoading();
    // After a day step: a fresh list for the new day.
    void startNewDay();
    // An empty list for the rows to come.
    void startRows();
    bool m_isBatching = false;
    // The rows of the records given to the list so far, built while on
    // view (a day's records are as many as the server sends); each row's
    // record.
    widgets::RowsOnView m_rows;
    std::vector<size_t> m_rowRecords;
};
