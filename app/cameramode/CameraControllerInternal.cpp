/*
 * Connects capture, torch, encoders, detectors and audio into one controller. CameraControllerIOS
 * does the work and CameraControllerInternal forwards the interface to it. Captured frames go from
 * captureOutput to h264Encoder, whose results come back through gotSpsPps and gotEncodedData into
 * videoEncoder, and to m_videoDetecter, which detectLoop works through on its own thread. Recorded
 * sound goes from audioRecordRawCallback to m_audioDetecter and, cut into fixed frames, to
 * audioEncoder. bIsRuning lets both callbacks through between start and stop.
 */
#include "app/cameramode/CameraControllerInternal.h"

#include "app/account/AccountData.h"
#include "app/cameramode/AudioDetecter.h"
#include "app/cameramode/AudioEncoder.h"
#include "app/cameramode/FFmpegEncoder.h"
#include "app/cameramode/VideoDetecter.h"
#include "app/common/Globals.h"
#include "app/platform/AudioController.h"
#include "app/platform/PlatformRegistry.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kCameraModeAudio = 45679;
constexpr int kDetectPauseMs = 200;

// The name is both what getCameraResolutionsByName offers and what selectResolution compares, so
// the two agree as long as both use this table.
struct Resolution {
    const char* name;
    CaptureSize size;
};
constexpr Resolution kResolutions[] = {
    {"640:480", kPreset640x480},
    {"1280:720", kPreset1280x720},
    {"1920:1080", kPreset1920x1080},
};

// One controller runs at a time; its flags are read on the capture, audio
// and detector threads.
std::atomic<bool> bIsRuning{false};
std::atomic<bool> m_audioEnable{true};
// Wall-clock microseconds of the last switch made by captureOutput. It delays switching off again
// and pauses the video detector; the manual LED calls leave it alone.
std::atomic<int64_t> torchActionSince{0};

// Both functions must be registered, since the night logic reads the torch's state before it
// switches it.
bool hasTorch() {
    const auto& registry = platform::registry();
    return registry.torchIsOn && registry.setTorch;
}

bool torchIsOn() { return hasTorch() && platform::registry().torchIsOn(); }

// What the devices of this platform offer: one range up to the capture
// session's rate.
std::vector<FrameRateRange> frameRatesOf(const CaptureDevice&) {
    return {{1, CaptureSession::kDefaultFrameRate}};
}

void say(const char* line) { tess::logToStdout("%s", line); }

} // namespace

// ----- Platform object ---------------------------------------------------------

CameraControllerIOS::CameraControllerIOS(CameraPreview* player) : m_cameraPlayer(player) {
    initCameraController();
}

// Resets the process-wide flags, so no other controller may be running when one is made: its stop
// would find bIsRuning false and return without joining its threads.
void CameraControllerIOS::initCameraController() {
    m_videoEnable = true;
    bIsRuning = false;
    m_bTorchInNight = false;
    m_audioEnable = true;
    m_bitRate = kDefaultBitRate;
    m_frameRate = 1;
    videoEncoder = std::make_unique<FFmpegEncoder>(0);
    audioEncoder = std::make_unique<AudioEncoder>();
    audioEncoder->initEncoder(8000, 1);
    AccountData* account = AccountData::getInstance();
    account->setCameraPassword(account->getCameraInfo().password);
    m_videoDetecter = std::make_unique<VideoDetecter>(5);
    m_audioDetecter = std::make_unique<AudioDetecter>(5);
    m_audioDetecter->turnOnDetection();
    m_audioController = std::make_unique<AudioController>(kCameraModeAudio);
    // Registered after the detector and the encoder exist, because the callback uses both. It
    // captures this, so the audio controller must not outlive the object.
    m_audioController->addRecordRawCallback(
        [this](std::string chunk, int level) { audioRecordRawCallback(chunk, level); });
    captureSession = std::make_unique<CaptureSession>("myEncoderH264Queue");
    captureSession->setFrameCallback([this](const CaptureFrame& frame) { captureOutput(frame); });
    h264Encoder.initWithConfiguration();
    h264Encoder.setDelegate(this);
    m_cameraDeviceNames = listVideoDevices();
    selectCameraByName("");
}

CameraControllerIOS::~CameraControllerIOS() {
    // The owner stops the controller first; should it not have, nothing
    // may still run on this object.
    stop();
    // Goes first, because its frame callback uses the detector and the encoders released below.
    captureSession.reset();
    m_videoDetecter.reset();
    m_audioDetecter.reset();
    m_audioController.reset();
    audioEncoder.reset();
    videoEncoder.reset();
    m_videoEnable = false;
    m_bTorchInNight = false;
}

bool CameraControllerIOS::isRunning() const { return bIsRuning; }

// A second call while running does nothing. That also protects the two std::thread members:
// assigning to a thread that is still joinable would end the program, and stop joins them before
// the next start.
void CameraControllerIOS::start() {
    if (bIsRuning) {
        return;
    }
    // Set before the sources open, since both callbacks drop their data while it is false.
    bIsRuning = true;
    startCamera();
    m_audioController->startPlay(8000, 1);
    m_audioController->startRecord();
    // Must come before the audio thread starts: after an earlier stop the encoder's flag is false
    // and run would return at once.
    audioEncoder->start();
    videoEncoder->start();
    threadAudio = std::thread([this] {
        audioEncoder->run();
        say("Audio end\n");
    });
    // Set before the thread exists, or detectLoop could see false and end immediately.
    m_detectRunning = true;
    threadVideoDetect = std::thread([this] { detectLoop(); });
    captureSession->startRunning();
}

void CameraControllerIOS::detectLoop() {
    while (m_detectRunning) {
        // Runs without the lock held, so stop can set the flag during a long detection and then
        // waits in join only for that pass.
        m_videoDetecter->detect();
        std::unique_lock<std::mutex> lock(m_detectWaitLock);
        // A pause that stop can cut short. The predicate covers a flag set before the wait begins,
        // so the wake-up is not missed.
        m_detectWake.wait_for(lock, std::chrono::milliseconds(kDetectPauseMs),
                              [this] { return !m_detectRunning; });
    }
    say("VideoDetect end\n");
}

// Shuts down from the sources to the consumers: the flag closes the callbacks, audio and capture
// stop, then the encode session, and last the threads. It must not be called on the detector or
// audio thread, which would then be joining itself.
void CameraControllerIOS::stop() {
    if (!bIsRuning) {
        return;
    }
    bIsRuning = false;
    m_audioController->pausePlay();
    m_audioController->pauseRecord();
    captureSession->stopRunning();
    h264Encoder.stopEncodeSession();
    {
        // Changing the flag under the wait's lock keeps it from falling between the loop's test
        // and its sleep, where the notification would be lost for one pause.
        std::lock_guard<std::mutex> lock(m_detectWaitLock);
        m_detectRunning = false;
    }
    m_detectWake.notify_all();
    // Must precede the join of threadAudio, which otherwise sits in run waiting for frames and
    // never returns.
    audioEncoder->stopRun();
    videoEncoder->stopRun();
    if (threadVideoDetect.joinable()) {
        threadVideoDetect.join();
        say("join VideoDetect end\n");
    }
    if (threadAudio.joinable()) {
        threadAudio.join();
        say("join Audio end\n");
    }
}

// Returns the request if a range contains it, otherwise the nearest outer bound. With a single
// range of 5 to 15, a request of 10 gives 10, 2 gives 5 and 20 gives 15. A request in a gap
// between ranges, such as 15 with 1 to 10 and 20 to 30, gives -1.
int CameraControllerIOS::actualFrameRate(const std::vector<FrameRateRange>& ranges, int requested) {
    int actual = -1;
    int lowest = 25;
    int highest = 1;
    for (const FrameRateRange& range : ranges) {
        if (range.maxFrameRate >= requested && range.minFrameRate <= requested) {
            return requested;
        }
        lowest = std::min(lowest, static_cast<int>(range.minFrameRate));
        highest = std::max(highest, static_cast<int>(range.maxFrameRate));
    }
    if (requested < lowest) {
        actual = lowest;
    }
    if (requested > highest) {
        actual = highest;
    }
    return actual;
}

// Prepares the session and encoder for the first listed device without starting capture; start
// does that afterwards. Returns false with no device, with no preset chosen on a device that lacks
// 640 x 480, or with a zero size.
bool CameraControllerIOS::startCamera() {
    if (m_cameraDeviceNames.empty()) {
        return false;
    }
    const CaptureDevice& device = m_cameraDeviceNames.front();
    if (!m_cursessionPreset) {
        if (!device.supports(kPreset640x480.width, kPreset640x480.height)) {
            return false;
        }
        m_videoWidth = kPreset640x480.width;
        m_videoHeight = kPreset640x480.height;
        m_cursessionPreset = kPreset640x480;
    }
    if (m_videoWidth == 0 || m_videoHeight == 0) {
        return false;
    }
    currentVideoDevice = device;
    // The old input is taken out first, so that a restart replaces it.
    captureSession->removeInput();
    // A preset the device lacks is not handed to the session: capture falls
    // back to 640 x 480.
    CaptureSize preset = *m_cursessionPreset;
    if (!device.supports(preset.width, preset.height)) {
        tess::log("camera lacks %dx%d; capturing 640x480", preset.width, preset.height);
        preset = kPreset640x480;
        // The size members follow the fallback, because initEncode below takes the encoder's
        // dimensions from them. m_cursessionPreset keeps the user's choice.
        m_videoWidth = preset.width;
        m_videoHeight = preset.height;
    }
    if (!captureSession->setInput(device, preset)) {
        tess::log("Error: [captureSession canAddInput:videoDeviceInput] failed");
    }
    // This value goes to the log; the encoder is given the requested rate.
    const int actual = actualFrameRate(frameRatesOf(device), m_frameRate);
    h264Encoder.initWithConfiguration();
    h264Encoder.initEncode(static_cast<int>(m_videoWidth), static_cast<int>(m_videoHeight),
                           m_bitRate, m_frameRate);
    tess::log("currentCamera - %s: width %d, height %d, bitate %d, framerate req %d, actual "
              "framerate %d",
              m_currentCamera.c_str(), static_cast<int>(m_videoWidth),
              static_cast<int>(m_videoHeight), m_bitRate.load(), m_frameRate.load(), actual);
    return true;
}

// The two parameter sets are queued separately, SPS before PPS, since a PPS refers to its SPS.
// Neither is marked as a key frame.
void CameraControllerIOS::gotSpsPps(const std::string& sps, const std::string& pps) {
    videoEncoder->pushFrame(reinterpret_cast<const uint8_t*>(sps.data()),
                            static_cast<unsigned int>(sps.size()), false);
    videoEncoder->pushFrame(reinterpret_cast<const uint8_t*>(pps.data()),
                            static_cast<unsigned int>(pps.size()), false);
}

void CameraControllerIOS::gotEncodedData(const std::string& data, bool isKeyFrame) {
    videoEncoder->pushFrame(reinterpret_cast<const uint8_t*>(data.data()),
                            static_cast<unsigned int>(data.size()), isKeyFrame);
}

void CameraControllerIOS::switchTorch(bool on) {
    if (hasTorch()) {
        platform::registry().setTorch(on);
    }
}

// Handles one captured frame: encoder restart if asked for, torch, encoding, then detection.
// Frames that arrive while stopped or in the background are dropped whole, so the torch is not
// switched then either.
void CameraControllerIOS::captureOutput(const CaptureFrame& frame) {
    if (!bIsRuning || isBackgroud) {
        return;
    }
    // exchange reads and clears the flag in one step, so a request restarts the encoder once, and
    // a new request arriving meanwhile is kept for the next frame.
    if (isStopEncoder.exchange(false)) {
        h264Encoder.initEncode(static_cast<int>(m_videoWidth), static_cast<int>(m_videoHeight),
                               m_bitRate, m_frameRate);
    }
    // A frame without a brightness reading counts as 0.
    brightnessValue = frame.hasBrightness ? frame.brightness : 0.0f;
    if (m_bTorchInNight && hasTorch()) {
        const int64_t now = tess::Clock::wallMicros();
        const bool on = torchIsOn();
        // Switching on is immediate, while switching off also needs kTorchHoldUs since the last
        // switch. The torch itself brightens the picture, so without the hold it could flicker on
        // and off.
        if (brightnessValue < kNightBrightness && !on) {
            torchActionSince = now;
            switchTorch(true);
            tess::log("turn on torch");
        } else if (brightnessValue >= kNightBrightness && on &&
                   now - torchActionSince > kTorchHoldUs) {
            torchActionSince = now;
            switchTorch(false);
            tess::log("turn off torch");
        }
    }
    // Stands after the torch logic, which needs only the brightness and so also works on a frame
    // without usable pixels.
    if (frame.luma == nullptr || frame.chroma == nullptr || frame.width <= 0 || frame.height <= 0) {
        return;
    }
    h264Encoder.encode(frame);
    // The recorded size only shrinks here: 1280 x 720 selected with frames of 640 x 480 becomes
    // 640 x 480, while larger frames leave it alone. The new size takes effect at the next
    // initEncode.
    if (static_cast<uint32_t>(frame.width) < m_videoWidth) {
        m_videoWidth = static_cast<uint32_t>(frame.width);
    }
    if (static_cast<uint32_t>(frame.height) < m_videoHeight) {
        m_videoHeight = static_cast<uint32_t>(frame.height);
    }
    // The jump in light from an automatic torch switch changes the whole picture and could pass
    // for motion, so the detector gets no images until the quiet time is over.
    if (tess::Clock::wallMicros() - torchActionSince > kDetectorQuietUs) {
        m_videoDetecter->updateImage(nv12Image(frame), m_cameraPlayer);
    }
}

// Cuts chunks of arbitrary length into whole frames and leaves the rest in carry for the next
// call. With frames of 2048 bytes, 1000 carried and a chunk of 4000, it takes 1048 and emits,
// takes 2048 and emits, and keeps 904. carry must not hold more than one frame on entry, or take
// would wrap around.
void CameraControllerIOS::cutPcmFrames(std::vector<uint8_t>& carry, const std::string& chunk,
                                       const std::function<void(std::vector<uint8_t>)>& emit) {
    size_t at = 0;
    while (carry.size() + (chunk.size() - at) >= kPcmFrameBytes) {
        const size_t take = kPcmFrameBytes - carry.size();
        carry.insert(carry.end(), chunk.begin() + static_cast<std::ptrdiff_t>(at),
                     chunk.begin() + static_cast<std::ptrdiff_t>(at + take));
        at += take;
        emit(std::move(carry));
        // A moved-from vector has unspecified contents; clearing makes it empty for the next
        // frame.
        carry.clear();
    }
    carry.insert(carry.end(), chunk.begin() + static_cast<std::ptrdiff_t>(at), chunk.end());
}

// With audio switched off the chunk is dropped before the detector too, so no sound events start
// or end meanwhile. Recording itself goes on.
void CameraControllerIOS::audioRecordRawCallback(const std::string& chunk, int level) {
    if (!bIsRuning || isBackgroud || !m_audioEnable) {
        return;
    }
    m_audioDetecter->detect(level);
    // stopRun sets the size back to -1, so the first chunk after a restart sets it again.
    if (audioEncoder->frameSize() == -1) {
        audioEncoder->SetupAudio(kPcmFrameBytes);
    }
    cutPcmFrames(m_pcmCarry, chunk, [this](std::vector<uint8_t> frame) {
        audioEncoder->SendNewFrame(std::make_unique<std::vector<uint8_t>>(std::move(frame)));
    });
}

void CameraControllerIOS::pushAudioData(const std::string& bytes, bool isAAC) {
    m_audioController->pushAudioData(bytes, isAAC);
}

void CameraControllerIOS::restartAudio() { m_audioController->restart(); }

void CameraControllerIOS::cleanAudioData() { m_audioController->cleanAudioData(); }

void CameraControllerIOS::turnOnCameraAudio() { m_audioEnable = true; }

void CameraControllerIOS::turnOffCameraAudio() { m_audioEnable = false; }

// The name is not consulted: the answer is what the first device supports, the same device
// startCamera uses. Without a device the list is empty.
std::vector<std::string> CameraControllerIOS::getCameraResolutionsByName(const std::string&) {
    std::vector<std::string> names;
    if (m_cameraDeviceNames.empty()) {
        return names;
    }
    for (const Resolution& resolution : kResolutions) {
        if (m_cameraDeviceNames.front().supports(resolution.size.width, resolution.size.height)) {
            names.emplace_back(resolution.name);
        }
    }
    return names;
}

void CameraControllerIOS::selectCameraByName(const std::string& name) {
    m_currentCamera = name;
    tess::log("m_currentCamera: %s", m_currentCamera.c_str());
}

// Returns whether the name differs from the current one. The capture session takes up a new preset
// at the next startCamera, so a running session needs a stop and start. A name outside the table
// is remembered and returns true, but leaves size and preset as they were.
bool CameraControllerIOS::selectResolution(const std::string& name, int) {
    if (name == m_currentResolution) {
        return false;
    }
    m_currentResolution = name;
    for (const Resolution& resolution : kResolutions) {
        if (name == resolution.name) {
            m_videoWidth = static_cast<uint32_t>(resolution.size.width);
            m_videoHeight = static_cast<uint32_t>(resolution.size.height);
            m_cursessionPreset = resolution.size;
        }
    }
    AccountData* account = AccountData::getInstance();
    account->setCurWidth(static_cast<uint16_t>(m_videoWidth.load()));
    account->setCurHeight(static_cast<uint16_t>(m_videoHeight.load()));
    return true;
}

// Does not touch the night setting: while that is on, captureOutput may switch the torch off again
// in a bright scene.
void CameraControllerIOS::turnOnLEDLight() {
    if (hasTorch() && !torchIsOn()) {
        switchTorch(true);
    }
}

void CameraControllerIOS::turnOffLEDLight() {
    if (torchIsOn()) {
        switchTorch(false);
    }
}

bool CameraControllerIOS::getLEDLightOnOff() { return torchIsOn(); }

// m_bitRate is left unchanged, which is what lets a later 0 restore the selected rate.
void CameraControllerIOS::updateBitrate(int bitsPerSecond) {
    h264Encoder.updateBitrate(bitsPerSecond == 0 ? m_bitRate.load() : bitsPerSecond);
}

void CameraControllerIOS::updateBitrateRatio(float ratio) {
    // Written as a negated range so that a NaN, which fails every comparison, is refused too.
    if (!(ratio > 0.2f && ratio <= 1.0f)) {
        return;
    }
    const float rate = static_cast<float>(m_bitRate) * ratio;
    // With a selected rate of 1000000, a ratio of 0.5 gives 500000. A selected rate of 500 at 0.25
    // would give 125 and is raised to 128.
    h264Encoder.updateBitrate(rate < 128.0f ? 128 : static_cast<int>(rate));
}

// ----- Interface ---------------------------------------------------------------

CameraControllerInternal::CameraControllerInternal(CameraPreview* player)
    : _platform(std::make_unique<CameraControllerIOS>(player)) {}

// Releases the platform object, whose destructor stops a controller that is still running.
CameraControllerInternal::~CameraControllerInternal() = default;

void CameraControllerInternal::start() { _platform->start(); }
void CameraControllerInternal::stop() { _platform->stop(); }
void CameraControllerInternal::pushAudioData(const std::string& bytes, bool isAcc) {
    _platform->pushAudioData(bytes, isAcc);
}
void CameraControllerInternal::restartAudio() { _platform->restartAudio(); }
FFmpegEncoder* CameraControllerInternal::getFFmpegEncoder() { return _platform->getFFmpegEncoder(); }
void CameraControllerInternal::cleanAudioData() { _platform->cleanAudioData(); }
AudioController* CameraControllerInternal::getAudioController() {
    return _platform->getAudioController();
}
// The detectors exist from construction on, so these switches and settings also work before start.
void CameraControllerInternal::turnOnVideoDetection() {
    _platform->videoDetecter()->turnOnDetection();
}
void CameraControllerInternal::turnOffVideoDetection() {
    _platform->videoDetecter()->turnOffDetection();
}
void CameraControllerInternal::setVideoDetectionSensitivity(int sensitivity) {
    _platform->videoDetecter()->setSensitivity(sensitivity);
}
void CameraControllerInternal::setVideoDetectionSensitivityRatio(int ratio) {
    _platform->videoDetecter()->setSensitivityRatio(ratio);
}
void CameraControllerInternal::setVideoDetectionDelayTime(int delay) {
    _platform->videoDetecter()->setDelayTime(delay);
}
void CameraControllerInternal::turnOnAudioDetection() {
    _platform->audioDetecter()->turnOnDetection();
}
void CameraControllerInternal::turnOffAudioDetection() {
    _platform->audioDetecter()->turnOffDetection();
}
// The detector stores 10 less this value as its step, so a higher sensitivity lowers the
// threshold: 8 gives step 2, and with ratio 10 the threshold is 30 above the floor.
void CameraControllerInternal::setAudioDetectionSensitivity(int sensitivity) {
    _platform->audioDetecter()->setSensitivity(sensitivity);
}
void CameraControllerInternal::setAudioDetectionSensitivityRatio(int ratio) {
    _platform->audioDetecter()->setSensitivityRatio(ratio);
}
void CameraControllerInternal::setAudioDetectionDelayTime(int delay) {
    _platform->audioDetecter()->setDelayTime(delay);
}
std::vector<std::string> CameraControllerInternal::getCameraNames() { return {}; }
std::vector<std::string> CameraControllerInternal::getCameraResolutionByName(std::string name) {
    return _platform->getCameraResolutionsByName(name);
}
void CameraControllerInternal::selectCameraByName(std::string name) {
    _platform->selectCameraByName(name);
}
bool CameraControllerInternal::selectResolution(std::string name, int index) {
    return _platform->selectResolution(name, index);
}
void CameraControllerInternal::selectBitRate(int bitsPerSecond) {
    _platform->selectBitRate(bitsPerSecond);
}
void CameraControllerInternal::selectFrameRate(int framesPerSecond) {
    _platform->selectFrameRate(framesPerSecond);
}
void CameraControllerInternal::turnOffCameraVideo() { _platform->turnOffCameraVideo(); }
void CameraControllerInternal::turnOnCameraVideo() { _platform->turnOnCameraVideo(); }
void CameraControllerInternal::turnOnCameraAudio() { _platform->turnOnCameraAudio(); }
void CameraControllerInternal::turnOffCameraAudio() { _platform->turnOffCameraAudio(); }
void CameraControllerInternal::setTorchInNight(bool on) { _platform->torchInNight(on); }
void CameraControllerInternal::turnOffLEDLight() { _platform->turnOffLEDLight(); }
void CameraControllerInternal::turnOnLEDLight() { _platform->turnOnLEDLight(); }
bool CameraControllerInternal::getLEDLightOnOff() { return _platform->getLEDLightOnOff(); }
// Captured frames keep the device's own orientation here.
void CameraControllerInternal::setVideoOrientation() {}
// Called from other threads than the selection of the rate; the platform object reads m_bitRate
// through an atomic load.
void CameraControllerInternal::updateBitrate(int bitsPerSecond) {
    _platform->updateBitrate(bitsPerSecond);
}
void CameraControllerInternal::updateBitrateRatio(float ratio) {
    _platform->updateBitrateRatio(ratio);
}

// The caller owns the result and deletes it through the interface, whose destructor is virtual.
// Construction already sets up the encoders, detectors and audio controller, but nothing captures
// until start.
CameraController* createCameraControllerInstance(CameraPreview* player) {
    return new CameraControllerInternal(player);
}
