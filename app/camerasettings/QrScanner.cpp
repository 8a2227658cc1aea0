#include "app/camerasettings/QrScanner.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/platform/CameraController2.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/ui/UIText.h"

#include <opencv2/imgproc.hpp>

#include <unistd.h>

#include <algorithm>
#include <new>
#include <system_error>

cv::Mat QRCodeScanner::m_image;
std::mutex QRCodeScanner::m_imageMutex;
bool QRCodeScanner::is_focus = false;

namespace {

constexpr const char* kBlankImage = "pub-null-bg-icon.png";
constexpr const char* kTimerKey = "QRCodeScanner::checkDID";
constexpr int kBackgroundZOrder = -10;
constexpr int kMaskZOrder = 1000;
constexpr unsigned char kMaskOpacity = 128;
const tess::Color3B kBackground(37, 37, 37);

tess::ui::Layout* solid(const tess::Size& size, const tess::Color3B& color) {
    tess::ui::Layout* layer = tess::ui::Layout::create();
    if (layer == nullptr) {
        return nullptr;
    }
    layer->setBackGroundColorType(tess::ui::Layout::BackGroundColorType::SOLID);
    layer->setBackGroundColor(color);
    layer->setContentSize(size);
    return layer;
}

} // namespace

QRCodeScanner* QRCodeScanner::create(tess::Size size) {
    auto* scanner = new (std::nothrow) QRCodeScanner();
    if (scanner != nullptr && scanner->init()) {
        scanner->initContentSize(size);
        scanner->autorelease();
        return scanner;
    }
    delete scanner;
    return nullptr;
}

QRCodeScanner::~QRCodeScanner() {
    stop();
    {
        std::lock_guard<std::mutex> lock(m_imageMutex);
        m_image = cv::Mat();
    }
    if (m_pController != nullptr) {
        m_pController->stop();
        delete m_pController;
        m_pController = nullptr;
    }
}

bool QRCodeScanner::init() { return tess::ui::Layout::init(); }

void QRCodeScanner::initContentSize(tess::Size size) {
    const float w = size.width;
    const float h = size.height;
    const float side = std::min(w, h) * kClearSquareShare;
    setContentSize(size);
    if (tess::ui::Layout* background = solid(size, kBackground)) {
        background->setPosition(tess::Vec2(0, 0));
        if (tess::ui::Text* loading = tess::ui::Text::create(Language::GetShowStringByKey(kTextLoadingCaps) + "...",
                                                             FONT_Regular, app_size_large)) {
            loading->setPosition(tess::Vec2(w / 2, h / 2));
            background->addChild(loading);
        }
        addChild(background, kBackgroundZOrder);
    }
    struct Mask {
        tess::Size size;
        tess::Vec2 anchor;
        tess::Vec2 position;
    };
    const Mask masks[] = {
        {tess::Size(w, h / 2 - side / 2), tess::Vec2(0.5f, 0), tess::Vec2(w / 2, h / 2 + side / 2)},
        {tess::Size(w, h / 2 - side / 2), tess::Vec2(0.5f, 1), tess::Vec2(w / 2, h / 2 - side / 2)},
        {tess::Size(w / 2 - side / 2, side), tess::Vec2(0, 0.5f), tess::Vec2(w / 2 + side / 2, h / 2)},
        {tess::Size(w / 2 - side / 2, side), tess::Vec2(1, 0.5f), tess::Vec2(w / 2 - side / 2, h / 2)},
    };
    for (const Mask& mask : masks) {
        if (tess::ui::Layout* layer = solid(mask.size, tess::Color3B::WHITE)) {
            layer->setBackGroundColorOpacity(kMaskOpacity);
            layer->setAnchorPoint(mask.anchor);
            layer->setPosition(mask.position);
            addChild(layer, kMaskZOrder);
        }
    }
    m_pPreview = tess::Sprite::create(kBlankImage);
    if (m_pPreview != nullptr) {
        const tess::Size image = m_pPreview->getContentSize();
        if (image.width > 0 && image.height > 0) {
            m_pPreview->setScaleX(w / image.width);
            m_pPreview->setScaleY(h / image.height);
        }
        m_pPreview->setPosition(tess::Vec2(w / 2, h / 2));
        addChild(m_pPreview, 0);
    }
    m_aspectRatio = h > 0 ? w / h : 1.0f;
}

void QRCodeScanner::onEnter() {
    tess::ui::Layout::onEnter();
    start();
}

void QRCodeScanner::onExit() {
    stop();
    tess::ui::Layout::onExit();
}

void QRCodeScanner::start() {
    if (m_pController == nullptr) {
        m_pController = createCameraControllerInstance2();
    }
    if (m_pController != nullptr) {
        m_pController->start();
    }
    schedule([this](float dt) { checkDID(dt); }, kTimerInterval, kTimerKey);
    if (m_worker.joinable()) {
        return; // already running
    }
    m_isRunning = true;
    try {
        m_worker.start([this](const std::atomic<bool>&) { ScannerData(this); });
    } catch (const std::system_error& error) {
        m_isRunning = false;
        tess::log("QRCodeScanner: the worker cannot start: %s", error.what());
    }
}

void QRCodeScanner::stop() {
    m_isRunning = false;
    unschedule(kTimerKey);
    m_worker.join();
    if (m_pController != nullptr) {
        m_pController->stop();
    }
}

void QRCodeScanner::updateImage(cv::Mat frame) {
    if (frame.empty() || frame.type() != CV_8UC1 || frame.rows % 3 != 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_imageMutex);
    if (!m_image.empty()) {
        return; // the worker has not taken the previous frame: this one is dropped
    }
    cv::cvtColor(frame, m_image, cv::COLOR_YUV2BGR_NV12);
    is_focus = true;
}

void QRCodeScanner::imageFeed(int width, int height, char* data, long length, bool focus) {
    const long needed = static_cast<long>(width) * height * 3 / 2;
    if (data == nullptr || width <= 0 || height <= 0 || height % 2 != 0 || length < needed) {
        return;
    }
    const cv::Mat frame(height * 3 / 2, width, CV_8UC1, data);
    std::lock_guard<std::mutex> lock(m_imageMutex);
    if (!m_image.empty()) {
        return;
    }
    cv::cvtColor(frame, m_image, cv::COLOR_YUV2BGR_NV21);
    if (!is_focus) {
        is_focus = focus;
    }
}

void QRCodeScanner::ScannerData(void* scanner) {
    auto* self = static_cast<QRCodeScanner*>(scanner);
    if (self == nullptr) {
        return;
    }
    while (self->IsRunning()) {
        self->onShowImage(kTimerInterval);
        usleep(kWorkerPauseMicros);
    }
}

cv::Rect QRCodeScanner::cropRect(int cols, int rows, float aspect) {
    if (cols <= 0 || rows <= 0 || aspect <= 0) {
        return cv::Rect();
    }
    const float ratio = static_cast<float>(cols) / static_cast<float>(rows);
    if (ratio > aspect) {
        return cv::Rect(0, 0, std::min(cols, static_cast<int>(static_cast<float>(rows) * aspect)), rows);
    }
    return cv::Rect(0, 0, cols, std::min(rows, static_cast<int>(static_cast<float>(cols) / aspect)));
}

cv::Rect QRCodeScanner::focusRect(int cols, int rows, float percent) {
    const int smaller = std::min(cols, rows);
    const float half = static_cast<float>(smaller) * percent / 2;
    const int x = static_cast<int>(static_cast<float>(cols / 2) - half);
    const int y = static_cast<int>(static_cast<float>(rows / 2) - half);
    const int side = static_cast<int>(static_cast<float>(smaller) * percent);
    return cv::Rect(x, y, side, side);
}

void QRCodeScanner::onShowImage(float) {
    cv::Mat turned;
    bool focus = false;
    {
        std::lock_guard<std::mutex> lock(m_imageMutex);
        if (!m_image.empty()) {
            cv::transpose(m_image, turned);
            cv::flip(turned, turned, 1);
            m_image = cv::Mat();
            focus = is_focus;
            is_focus = false;
        }
    }
    if (turned.empty()) {
        return;
    }
    const cv::Rect crop = cropRect(turned.cols, turned.rows, m_aspectRatio);
    if (crop.area() <= 0) {
        return;
    }
    cv::Mat cropped = turned(crop).clone();
    const cv::Rect square =
        focusRect(cropped.cols, cropped.rows, m_focusAreaPercent) & cv::Rect(0, 0, cropped.cols, cropped.rows);
    if (!focus || square.area() <= 0) {
        return;
    }
    cv::Mat grey;
    cv::cvtColor(cropped(square), grey, cv::COLOR_BGR2GRAY);
    cv::Mat rgba;
    cv::cvtColor(cropped, rgba, cv::COLOR_BGR2RGBA);
    {
        AutoLinuxLock lock(&m_displayLock);
        m_displayImage = rgba.clone();
    }
    scanImage(grey);
}

void QRCodeScanner::scanImage(cv::Mat&) {}

cv::Mat QRCodeScanner::displayImage() {
    AutoLinuxLock lock(&m_displayLock);
    return m_displayImage.clone();
}

void QRCodeScanner::checkDID(float) {
    std::string code;
    {
        AutoLinuxLock lock(&m_codeLock);
        code = m_codeString;
    }
    if (!code.empty()) {
        if (m_codeScannedCallback) {
            m_codeScannedCallback(code);
        }
        stop();
    }
    const cv::Mat shown = displayImage();
    if (shown.empty() || m_pPreview == nullptr) {
        return;
    }
    auto* image = new (std::nothrow) tess::Image();
    auto* texture = new (std::nothrow) tess::Texture2D();
    const ssize_t bytes = static_cast<ssize_t>(shown.rows) * shown.cols * 4;
    if (image != nullptr && texture != nullptr &&
        image->initWithRawData(shown.data, bytes, shown.cols, shown.rows, 8) && texture->initWithImage(image)) {
        m_pPreview->setTexture(texture);
        m_pPreview->setTextureRect(tess::Rect(0, 0, static_cast<float>(shown.cols), static_cast<float>(shown.rows)));
        const tess::Size size = getContentSize();
        m_pPreview->setScaleX(size.width / static_cast<float>(shown.cols));
        m_pPreview->setScaleY(size.height / static_cast<float>(shown.rows));
    }
    if (texture != nullptr) {
        texture->release();
    }
    if (image != nullptr) {
        image->release();
    }
}
