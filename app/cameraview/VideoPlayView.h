// VideoPlayView: the page on which one camera of the account is watched,
// live, as a recording (history) or as a timelapse.
//
// It is built for a camera record by createLayout (a sideways page turned
// by 90 degrees, so the window's long side is its width), enters the scene
// (registers with the server link and the server-frame bus, starts the
// stream), and lets the user zoom, drag, pan and tilt, talk back, record to
// a file, switch the camera on or off and move through its recordings. The
// transports hand the camera's stream to the page, which passes it on in
// one line to its live feed (app/video/LiveFeed.h: intake, packet queue,
// stream header); the players read that feed; the server link hands the
// page server frames; the recording timeline drives history play every
// frame.
//
// The class is written in three regions, each in files of its own: the
// page, its controls, touch, pan-tilt and orientation (this area's
// VideoPlayView*.cpp and TouchLayout); the live transport and stream intake;
// the recordings timeline and history play.
//
// Threads: everything runs on the main thread except the intake forwards
// (the thread of the road that delivers: the direct link's, the relay video
// connection's, the peer-to-peer receive thread), the players' reading
// threads (in the feed), the local-address probe thread and the talk audio
// thread (the record callback). The feed has its own locks; m_isTalking,
// m_isRealTime and m_isVideoStarted are atomic; every other member belongs
// to the main thread.
//
// Ownership: createLayout returns the page autoreleased (null when init
// fails). The view owns m_sgTime, m_tcpClient, m_checkUrlThread,
// m_audioController and its live feed, which outlives the players that read
// it (they are stopped when the page leaves); it holds its own reference on
// each widget it keeps (the RefPtr members below) whether or not the widget
// is on the page; the players and the timeline are children and go with
// the node tree. The shared recorded-video playlist is only stopped, never
// deleted.
#pragma once

#include "app/cameraview/ArchiveReplies.h"
#include "app/cameraview/CameraViewRules.h"
#include "app/cameraview/RecordingLookups.h"
#include "app/cameraview/RecordingWindowList.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/NetHooks.h"
#include "app/net/NetRecords.h"
#include "app/recordings/NetCameraEventsV3.h"
#include "app/recordings/TimelineOwner.h"
#include "app/recordings/VideoRecordData.h"
#include "app/video/LiveFeed.h"
#include "app/video/StreamRecords.h"
#include "app/video/TimelapsePlayer.h"
#include "app/video/VideoPlayer.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/PopListView.h"
#include "engine/base/JoiningThread.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Vec2.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tess {
class Acceleration;
class Event;
class Node;
class Ref;
class Touch;
namespace ui {
class Button;
class ImageView;
class Layout;
class Text;
} // namespace ui
} // namespace tess

class AudioController;
class LinuxTcpClient;
class NetCameraEventsV3;
class NetCameraFileV3;
class RecordingScrollView;
class SelectItem;
class SelectTimeView;
class SGTime;
class SliderLayout;
class TouchLayout;
class VideoSpeedPlay;

// PanTiltDirection (the directions of a swipe, as command 40 carries them)
// is declared with the view's rules (CameraViewRules.h).

// Reports what the user does with a camera (command 14): one record for the
// camera's activity and one for the user's. The send's result is not
// looked at. A start of recorded play also names the moment it starts at
// (Unix ms) as "time" in both records' "info". Main thread.
void sendHisty(unsigned int cameraId, std::string activity, std::optional<int64_t> timeMs = std::nullopt);

// The payload of the activity report, as sendHisty sends it.
std::string histyPayload(unsigned int cameraId, const std::string& activity, int userId,
                         std::optional<int64_t> timeMs = std::nullopt);

// lo when lo > v, else v when hi > v, else hi.
template <typename T>
T clamp_tpl(T v, T lo, T hi) {
    return lo > v ? lo : (hi > v ? v : hi);
}

class VideoPlayView : public BaseLayout,
                      public video::LivePlayViewLink,
                      public video::TimelapseViewLink,
                      public netlink::CameraViewLink,
                      public RecordingTimelineOwner {
public:
    // One packet handed to the player, for progress: its flags (bit 0
    // audio) and its own time in ms, the queue's rebasing undone.
    using VideoPlayData = video::LiveFeed::PlayedPacket;

    // One offline/online event of the camera.
    struct OfflineEventMark {
        uint64_t eventId = 0;
        bool isOffline = false; // the event's name is "offline"
        uint64_t unixTimeStamp = 0;
    };

    // ===================================================================
    // The page: construction, widgets, entry, controls, talk, timeline
    // callbacks, touch, zoom, pan-tilt, orientation, confirm box.
    // ===================================================================

    // The page for a camera: the size is the window's; history plays the
    // camera's recordings from startTime (Unix ms; a value other than 0
    // below 5,000,000,000 is taken as seconds; 0 means now); callMode opens
    // the page as a call (bars hidden, hang-up button). Autoreleased, or
    // null when the page cannot be built.
    [[nodiscard]] static VideoPlayView* createLayout(tess::Size size, strTag_Camera_Info cameraInfo, bool history,
                                                     long long startTime, bool callMode);

    // Builds the page; false when the base layout cannot be initialised.
    [[nodiscard]] virtual bool init(tess::Size size, strTag_Camera_Info cameraInfo, bool history,
                                    long long startTime, bool callMode);
    using BaseLayout::init;

    void onEnter() override;

    // Accelerometer input: readings become orientation codes 1 to 4, applied
    // by the frame update after one second.
    virtual void onAcceleration(tess::Acceleration* acceleration, tess::Event* event);

    // The page's one-finger touch handlers, called by the multi-touch layer
    // only (the page's own widget touch stays off).
    bool onTouchBegan(tess::Touch* touch, tess::Event* event) override;
    void onTouchMoved(tess::Touch* touch, tess::Event* event) override;
    void onTouchEnded(tess::Touch* touch, tess::Event* event) override;
    void onTouchCancelled(tess::Touch* touch, tess::Event* event) override;

    // Stop the recorded-video playlist (the two are the same).
    void clearSpeedArchive();
    void clearRecordArchive();
    // Empties the feed's packet queue and frees the packets' data (any thread).
    void clearVideoPacket() { m_liveFeed.clearVideoPacket(); }
    // Frees the feed's extradata buffers.
    void clearExtradata() { m_liveFeed.clearExtradata(); }

    // Plain accessors.
    bool IsRunning() const { return m_isRunning; }
    void setLocalConnect(bool local) { m_isLocalConnect = local; }
    bool getIsRealTime() override { return m_isRealTime; }
    bool getIsHaveSound() override { return m_isHaveSound; }
    video::LiveFeed* getLiveFeed() override { return &m_liveFeed; }
    uint8_t* getExtradata1() { return m_liveFeed.getExtradata1(); }
    uint8_t* getExtradata2() { return m_liveFeed.getExtradata2(); }
    size_t getExtradata1Size() { return m_liveFeed.getExtradata1Size(); }
    size_t getExtradata2Size() { return m_liveFeed.getExtradata2Size(); }
    t_VideoHeader getVideoHeader() { return m_liveFeed.getVideoHeader(); }
    int getCameraId() override { return static_cast<int>(m_cameraInfo.id); }
    float getLayoutScale() const { return m_layoutScale; }

    // Live mode on or off, only on a change: reports "live_start" or
    // "live_end", greys or un-greys the history controls, ends talk when
    // leaving live, makes the talk button touchable when entering it.
    void setIsRealTime(bool live);
    // Shows the camera switch on or off (no switch: nothing).
    void setOnOffItemSelect(bool on);

    // The controls' handlers (sender: the control, or null from code).
    void saveVideoButtonCallback(tess::Ref* sender);
    void videoOnOffButtonCallback(tess::Ref* sender);
    void settingButtonCallback(tess::Ref* sender);
    void eventButtonCallback(tess::Ref* sender);
    void soundButtonCallback(tess::Ref* sender);
    void actionCallback(tess::Ref* sender);
    void actionChangeCallback(tess::Ref* sender);
    void left1Callback(tess::Ref* sender);
    void left2Callback(tess::Ref* sender);
    void speedPlay(tess::Ref* sender);
    void right2Callback(tess::Ref* sender);
    void right1Callback(tess::Ref* sender);
    // Talk on or off; with talk off it starts talk, so code that only wants
    // to end talk tests m_isTalking first.
    void microphoneButtonCallback(tess::Ref* sender);
    void startTalk();
    void stopTalk();
    // The microphone: started with talk, stopped (before it is destroyed)
    // when talk ends.
    void startTalkAudio();
    void stopTalkAudio();

    // The handlers' common steps: a running recording to file only asks
    // whether to stop it (true: the handler ends); talk ends; the file
    // bookkeeping restarts; the step from live or timelapse into history;
    // the slider to its end and live.
    [[nodiscard]] bool askToStopRecording();
    void endTalk();
    // The full prologue (recording check, end of talk, user activity);
    // false when the handler must stop.
    [[nodiscard]] bool beginControl();
    void zeroFileProgress();
    void leaveForHistory();
    void goLiveFromSlider();

    // The playlist and the screens of the recordings area.
    void clearPlaylistCallback();
    // The server key and the camera key the playlist reads recordings with.
    void handPlaylistKeys();
    void previewRecording(const VideoRecordData& recording, int offset);
    void openEventList();

    // The recording timeline's four moments.
    void setStartTouchMoveCallback(tess::Ref* sender);
    void setStartMoveSpeedCallback(tess::Ref* sender);
    void setTouchEndedCallback(tess::Ref* sender);
    void setMoveSpeedEndedCallback(tess::Ref* sender);
    // The end of a timeline drag or fling: live at the live edge (with
    // "history_end" after a drag), else the recording under the marker, or
    // after a drag the state of that time.
    void playAtTimelineMarker(bool afterDrag);
    // The timeline's marker stands at live; the second under it.
    [[nodiscard]] bool timelineAtLive();
    long timelinePlayTime();
    // The relay restart check, every 10 s while a relay start is pending.
    void checkServicePlay(float dt);
    // Ends of the control bars' slide animations.
    void controlShownCallback(tess::Node* sender);
    void controlHiddenCallback(tess::Node* sender);

    // Touch, zoom and drag of the picture.
    void updateControlStatus(float dt);
    void playerControlCallback(tess::Ref* sender);
    [[nodiscard]] bool checkCanTouchMove();
    [[nodiscard]] bool checkTouchesIn(tess::Touch* first, tess::Touch* second);
    void setTheZoomCenter(tess::Vec2 point);
    void setTheZoomCenter(tess::Touch* first, tess::Touch* second);
    void rangeOfMotionControl();
    void touchesEnded();
    void setLayoutScale(float scale);
    // Cancels the single-tap action a first tap scheduled.
    void cancelPendingTap();
    // Gives the zoom layer scale 1, anchor (0.5, 0.5) and the area's centre.
    void resetZoomLayer();

    // Pan-tilt: a swipe starts at its first move of more than 10 points
    // (node space of the video area) and sends its step when it ends.
    void startSwipe(tess::Vec2 current, tess::Vec2 previous, int distance);
    void endSwipe();
    void sendFramePanTilt();
    void showMoveCamera();
    void removeMoveCamera();

    // The portrait layout (rebuilt on every change to portrait).
    void showOrientationLayout();
    void layOutPortraitTitleBar(float pictureHeight);
    // The camera's name as the title shows it: cut to the title's room.
    [[nodiscard]] std::string shownCameraName() const;
    // The camera renamed in the account's list (a sign-in's list, a list
    // read, the server's "camera edit" notice): the title shows the new
    // name, as the camera's pages do. Each frame.
    void followCameraName();
    float badgeWidth() const; // of the play time's badge under the picture
    void layOutPortraitControlBar();

    // A two-button confirm box on the page itself, placed for its layout;
    // the title is not shown. At most one such box is on the page.
    void showOKCancelBoxVideo(const std::string& message, const std::string& title,
                              const std::function<void(tess::Ref*, PopListView::ButtonType)>& leftCallback,
                              const std::function<void(tess::Ref*, PopListView::ButtonType)>& rightCallback);

    // Sends one talk frame (command 80) to the camera: the marker byte, then
    // the packet. Main thread.
    static constexpr uint8_t kTalkAudioMarker = 1; // an encoded microphone packet follows
    static constexpr uint8_t kTalkEndMarker = 2;   // talk has ended
    void sendTalkFrame(uint8_t marker, const std::string& packet);

    // Steps of init's page building.
    void readCameraOptions();
    void buildVideoArea();
    void buildTouchLayer();
    void buildTimeline();
    void buildTitleBars();
    void buildControlBars();
    void buildCallMode();
    void buildConnectText();
    // Entry: the firmware offer for a switched-on camera of type 1.
    void checkFirmware(const MYJson::Value& parameters);

    // The frame update's orientation step: counts the settle delay of a new
    // orientation code down and applies the code once it has passed.
    void applyOrientation(float dt);

    // The file-level memory of the last relay data sequence number, shared
    // by every page; each page's init resets it. Main thread.
    static uint32_t lastSeqNum;

    // ===================================================================
    // Live transport and stream intake
    // ===================================================================

    void onExit() override;
    // The server frames the page handles, each command (and type) to its
    // handler below, heard from onEnter to onExit (a page off the stage
    // hears nothing); main thread. hearServerFrames starts anew.
    void hearServerFrames();
    void stopHearingServerFrames() { m_serverFrames.clear(); }

    // Road choice and teardown.
    void startRealVideo();
    [[nodiscard]] bool checkUrl();
    void startVideo2();
    void playByP2P();
    void setSourceId(unsigned int sourceId);
    void switchServicePlay() override;
    void stopVideo1();
    void stopVideo2();
    void playFailed() override;
    // The live player's run ended by itself (main thread): a relayed
    // stream that stopped coming is asked for again (StreamFailures);
    // otherwise the road stops and the status text says why.
    void streamFailed(video::StreamEnd reason) override;

    // Intake: one-line forwards to the live feed, judged by the page's mode.
    void pushVideoPacket(const std::string& data, bool isKey) override;
    void pushP2PVideoPacket(const std::string& data, bool isKey) override;
    void resetIV();
    void pushVideoKeyPacket(std::string record);
    void pushVideoPacket(std::string records);
    void pushVideoPacketData(std::string record);
    t_VideoPacket getVideoPacket();
    bool sendP2PFrame2(uint32_t kind, const std::string& data) override;
    // The page's state the feed judges a delivery by (any thread).
    video::FeedGate feedGate() const;

    // Stream header, player start, play-time bookkeeping.
    void pushP2PHeardPacket(const std::string& record) override;
    void setVideoHeader(std::string record);
    void startVideo1();
    void startVideo1Scheduleonce(float dt);
    [[nodiscard]] bool getIsHWDecord();
    void updatePtsTime(double pts) override;
    // Waiting for the live picture under the busy sign, no link to a peer
    // being made and no finger on the timeline or the slider: the page's
    // per-frame work (its update, the transport's check, the player's and
    // the timeline's) only counts and watches, and lets the window sleep
    // between ticks.
    bool waitsIdleForPicture() const override;
    void updateRealTime(float dt);
    void showSpeedVideo() override;
    void resumeArchive();
    void getArchive(long long start, long long end, bool scanForward, bool unused);
    long long getFileStartDateByIndex(int index);

    // The player's recording taps, forwarded to the player.
    void setRecorderInfo(AVCodecContext* videoCodec, int videoStream, AVRational videoTimeBase,
                         AVCodecContext* audioCodec, int audioStream, AVRational audioTimeBase) override;
    void setRecorderInfo2(int videoStream, uint32_t videoCodecTag, int width, int height, AVRational videoTimeBase,
                          const std::string& videoExtradata, int audioStream, uint32_t audioCodecTag, int channels,
                          int sampleRate, AVRational audioTimeBase, const std::string& audioExtradata) override;
    void addPacket(AVPacket* packet) override;
    void addPacket2(int streamIndex, int64_t timestamp, int flags, const std::string& payload) override;
    bool getIsRecording();

    // ===================================================================
    // Recordings timeline and history play
    // ===================================================================

    void update(float dt) override;
    void backCallback(tess::Ref* sender) override;

    // Timeline windows and archive requests.
    void initVideoRecordIntervalList(long long t);
    void moveForwarRecordList(int n);
    void movebackRecordList(int n);
    void getArchiveByRecordList(long long t);
    void getArchive2(long long start, long long end, bool forward, std::string tag);
    void getRecordingStartTime();
    void getOfflineEvents(long long from, long long to, std::string tag);
    void getMotionEvents(long long from, long long to, std::string tag);
    void selectDateCallback(tess::Ref* sender);

    // Archive replies and recording lookups.
    void updateRecordingList(std::string text);
    void updateRecordingOfflineData();
    void checkRecording(VideoRecordData* record) override;
    bool updateMotionData(VideoRecordData data);
    VideoRecordData* getRecording(long t, int* offline) override;
    void upateCurRecordingStatus(long t);
    VideoRecordData* getCurValidRecording(long long t, int* index, int* offline);
    int getRecordingList();
    VideoRecordData* getRecordingByTime(long t);
    int getFileDateByName(std::string path);
    VideoRecordData* getFileDateByIndex(int index);

    // History and timelapse play.
    void playVideoRecord();
    void playVideoRecord2();
    void playVideoSpeed();
    void playVideoSpeed2();
    void startSpeedVideo();
    void stopSpeedVide();
    void playByService();
    void playVideoByNumber(int unused);
    void playVideoByTime(long t) override;
    void updateCurVideoPlay(bool toFirst);
    void updateBreakPointPlay();
    void getVideoDataCallback(NetCameraFileV3* file, std::string record);
    void getVideoDataCallback2(NetCameraFileV3* file, std::string record);
    void getMotionVideoDataCallback(NetCameraFileV3* file, std::string record);

    // Recorded packet intake.
    void videoReadPacket(t_VideoPacket* packet, std::string record);
    void pushVideoPacket(t_VideoPacket packet);

    // Player controls, landscape layout, record to file, talk audio.
    void hidePalyerControl();
    void showPlayerControl();
    void showLandscapeLayout();
    void selectSpeedCallback(tess::Ref* sender);
    void recordingButtonCallback(tess::Ref* sender);
    void startRecordVideo();
    void stopRecordVideo();
    // A player stopped under a running recording: the recording ends, and
    // a page still shown says so (saved, or not), as the record button's
    // own stop does; a live stream that was lost is said to be why, first.
    void endRecordingWithPlayer();
    void sayRecordingStopped(bool pictureLost = false);
    // A recording whose file took no more (a full disk) stops at once, its
    // file kept as a killed program leaves it, and the page says so. Main
    // thread, each frame.
    void endRecordingThatFilledTheDisk();
    void setPlayerHaveSound(bool on);
    void audioRecordCallback(std::string audio);

    // Status texts, busy indicators, slider range.
    void showVideoloading(std::string name);
    void hideVideoloading(std::string name);
    void showMessage(std::string text, std::string title);
    void updateCurTimeText(std::string text);
    void updateConnectText(std::string text);
    void updateVideoProgress();

protected:
    VideoPlayView();
    ~VideoPlayView() override;

public:
    // ===================================================================
    // Members of the page (every region reads them under these names).
    // ===================================================================

    // The stream the players read: intake, packet queue, played list, header
    // and extradata, each under the feed's own locks.
    video::LiveFeed m_liveFeed;
    tess::ui::Layout* m_moveCameraLayout = nullptr;    // pan-tilt arrows while shown
    tess::ui::Layout* m_videoLayer = nullptr;          // zoom layer inside the video area
    tess::ui::Layout* m_videoLayout = nullptr;         // the clipping video area
    tess::ui::Layout* m_landTopBarLayout = nullptr;    // landscape title bar
    tess::ui::Layout* m_landBottomBarLayout = nullptr; // landscape control bar
    tess::ui::Layout* m_topBarLayout = nullptr;        // portrait title bar
    tess::ui::Layout* m_bottomBarLayout = nullptr;     // portrait control bar
    tess::ui::Text* m_connectText = nullptr;           // connection status on the video area
    tess::RefPtr<SliderLayout> m_sliderLayout;     // kept: history progress slider
    tess::RefPtr<SelectTimeView> m_selectTimeView; // kept: timelapse interval picker, made on first use
    tess::RefPtr<tess::ui::Text> m_curTimeText;    // kept: title text, the play time
    tess::RefPtr<tess::ui::Text> m_noSdCardText;   // kept: "No SD card found"
    tess::RefPtr<tess::ui::Button> m_eventButton;  // kept
    tess::RefPtr<tess::ui::Button> m_settingButton; // kept
    tess::RefPtr<tess::ui::Button> m_backButton;   // kept
    tess::RefPtr<tess::ui::Button> m_saveVideoButton; // kept: record to file
    tess::RefPtr<SelectItem> m_videoOnOffItem;     // kept: camera switch (type 1 only)
    tess::RefPtr<SelectItem> m_soundItem;          // kept
    tess::RefPtr<tess::ui::Layout> m_microphoneLayout; // kept: talk button
    tess::ui::ImageView* m_microphoneImage = nullptr;  // icon inside the talk button
    tess::RefPtr<SelectItem> m_speedItem;          // kept: timelapse / normal speed
    VideoRecordData m_curVideoRecordData;              // the recording being played
    TouchLayout* m_touchLayout = nullptr;              // multi-touch layer over the page
    tess::RefPtr<SelectItem> m_left1Item;          // kept: day picker
    tess::RefPtr<SelectItem> m_left2Item;          // kept: back one window
    tess::RefPtr<SelectItem> m_right2Item;         // kept: forward one window
    tess::RefPtr<SelectItem> m_right1Item;         // kept: back to live
    tess::ui::Button* m_hangupButton = nullptr;        // call mode only
    VideoPlayer* m_videoPlayer = nullptr;              // live and history player, child of m_videoLayer
    VideoSpeedPlay* m_videoSpeedPlay = nullptr;        // timelapse player
    RecordingScrollView* m_recordingScrollView = nullptr; // vertical recording timeline
    strTag_Camera_Info m_cameraInfo;                   // the viewed camera
    bool m_isPlayHistory = false;                      // opened on a recording
    bool m_isHistoryStart = false;                     // set by each history start
    int64_t m_playTime = 0;                            // ms: play position on the timeline
    bool m_isCallMode = false;                         // opened as a call
    SGTime* m_sgTime = nullptr;                        // owned: the slider's calendar time
    int32_t m_fileStartTime = 0;
    int32_t m_filePlayedTime = 0;
    int32_t m_filePtsTime = 0;
    int32_t m_fileDuration = 0;
    AudioController* m_audioController = nullptr;      // owned while talking
    std::atomic<bool> m_isTalking{false};              // read by the talk audio thread
    NetCameraEventsV3* m_netCameraEvents = nullptr;    // the shared recorded-video playlist
    int32_t m_speedTimeOffset = 0;                     // ms
    int64_t m_recordingStartTime = 0;                  // ms: oldest recording of the camera
    float m_controlHideTime = 5.0f;                    // s until the bars slide away; < 0 hidden
    float m_liveCheckTime = 0.0f;
    // s left for the stream header after the relay start went out; 0: no wait.
    float m_relayHeaderWait = 0.0f;
    float m_historyWaitTime = 0.0f;
    float m_historyWaitLimit = 5.0f;
    // s left for the player to show what it holds of the list's last file
    // before the view steps forward; 0: no such wait.
    float m_listPlayOutLeft = 0.0f;
    int32_t m_lastQueuedSecond = 0;                    // s of the last history packet queued, in its file's time
    std::atomic<bool> m_isRealTime{false};             // live mode; read by network threads
    bool m_isVideoRequested = false;                   // a stream start is pending
    std::atomic<bool> m_isVideoStarted{false};         // a stream is running
    bool m_isHaveSound = true;
    bool m_isArchiveRequested = true;
    bool m_isTimelineScrubbing = false;                // a drag restarted the playlist at the marker
    bool m_isSpeedPlay = false;                        // timelapse mode
    bool m_isSliderMoving = false;
    float m_sliderHoldTime = 0.0f;
    float m_timelinePollTime = 0.0f;
    float m_intervalRefreshTime = 0.0f;
    int32_t m_speedInterval = 0;
    int32_t m_curRecordIndex = 0;
    VideoRecordIntervalData m_curInterval;             // the two-hour window on show
    // A start at m_playTime waits for the older window's list: the clip
    // running at it may have begun there (updateCurVideoPlay).
    bool m_isStartAwaitingOlderList = false;
    std::list<VideoRecordIntervalData> m_videoRecordIntervalList; // front: newest window
    std::list<CameraOfflineData> m_cameraOfflineList;
    OfflineEventMark m_firstOfflineEvent;              // the newest offline/online event known
    OfflineEventMark m_lastOfflineEvent;               // the oldest offline/online event known
    int64_t m_offlineFromTime = 0;
    int64_t m_offlineToTime = 0;
    bool m_isOfflineRequesting = false;
    int64_t m_offlineRetryTime = 0;                    // s
    std::string m_offlineRequestText;
    bool m_isLocalVideo = false;                       // the stream comes over the local network
    std::string m_serverKey;
    std::string m_cameraKey;                           // the playlist's camera key
    bool m_isControlMoving = false;                    // the bars are sliding
    bool m_isStillImage = false;
    int32_t m_curDirection = 0;                        // 1, 2 landscape, 3, 4 portrait
    float m_directionDelay = 0.0f;
    int32_t m_newDirection = 0;
    bool m_isLandscape = true;
    bool m_isTimelineTouching = false;
    bool m_isTimelineFling = false;
    int32_t m_missingFrameCount = 0;
    tess::JoiningThread m_checkUrlThread;              // the local RTSP probe; joined by the destructor
    std::atomic<bool> m_isRunning{false};              // the probe may run; read by the probe thread
    std::atomic<bool> m_isLocalConnect{false};
    std::atomic<bool> m_isPlayFailed{false};
    cameraview::StreamFailures m_streamFailures;       // the relayed stream's failures in a row
    bool m_isTapOnPicture = false;                     // the pending single tap fell on the picture
    bool m_isTouchMoved = false;                       // a swipe of more than 10 points runs
    int32_t m_eDirection = NONE_Dt;
    bool m_isCanPanTilt = false;
    bool m_isOvertrunCamera = false;
    bool m_isP2PPlay = false;
    bool m_isP2PConnecting = false;
    bool m_isP2PRequested = false;
    float m_p2pWaitTime = 0.0f;
    int32_t m_p2pPeerId = 0;
    int32_t m_cookieId = 0;
    int32_t m_sourceId = 0;
    bool m_isServicePlay = false;                      // a server-relay start is pending
    LinuxTcpClient* m_tcpClient = nullptr;             // owned: direct link to the device
    bool m_isLocalWaiting = false;
    float m_localWaitTime = 0.0f;
    float m_layoutScale = 0.0f;                        // zoom of m_videoLayer
    float m_maxLayoutScale = 3.0f;
    tess::Vec2 m_zoomCenter;                           // video-area space
    int32_t m_edgeAnchorCount = 0;
    float m_touchTime = 1.0f;                          // s since the last counted tap
    bool m_isRecordingVideo = false;                   // recording to file runs
    int64_t m_sdFirstFileTime = 0;
    bool m_isNoSdCard = false;
    std::string m_firmware;
    bool m_isFullDuplexTalk = false;
    bool m_isPanTiltModel = false;

    // ----- Live transport and stream intake ------------------------------

    // The per-frame watch of a peer-to-peer set-up (main thread, scheduled
    // by startRealVideo beside update).
    void updateLiveTransport(float dt);
    // The live picture that stopped coming: once a live picture has shown,
    // kLivePictureWaitSeconds without a new one (an outage, a restarted
    // stream) show the busy indicator "loading" over the frozen picture
    // until a picture comes, the page says why none comes, or another
    // indicator stands; and the play time waits for the picture instead of
    // running on as if live (main thread).
    void watchLivePicture();
    void livePictureShown();
    static constexpr double kLivePictureWaitSeconds = 3.0;
    bool m_hasShownLivePicture = false;
    int64_t m_lastLivePictureMicros = 0; // engine monotonic clock
    bool m_isWaitingForPicture = false;
    bool m_isLiveClockHeld = false;
    // The server frames of the live road and the camera's state, by
    // command (main thread).
    void onDeviceCommandReply(const MYJson::Value& reply);   // 88: the SD card's oldest file
    void onCameraEditReply(const MYJson::Value& reply);      // 34
    void onTalkReply(const MYJson::Value& reply);            // 80
    void onStreamControlReply(const MYJson::Value& reply);   // 83 reply
    void onStreamSignal(const MYJson::Value& push);          // 83 push
    void onRelayRecord(const std::string& payload, uint32_t sequence); // 84
    void onCameraParameters(const MYJson::Value& push);      // 39
    // Recording-list replies (82: the reply read and its text, which the
    // window list files) and event-list replies (66).
    void onArchiveReply(const MYJson::Value& reply, const std::string& payload);
    void onEventReply(const MYJson::Value& reply);
    // The parts of an event-list reply: offline periods of the first load,
    // of older and of newer spans, and the motion marks of one window.
    void takeFirstOfflineEvents(const MYJson::Value& reply);
    void takeOlderOfflineEvents(const MYJson::Value& reply);
    void takeNewerOfflineEvents(const MYJson::Value& reply, bool newestWindowAnew);
    void takeMotionMarks(const MYJson::Value& reply);
    // Copies a stream header record into the feed's header and extradata;
    // false (nothing changed) for a record that does not hold what it states.
    [[nodiscard]] bool takeStreamHeader(const std::string& record) { return m_liveFeed.takeStreamHeader(record); }
    // Makes m_videoPlayer, sized to `size` and centred in m_videoLayer (a
    // child named "VideoPlayer" at z-order -1); nothing without a video layer.
    void makeVideoPlayer(const tess::Size& size);
    // Runs `work` on the main thread at the end of a scheduler update,
    // unless the view is gone by then (any thread).
    void runOnMainThread(std::function<void()> work);

    // The probe thread's side: whether it may still probe (cleared with
    // m_isRunning when the page is left) and its last answer (-1 none yet,
    // 0 no, 1 yes), taken into m_isLocalConnect by the next startRealVideo.
    std::atomic<bool> m_isProbeAllowed{true};
    std::atomic<int> m_probeAnswer{-1};
    // Lives as long as the view: work queued for the main thread holds it
    // weakly and is skipped once the view is destroyed (main thread).
    std::shared_ptr<int> m_mainThreadToken = std::make_shared<int>(0);
    // The subscriptions of hearServerFrames.
    netlink::Subscriptions m_serverFrames;

    // ----- Recordings timeline and history play --------------------------

    // The timeline's members as the window list, the replies and the
    // lookups work on them.
    RecordingTimelineMembers timelineMembers();

    // The file hand-overs the playlist calls at each new recording file.
    void playNextFileCallback(NetCameraEventsV3::CameraEvent event, t_VideoHeader header, std::string videoExtradata,
                              std::string audioExtradata);
    void playNextFile2Callback(NetCameraEventsV3::CameraEvent event, t_VideoHeader header, std::string videoExtradata,
                               std::string audioExtradata);
    // The recording at the slider (Unix s = window copy start + percent):
    // its index goes to m_curRecordIndex and the start offset in it
    // (0..55 s) to *offset; null when none lies within 60 s.
    VideoRecordData* recordingAtSlider(long long* sliderTime, int* offset);
    // Reports a recorded play starting at startAt (Unix ms), shows that
    // time and the busy indicator.
    void announceRecordedPlay(const char* activity, int64_t startAt);
    // Hands the window copy's recordings to the playlist and starts it at
    // m_curRecordIndex (offset s in; timelapse steps by m_speedInterval),
    // its files going to the history or the timelapse hand-over.
    void startPlaylist(bool timelapse, int offset);
    // Takes a stream header and extradata for a new file (the held buffers
    // are replaced when either text is given).
    void takeStreamDescription(const t_VideoHeader& header, const std::string& videoExtradata,
                               const std::string& audioExtradata) {
        m_liveFeed.takeStreamDescription(header, videoExtradata, audioExtradata);
    }
    // Copies window into m_curInterval without its recordings that are
    // about to expire (marked expired in window), led by the older window's
    // recording that runs at playTimeMs when the window's own do not
    // (RecordingLookups::copyPlayWindow), and clears the slider marks.
    void rebuildPlayWindow(VideoRecordIntervalData& window, std::optional<int64_t> playTimeMs);
    // Stops every play and resets the history file counters, for a fresh
    // history start.
    void stopForHistoryStart();
    // Sends the relay command (server command 83) for this camera.
    void sendRelayCommand(int command);
    // Stops the live road and says the camera cannot be reached; nothing
    // more goes to the relay until live play is started anew.
    void giveUpStream();
    // The server link's sign-in, each frame: while it is down the relayed
    // stream's failures are the link's; once it signs in again a page that
    // gave up asks again (update).
    void watchSignIn();
    bool m_wasSignedIn = true;
    // The server's answer to the link's sign-in: accepted, a relay start
    // that waits for the video connection has it sign in at once.
    void onSignInAnswer(const netlink::Reply& reply);
    // Live play asked for anew with a fresh row of failures, the busy signs
    // of a first connect shown (a click on a notice, the link back).
    void tryLiveAgain();
    // Counts the wait for the relay's stream header down (update).
    void updateRelayHeaderWait(float dt);
    // The per-frame steps of update.
    void updateSliderMarks();
    void updatePlayPosition(float dt);
    void pullHistoryPacket();
    // The clips of the played window could not be fetched: said once; the
    // view stays at the played time, its picture without the busy sign,
    // until another play starts (clearRecordArchive) or the link signs in
    // again, when the play goes on from that time (watchSignIn).
    void stopUnfetchableHistory();
    bool m_isHistoryUnfetched = false;
    // The storing hub no longer holds the played file (update's step 12):
    // the view stays over its last picture without the busy sign until
    // another play starts (clearRecordArchive).
    bool m_isHistoryRemoved = false;
    // The list's last file has come whole: step forward once the player has
    // shown what it holds of it (updateListPlayOut), at once when it holds
    // nothing.
    void stepForwardAfterPlayOut();
    void updateListPlayOut(float dt);
    [[nodiscard]] bool playerHasShownAll();
    void pullTimelapsePicture(float dt);

    RecordingWindowList m_recordingWindows{timelineMembers()};
    ArchiveReplies m_archiveReplies{timelineMembers(), m_recordingWindows};
    RecordingLookups m_recordingLookups{timelineMembers()};
    bool m_isShowBgImage = false;     // the player shows its placeholder picture
    float m_speedPacketTime = 0.0f;   // s since the last timelapse picture was taken
    uint32_t m_frameCount = 0;        // frames decoded since the current history file began
    // Whether the last stopped recording to file reached the album.
    bool m_isRecordingSaved = false;
    // A stopped recording's way into the album (main thread): its copies
    // still running, whether one reached the album, and whether their end
    // is to be announced. Each stop makes its own and holds it here alone:
    // a later stop, or leaving the page, ends what an earlier copy says.
    struct RecordingSave {
        int copies = 0;
        bool saved = false;
        bool announce = false;
        bool pictureLost = false; // the announcement says why it stopped
    };
    std::shared_ptr<RecordingSave> m_recordingSave;
    // What a player's album copy calls when it ends: the result, on the
    // main thread, for as long as the view exists.
    Utils::AlbumCopied recordingCopiedReport();
    void recordingCopied(const std::shared_ptr<RecordingSave>& save, bool saved);
    void showRecordingSaved(bool saved, bool pictureLost);
    // The camera's address id as the talk audio thread reads it: copied on
    // the main thread every frame.
    std::atomic<uint32_t> m_talkAddressId{0};
};

// The body of the local-address probe thread; the argument is the view.
void* threadCheckUrl2(void* view);
