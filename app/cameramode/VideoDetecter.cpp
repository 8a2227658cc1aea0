#include "app/cameramode/VideoDetecter.h"

#include "app/account/AccountData.h"
#include "app/cameramode/CameraModeHooks.h"
#include "app/cameramode/facecascade.h"
#include "app/common/QelUtils.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/StdoutLog.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr const char* kCascadeFile = "res/trained.bin";
constexpr int64_t kStillRefreshUs = 1000000;
constexpr int64_t kRateWindowUs = 5000000;
constexpr int kFaceMinSize = 128;
constexpr float kFaceScaleFactor = 1.1f;
constexpr float kFaceStrideFactor = 0.1f;
constexpr float kFaceAngle = 0.0f;

// Process-wide: the cascade, read once and never freed; written by
// constructors, read by the detection thread.
std::mutex g_cascadeLock;
std::atomic<const uint8_t*> g_cascade{nullptr};
std::atomic<bool> g_checkPeople{false};

// The detection thread's own counters.
float g_detections[VideoDetecter::kMaxFaces * 4];
int g_detectionCount = 0;
int64_t g_stillTimeUs = 0;
int g_rateCount = 0;
int64_t g_rateWindowUs = 0;

void loadCascade() {
    std::lock_guard<std::mutex> lock(g_cascadeLock);
    if (g_cascade.load() != nullptr) {
        return;
    }
    const std::string path = tess::FileUtils::getInstance()->fullPathForFilename(kCascadeFile);
    if (path.empty()) {
        return;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) {
        return;
    }
    const long size = std::ftell(file.get());
    if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return;
    }
    auto* bytes = new uint8_t[static_cast<size_t>(size)];
    if (std::fread(bytes, 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size) ||
        !cascade_fits(bytes, static_cast<size_t>(size))) {
        tess::log("face cascade %s is not a whole cascade; person detection is off", path.c_str());
        delete[] bytes;
        return;
    }
    g_cascade = bytes;
}

void say(const char* line) { tess::logToStdout("%s", line); }

void report(const std::function<void(bool)>& hook, bool on) {
    if (hook) {
        hook(on);
    }
}

int alarmMode() {
    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfo();
    const MYJson::Value parameters = QelUtils::getJsonFromWire(camera.parameters);
    if (!parameters.isObject()) {
        return 0;
    }
    const MYJson::Value& mode = parameters["alarm_mode"];
    return mode.isIntegral() ? mode.asInt() : 0;
}

// An NV12 frame as updateImage accepts it: one byte per sample, at least
// one chroma row and pair, and the chroma plane inside the matrix.
bool isNV12(const cv::Mat& frame) {
    if (frame.type() != CV_8UC1 || frame.cols < 2 || frame.rows < 3) {
        return false;
    }
    const int64_t rows = frame.rows;
    const int64_t columns = frame.cols;
    const int64_t height = rows * 2 / 3;
    return height * columns + (rows / 3) * (columns / 2) * 2 <= rows * columns;
}

cv::Mat rgbaOf(const cv::Mat& y, const cv::Mat& cr, const cv::Mat& cb) {
    cv::Mat planes[3] = {y, cr, cb};
    if (cr.size() != y.size()) {
        cv::resize(cr, planes[1], y.size(), 0, 0, cv::INTER_LINEAR);
        cv::resize(cb, planes[2], y.size(), 0, 0, cv::INTER_LINEAR);
    }
    cv::Mat ycrcb;
    cv::merge(planes, 3, ycrcb);
    cv::Mat rgb;
    cv::cvtColor(ycrcb, rgb, cv::COLOR_YCrCb2RGB);
    cv::Mat rgba;
    cv::cvtColor(rgb, rgba, cv::COLOR_RGB2RGBA);
    return rgba;
}

void storeSnapshot(const cv::Mat& rgba) {
    AccountData::getInstance()->setSnapshotData(rgba.data, static_cast<uint32_t>(rgba.total() * 4),
                                                rgba.cols, rgba.rows);
}

} // namespace

VideoDetecter::VideoDetecter(int sensitivity)
    : _model(cv::createBackgroundSubtractorMOG2(500, 16.0, false)), _sensitivity(sensitivity) {
    g_checkPeople = false;
    loadCascade();
}

VideoDetecter::~VideoDetecter() = default;

bool VideoDetecter::personCheckPending() { return g_checkPeople; }

bool VideoDetecter::cascadeLoaded() { return g_cascade.load() != nullptr; }

void VideoDetecter::turnOnDetection() {
    _on = true;
    _state = kArming;
    _lastEventSeconds = 0;
}

void VideoDetecter::turnOffDetection() {
    _on = false;
    _state = kArming;
    _lastEventSeconds = 0;
}

void VideoDetecter::setDelayTime(int seconds) {
    _delaySeconds = seconds;
    _lastEventSeconds = 0;
}

void VideoDetecter::updateImage(const cv::Mat& frame, CameraPreview* player) {
    if (!isNV12(frame)) {
        return;
    }
    std::lock_guard<std::mutex> lock(_frameLock);
    if (!_held.empty()) {
        return;
    }
    _held = frame.clone();
    _preview = player;
}

void VideoDetecter::sizeThresholds(int sensitivity, int ratio, int width, int height,
                                   float* widthOut, float* heightOut) {
    const int64_t factor = int64_t{11 - sensitivity} * ratio;
    *widthOut = static_cast<float>(static_cast<double>(factor * width) / 100 / 10 + 10);
    *heightOut = static_cast<float>(static_cast<double>(factor * height) / 100 / 10 + 10);
}

void VideoDetecter::detect() {
    cv::Mat frame;
    CameraPreview* preview = nullptr;
    {
        std::lock_guard<std::mutex> lock(_frameLock);
        if (_held.empty()) {
            return;
        }
        frame = std::move(_held);
        _held = cv::Mat();
        preview = _preview;
    }
    const int rows = frame.rows;
    const int width = frame.cols;
    const int height = static_cast<int>(rows / 1.5);
    const float k = width > kStillWidth ? static_cast<float>(kStillWidth) / width : 1.0f;
    const int64_t nowUs = tess::Clock::wallMicros();
    const int64_t nowSeconds = nowUs / 1000000;

    // The chroma pairs after the luminance plane, scaled.
    const cv::Mat chroma(rows / 3, width / 2, CV_8UC2,
                         frame.data + static_cast<size_t>(height) * static_cast<size_t>(width));
    cv::Mat scaledChroma;
    cv::resize(chroma, scaledChroma,
               cv::Size(static_cast<int>(static_cast<float>(width / 2) * k * 2),
                        static_cast<int>(static_cast<float>(rows / 3) * k * 2)),
               0, 0, cv::INTER_LINEAR);
    cv::Mat cbcr[2];
    cv::split(scaledChroma, cbcr);
    cv::Mat motion = cbcr[0];

    // The still image.
    const cv::Mat luma(height, width, CV_8UC1, frame.data);
    cv::Mat scaledLuma;
    cv::resize(luma, scaledLuma,
               cv::Size(static_cast<int>(width * k), static_cast<int>(height * k)), 0, 0,
               cv::INTER_LINEAR);
    if (preview != nullptr && !preview->getPause()) {
        const cv::Mat rgba = rgbaOf(scaledLuma, cbcr[1], cbcr[0]);
        preview->updateFrame(rgba);
        storeSnapshot(rgba);
    } else if (nowUs - g_stillTimeUs > kStillRefreshUs) {
        storeSnapshot(rgbaOf(scaledLuma, cbcr[1], cbcr[0]));
        g_stillTimeUs = nowUs;
    }

    // The person check.
    const uint8_t* cascade = g_cascade;
    if (g_checkPeople && cascade != nullptr) {
        if (nowSeconds - _lastEventSeconds < kEventSpacingSeconds) {
            return;
        }
        _faceBuffer.assign(luma.data, luma.data + static_cast<size_t>(height) * width);
        say("face deteceding...\n");
        g_detectionCount =
            find_objects(g_detections, kMaxFaces, cascade, kFaceAngle, _faceBuffer.data(), height,
                         width, width, kFaceScaleFactor, kFaceStrideFactor,
                         static_cast<float>(kFaceMinSize),
                         static_cast<float>(std::min(height, width)));
        if (g_detectionCount > 0) {
            _lastEventSeconds = nowSeconds;
            tess::logToStdout("face deteced: %d\n", g_detectionCount);
            std::fflush(stdout);
            report(cameramode::hooks().updatePeopleStatus, true);
            _state = kMoving;
            g_checkPeople = false;
        }
    }

    if (!_on || motion.empty()) {
        return;
    }
    if (nowUs - g_rateWindowUs > kRateWindowUs) {
        if (g_rateCount > 0) {
            tess::log("motion detect frameRate: %f", g_rateCount / 5.0);
        }
        g_rateWindowUs = nowUs;
        g_rateCount = 0;
    }
    ++g_rateCount;

    cv::GaussianBlur(motion, motion, cv::Size(5, 5), 3.0, 3.0);
    _model->apply(motion, _foreground, -1);
    if (_foreground.empty()) {
        return;
    }
    stepStateMachine(regionMoves(motion), nowSeconds);
}

bool VideoDetecter::regionMoves(const cv::Mat& motion) {
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(_foreground, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const int sensitivity = _sensitivity;
    float widthThreshold = 0;
    float heightThreshold = 0;
    sizeThresholds(sensitivity, _ratio, motion.cols, motion.rows, &widthThreshold,
                   &heightThreshold);
    for (const auto& contour : contours) {
        const cv::Rect box = cv::boundingRect(contour);
        const bool wide = static_cast<float>(box.width) > widthThreshold;
        const bool tall = static_cast<float>(box.height) > heightThreshold;
        if (sensitivity <= 5 ? (wide && tall) : (wide || tall)) {
            return true;
        }
    }
    return false;
}

void VideoDetecter::stepStateMachine(bool moving, int64_t nowSeconds) {
    switch (_state.load()) {
    case kArming:
        if (!moving) {
            _state = kStill;
            say("motion detect ######### initing video\n");
        }
        break;
    case kStill:
        if (!moving) {
            break;
        }
        if (alarmMode() == kAlarmModePeople) {
            g_checkPeople = true;
        } else if (nowSeconds - _lastEventSeconds >= kEventSpacingSeconds) {
            _lastEventSeconds = nowSeconds;
            _state = kMoving;
            say("motion detect ######### moving\n");
            report(cameramode::hooks().updateMotionStatus, true);
        }
        break;
    case kMoving:
        if (!moving && nowSeconds - _lastEventSeconds >= _delaySeconds) {
            g_checkPeople = false;
            _state = kStill;
            say("motion detect ######### no move\n");
            report(cameramode::hooks().updateMotionStatus, false);
        }
        break;
    default:
        break;
    }
}
