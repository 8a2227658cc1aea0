// EventManage: where camera mode's detectors land their verdicts. It keeps
// the current motion (a person counts as motion) and sound status for the
// screens that show them (the camera-mode page's signal lamp, the hub
// page's camera rows), and on every rise of a status it marks this
// computer's camera as alarming on the running hub service, tells that
// service which kind of event it was, and reports the event to the server
// (FRAME_CMD_EVENT_PRODUCE, {"type":N}: 1 motion, 2 sound, 5 person).
//
// Each update reads this computer's own camera record
// (AccountData::getCameraData): while the record is not live a verdict
// changes nothing; with the kind's detection switched off in the record
// the status falls and nothing is reported. A fall is stored and reported
// to no one.
//
// Threads: the updates come from camera mode's detector threads (motion
// and faces from the video detection, sound from the microphone's
// callback), the reads from the main thread. Each status has its own
// mutex, under which it is compared and stored in one step, so two
// threads that report one rise together report it once. No mutex is held
// while the hub service or the server link is called. getInstance is safe
// to reach first from any thread; the instance lives until the process
// ends.
#pragma once

#include <atomic>
#include <mutex>

class EventManage {
public:
    // The event types of the server's detection report.
    static constexpr int kMotionEvent = 1;
    static constexpr int kSoundEvent = 2;
    static constexpr int kPeopleEvent = 5;

    static EventManage* getInstance();

    void updateMotionStatus(bool detected);
    void updatePeopleStatus(bool detected);
    void updateSoundStatus(bool detected);
    bool getMotionStatus();
    bool getSoundStatus();

    // The manager's own switches; both stay on (nothing turns them off).
    void setMotionDetect(bool on) { m_motionDetect.store(on); }
    void setSoundDetect(bool on) { m_soundDetect.store(on); }

    // Both statuses back to off (tests; the switches stay as they are).
    void resetForTest();

private:
    EventManage() = default;

    enum class Kind { Motion, People, Sound };
    void update(Kind kind, bool detected);
    static void reportRise(Kind kind, unsigned int cameraId);

    std::mutex m_motionMutex; // guards m_motionStatus
    bool m_motionStatus = false;
    std::mutex m_soundMutex; // guards m_soundStatus
    bool m_soundStatus = false;
    std::atomic<bool> m_motionDetect{true};
    std::atomic<bool> m_soundDetect{true};
};
