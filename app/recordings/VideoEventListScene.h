// VideoEventListScene: the events of one camera, one day at a time, opened
// by the camera view's events button. As the account's list
// (EventListScene.h), except: the query carries "cameraId" and goes out
// through the server-selection manager (which queues every frame); the
// kinds are told by the start of the name; each row with a recording shows
// the storage time it has left, and one whose time has run out is named
// "0" (a tap offers more storage time); rows are built once per reply; and
// back returns to the camera's live view.
//
// Main thread only.
#pragma once

#include "app/recordings/EventListScene.h"

class VideoEventListScene : public EventListScene {
public:
    [[nodiscard]] static VideoEventListScene* createLayout(tess::Size size, unsigned int cameraId, int cameraType);

    virtual bool init(tess::Size size, unsigned int cameraId, int cameraType);
    void backCallback(tess::Ref* sender) override;
    void onServerFrameEvent(EventCustonServerFrame* frame) override;
    void getEventsByDay(std::string date, int eventId) override;
    [[nodiscard]] tess::ui::Layout* createItem(std::string title, long long timeStamp, long long expiredTime,
                                               std::string icon, bool hasRecording, int objectId);

    unsigned int getCameraId() const { return m_cameraId; }

protected:
    VideoEventListScene() = default;
    tess::Node* createRow(size_t index) override;

    unsigned int m_cameraId = 0;
    int m_cameraType = 0; // stored, not read
};
