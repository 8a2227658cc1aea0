// The camera view's live roads: the choice between the camera's own RTSP
// address, the direct link to a device of the service, a peer-to-peer link
// and the server relay each time live play (re)starts; the local-address
// probe; the falls back; the stops and the teardown when the page is left.
#include "app/cameraview/VideoPlayView.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/lan/LanStream.h"
#include "app/lan/LinuxTcpClient.h"
#include "app/net/ProcessLink.h"
#include "app/net/Session.h"
#include "app/p2p/P2PClient.h"
#include "app/recordings/NetCameraEventsV3.h"
#include "app/recordings/RecordingScrollView.h"
#include "app/video/StreamAddress.h"
#include "app/video/TvPlayEntry.h"
#include "app/widgets/SliderLayout.h"
#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The view's stream, decoders and pages leave their freed memory in the
// allocator's free lists, scattered below what the home page still holds,
// so the allocator cannot give it back by itself: once the view is gone,
// hand the free pages back to the system (a few milliseconds, once per
// closed view).
void returnFreedHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The RTSP port a device of the service (type 1) answers on, whatever its
// record says.
constexpr int kDeviceRtspPort = 22345;
constexpr float kLocalHeaderWait = 5.0f; // s for the direct link's first stream header
constexpr float kP2PConnectWait = 5.0f;  // s for a peer-to-peer link, then for its stream
constexpr float kReleaseDelay = 3.0f;    // s the view outlives its page
constexpr unsigned kLiveSource = 1;
constexpr const char* kLiveTransportKey = "LiveTransport";
// A stream that came but cannot be played: the camera answered, so not 388.

// Stream control commands of command 83.

// The probe address: "rtsp://", the user name and password (percent-encoded,
// only when both are set), the address, the port, then the path.
std::string probeAddress(const strTag_Camera_Info& camera, int port, const std::string& path) {
    std::string url = "rtsp://";
    if (!camera.username.empty() && !camera.password.empty()) {
        url += percentEncodeUserInfo(camera.username) + ":" + percentEncodeUserInfo(camera.password) + "@";
    }
    url += camera.ipAddress + ":" + QelUtils::itoa(port, 0) + path;
    return url;
}

// A request id as the C library's rand gives one (0 to 2^31 - 1), from
// OpenSSL's generator; 0 when it fails.
int32_t newCookieId() {
    const std::string bytes = QelUtils::getRandKey(4);
    if (bytes.size() != 4) {
        return 0;
    }
    return static_cast<int32_t>(tess::bytes::loadU32BE(bytes.data()) & 0x7fffffffu);
}

p2p::P2PClient* peerClient() { return p2p::P2PClient::fromLink(netlink::p2pClient()); }

} // namespace

void* threadCheckUrl2(void* view) {
    auto* page = static_cast<VideoPlayView*>(view);
    if (page == nullptr) {
        return nullptr;
    }
    // Two probes; the second answer replaces the first. The main thread
    // takes the answer at its next start of live play.
    for (int attempt = 0; attempt < 2 && page->m_isProbeAllowed; ++attempt) {
        page->m_probeAnswer = page->checkUrl() ? 1 : 0;
    }
    return nullptr;
}

bool VideoPlayView::checkUrl() {
    tess::log("VideoPlayView::checkUrl");
    if (m_cameraInfo.type == 0) {
        return true;
    }
    if (m_cameraInfo.type == 1) {
        return QelUtils::checkVideoUrl(probeAddress(m_cameraInfo, kDeviceRtspPort, "/"));
    }
    const std::string videoAddress = QelUtils::getJsonFromWire(m_cameraInfo.parameters)["videoAddress"].asString();
    const std::string path = (!videoAddress.empty() && videoAddress[0] == '/') ? videoAddress : "/" + videoAddress;
    return QelUtils::checkVideoUrl(probeAddress(m_cameraInfo, m_cameraInfo.rtspPort, path));
}

void VideoPlayView::startRealVideo() {
    m_streamFailures.started();
    m_relayHeaderWait = 0.0f;
    const int probed = m_probeAnswer.exchange(-1);
    if (probed >= 0) {
        setLocalConnect(probed == 1);
    }
    schedule([this](float dt) { updateLiveTransport(dt); }, kLiveTransportKey);
    if (tess::Scheduler* scheduler = getScheduler()) {
        scheduler->setTimersIdleWhen(this, [this] { return waitsIdleForPicture(); });
    }

    updateConnectText("");
    // Live play asked for again (a stream that stopped, a link that came
    // back): the play time stays at the last picture until the new one.
    if (getIsRealTime() && m_hasShownLivePicture) {
        m_isLiveClockHeld = true;
    } else {
        m_isLiveClockHeld = false;
        updateRealTime(0);
    }
    m_isPlayHistory = false;
    m_isSpeedPlay = false;
    if (m_sliderLayout != nullptr) {
        m_sliderLayout->setPercent(m_sliderLayout->getMaxPercent());
    }
    hideVideoloading("loading");
    clearRecordArchive();
    clearSpeedArchive();
    stopVideo1();
    stopVideo2();
    stopSpeedVide();
    setIsRealTime(true);

    const bool p2pPossible = m_isP2PPlay && m_cameraInfo.type == 1 && peerClient() != nullptr;
    if (m_cameraInfo.type == 0 || REMOTE_CONNECT == 2 || (REMOTE_CONNECT == 0 && m_isLocalConnect)) {
        m_isVideoRequested = true;
        startVideo2();
    } else if (p2pPossible) {
        setSourceId(kLiveSource);
        playByP2P();
    } else {
        if (REMOTE_CONNECT == 0) {
            tess::log(netlink::p2pClient() != nullptr ? "getP2PClient" : "getP2PClient No");
        }
        playByService();
    }
}

void VideoPlayView::startVideo2() {
    tess::log("VideoPlayView::startVideo2");
    updateConnectText("");
    hideVideoloading("delayplaystart");
    if (m_cameraInfo.type == 1) {
        showVideoloading("delayplaystart");
        delete m_tcpClient;
        m_tcpClient = nullptr;
        netlink::linkSession().setCameraView(this);
        m_tcpClient = new LinuxTcpClient();
        (void)m_tcpClient->init(m_cameraInfo.ipAddress, lanstream::kVideoPort);
        m_isLocalWaiting = true;
        m_localWaitTime = kLocalHeaderWait;
        return;
    }
    m_isPlayFailed = false;
    if (m_videoPlayer == nullptr && m_videoLayout != nullptr) {
        makeVideoPlayer(m_videoLayout->getContentSize());
    }
    if (m_videoPlayer == nullptr) {
        return;
    }
    m_videoPlayer->setOvertrunCamera(m_isOvertrunCamera);
    if (!m_isRealTime) {
        m_videoPlayer->setIsRecordVideo();
    }
    m_videoPlayer->setVisible(true);
    tess::log("tvPlayVideo");
    m_videoPlayer->startVideo(true);
    m_isVideoStarted = true;
    m_isLocalVideo = true;
}

void VideoPlayView::playByP2P() {
    p2p::P2PClient* client = peerClient();
    if (client == nullptr) {
        return;
    }
    const int peerId = QelUtils::getJsonFromWire(m_cameraInfo.parameters)["peerId"].asInt();
    if (peerId > 0 && client->checkIsConnect()) {
        m_p2pPeerId = peerId;
        if (client->connectToPeer(static_cast<uint32_t>(peerId))) {
            m_isP2PConnecting = true;
            m_isP2PRequested = false;
            m_p2pWaitTime = kP2PConnectWait;
            netlink::linkSession().setCameraView(this);
            return;
        }
    }
    m_isP2PPlay = false;
    playByService();
}

void VideoPlayView::setSourceId(unsigned int sourceId) {
    if (static_cast<int32_t>(sourceId) == m_sourceId) {
        return;
    }
    p2p::P2PClient* client = peerClient();
    if (client != nullptr && m_cookieId != 0) {
        if (m_sourceId == 0) {
            client->setPausePeer(static_cast<uint32_t>(m_p2pPeerId), true);
        }
        client->sendPausePeer(static_cast<uint32_t>(m_p2pPeerId), true, static_cast<uint32_t>(m_cookieId));
    }
    m_cookieId = newCookieId();
    m_sourceId = static_cast<int32_t>(sourceId);
}

void VideoPlayView::switchServicePlay() {
    if (!m_isLocalConnect) {
        return;
    }
    setLocalConnect(false);
    playByService();
}

void VideoPlayView::updateLiveTransport(float dt) {
    if (m_isP2PConnecting) {
        m_p2pWaitTime -= dt;
        p2p::P2PClient* client = peerClient();
        const int status = client != nullptr ? client->checkConnectStatus(static_cast<uint32_t>(m_p2pPeerId)) : -1;
        if (status == -1) {
            m_isP2PPlay = false;
            m_isP2PConnecting = false;
            playByService();
        } else if ((status == 1 || status == 2) && !m_isP2PRequested) {
            client->sentRequestToPeer(static_cast<uint32_t>(m_p2pPeerId), static_cast<uint32_t>(m_sourceId),
                                      static_cast<uint32_t>(m_cookieId));
            m_isP2PRequested = true;
            m_p2pWaitTime = kP2PConnectWait;
        } else if (status == 2 && m_isP2PRequested) {
            m_isP2PConnecting = false;
            m_isP2PRequested = false;
            if (m_isPlayHistory) {
                playVideoRecord2();
            } else if (m_isSpeedPlay) {
                playVideoSpeed2();
            }
        } else if (m_p2pWaitTime <= 0) {
            m_isP2PPlay = false;
            m_isP2PConnecting = false;
            playByService();
        }
    }
}

void VideoPlayView::stopVideo1() {
    tess::log("VideoPlayView::stopVideo1");
    if (m_tcpClient != nullptr) {
        m_tcpClient->Disconnect();
    }
    // A relay start still waiting for its header has set the relay's stream
    // going: left running, the next start would find it so and get no header.
    if (m_relayHeaderWait > 0.0f && !m_isVideoStarted && m_isRealTime && !m_isVideoRequested) {
        sendRelayCommand(kRelayStreamStop);
        m_relayHeaderWait = 0.0f;
    }
    if (m_videoPlayer != nullptr) {
        m_isStillImage = false;
        m_videoPlayer->hideTmage();
        if (m_isVideoStarted && m_isRealTime && !m_isVideoRequested) {
            sendRelayCommand(kRelayStreamStop);
        }
        m_videoPlayer->stopVideo(true);
        endRecordingWithPlayer();
    }
    m_liveFeed.resetTimeBase();
    m_liveFeed.clearPlayed();
    m_liveFeed.closeIntake();
    m_isVideoStarted = false;
}

void VideoPlayView::stopVideo2() {
    m_isVideoStarted = false;
    m_isLocalVideo = false;
    if (m_cameraInfo.type != 1 && m_videoPlayer != nullptr) {
        m_videoPlayer->stopVideo(true);
        endRecordingWithPlayer();
        tvPlayShutdown();
    }
    m_liveFeed.clearPlayed();
}

void VideoPlayView::playFailed() { streamFailed(video::StreamEnd::Unreachable); }

void VideoPlayView::streamFailed(video::StreamEnd reason) {
    // The player reports on the main thread, once per run, after its run
    // ended by itself: the next frame stops the road (update).
    if (m_videoPlayer == nullptr || m_isPlayFailed || reason == video::StreamEnd::Stopped) {
        return;
    }
    if (reason == video::StreamEnd::Silent && !m_isLocalVideo && getIsRealTime()) {
        // The relay stopped sending (a link that dropped, say): ask again.
        if (m_streamFailures.streamStopped() == cameraview::StreamFailures::Answer::AskAgain) {
            tess::log("VideoPlayView: the relayed stream stopped coming: asking again");
            startRealVideo();
            return;
        }
        tess::log("VideoPlayView: the relayed stream stopped coming: giving up");
    }
    m_isPlayFailed = true;
    if (!m_isLocalVideo) {
        sendRelayCommand(kRelayStreamStop);
    }
    // Not a silent empty or frozen picture: the page says what happened.
    hideVideoloading("loading");
    hideVideoloading("delayplaystart");
    const int text = reason == video::StreamEnd::Undecodable ? kTextSomethingWentWrong : kTextCameraConnectTimeout;
    updateConnectText(Language::GetShowStringByKey(text));
}

void VideoPlayView::onExit() {
    BaseLayout::onExit();
    netlink::linkSession().setCameraView(nullptr);
    stopHearingServerFrames();
    // A camera view opened next must get its own answers, not this one's.
    giveUpAsks();
    unscheduleUpdate();
    unschedule(kLiveTransportKey);
    sendRelayCommand(kRelayStreamStop);
    tvPlayStop();
    if (m_isRealTime) {
        setIsRealTime(false);
    } else if (m_isPlayHistory) {
        sendHisty(m_cameraInfo.id, "history_end");
    } else if (m_isSpeedPlay) {
        sendHisty(m_cameraInfo.id, "timelapse_end");
    }
    stopVideo1();
    stopVideo2();
    // A clip still being copied into the album is saved all the same; a
    // page that was left says nothing of it.
    m_recordingSave.reset();
    Utils::hideSystemStatusBar(false);
    AccountData::getInstance()->setPopMessage(true);
    m_isRunning = false;
    m_isProbeAllowed = false;
    stopTalkAudio();
    if (m_p2pPeerId != 0) {
        if (p2p::P2PClient* client = peerClient()) {
            client->requestClosed(static_cast<uint32_t>(m_p2pPeerId), static_cast<uint32_t>(m_cookieId));
        }
    }
    if (m_recordingScrollView != nullptr) {
        m_recordingScrollView->removeFromParentAndCleanup(true);
        m_recordingScrollView = nullptr;
    }
    // Network threads may still be finishing with the view: the queued entry
    // keeps it for the release delay, and its reference goes with the
    // entry, also when the entry is dropped before it runs.
    tess::RefPtr<VideoPlayView> keep(this);
    if (m_netCameraEvents != nullptr) {
        m_netCameraEvents->clearAll();
    }
    // The playlist is shared: the next camera view (the one an event's row
    // opens, say) takes it within the release delay, and this view's end
    // must not stop that view's play. Entering again takes it back.
    m_netCameraEvents = nullptr;
    AccountData::getInstance()->pushSchedule("VideoPlayViewrelease",
                                             [keep]() mutable {
                                                 keep = nullptr;
                                                 returnFreedHeap();
                                             },
                                             kReleaseDelay);
}
