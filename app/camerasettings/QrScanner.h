// QRCodeScanner: a live preview of the computer's camera with a focus
// square in its middle, meant for reading a QR code that carries a device
// id. Frames come from the capture-only controller, which hands each NV12
// frame to updateImage on its capture thread; a worker thread takes the
// newest one every 40 ms, turns it a quarter turn clockwise, crops it to
// the widget's shape from the top-left corner, keeps an RGBA copy for the
// preview and gives the grey focus square to scanImage; the main thread
// puts the newest copy on the preview every 0.04 s.
//
// No decoder is part of the program: scanImage does nothing, so no code is
// ever reported and the code callback is never called.
//
// Threads: create, start, stop and the timer on the main thread;
// updateImage on the capture thread (one static slot shared by every
// scanner, so one scanner is fed at a time); onShowImage on the worker.
// The slot and its flag are guarded by m_imageMutex, the display copy by
// m_displayLock, the code by m_codeLock; no two are held at once.
#pragma once

#include "app/common/LinuxLock.h"
#include "engine/base/JoiningThread.h"
#include "engine/ui/UILayout.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class CameraController2;
namespace tess {
class Sprite;
}

class QRCodeScanner : public tess::ui::Layout {
public:
    static constexpr float kDefaultFocusAreaPercent = 0.6f;
    static constexpr float kTimerInterval = 0.04f;   // seconds, the preview upload
    static constexpr int kWorkerPauseMicros = 40000; // between two takes of the worker
    static constexpr float kClearSquareShare = 0.6666667f;

    [[nodiscard]] static QRCodeScanner* create(tess::Size size);

    ~QRCodeScanner() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void start();
    void stop();
    [[nodiscard]] bool IsRunning() const { return m_isRunning.load(); }
    void setFocusAreaPercent(float percent) { m_focusAreaPercent = percent; }
    void setCodeStringScannedCallBack(std::function<void(std::string)> callback) {
        m_codeScannedCallback = std::move(callback);
    }

    // The capture thread's sinks: an NV12 frame ((height x 1.5) rows), or
    // an NV21 buffer of length bytes.
    static void updateImage(cv::Mat frame);
    static void imageFeed(int width, int height, char* data, long length, bool focus);

    void onShowImage(float dt);
    void scanImage(cv::Mat& grey);
    void checkDID(float dt);
    static void ScannerData(void* scanner);

    // The crop of a turned frame of cols x rows for a widget of aspect
    // (width / height), from the top-left corner.
    [[nodiscard]] static cv::Rect cropRect(int cols, int rows, float aspect);
    // The focus square inside a crop of cols x rows.
    [[nodiscard]] static cv::Rect focusRect(int cols, int rows, float percent);

    // ---- read by tests ----------------------------------------------------
    [[nodiscard]] tess::Sprite* getPreview() const { return m_pPreview; }
    [[nodiscard]] cv::Mat displayImage();
    [[nodiscard]] bool hasController() const { return m_pController != nullptr; }

protected:
    QRCodeScanner() = default;
    void initContentSize(tess::Size size);

private:
    tess::Sprite* m_pPreview = nullptr; // child of the widget
    std::atomic<bool> m_isRunning{false};
    std::function<void(std::string)> m_codeScannedCallback;
    float m_aspectRatio = 1.0f; // written before the worker starts, then only read
    float m_focusAreaPercent = kDefaultFocusAreaPercent;
    CameraController2* m_pController = nullptr; // owned
    std::string m_codeString;                   // m_codeLock
    LinuxLock m_codeLock;
    cv::Mat m_displayImage; // m_displayLock
    LinuxLock m_displayLock;
    // The worker; not joinable while stopped. Last, so that what it reads
    // outlives it.
    tess::JoiningThread m_worker;

public:
    static cv::Mat m_image; // m_imageMutex
    static std::mutex m_imageMutex;
    static bool is_focus;   // m_imageMutex
};
