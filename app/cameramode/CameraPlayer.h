// The camera-mode page's live preview: one sprite over the whole node that
// shows the newest picture the motion detector examined. The detector hands
// frames in (RGBA, at most 480 wide) through updateFrame from its own
// thread; a 0.04 s timer on the node uploads the newest one as the sprite's
// texture while the node is on stage and not paused. Paused, the node shows
// "video_placeholder.png", and the detector skips preparing preview frames.
//
// Every frame texture keeps the placeholder's rectangle, so frames are drawn
// stretched over it and the fit computed from the placeholder (covering the
// node, centred) holds for them too.
//
// Threads: updateFrame and getPause from any thread; the rest on the main
// thread. The frame lock serialises the copy in and the upload.
#pragma once

#include "app/cameramode/VideoDetecter.h"
#include "engine/ui/UILayout.h"

#include <atomic>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>

namespace tess {
class Sprite;
}

class CameraPlayer : public tess::ui::Layout, public CameraPreview {
public:
    static constexpr float kShowInterval = 0.04f;
    static constexpr const char* kPlaceholder = "video_placeholder.png";
    static constexpr const char* kShowKey = "CameraPlayer::showFrame";

    // create, then the size; autoreleased, or null.
    [[nodiscard]] static CameraPlayer* createLayout(tess::Size size);
    [[nodiscard]] static CameraPlayer* create();

    bool init() override;
    void setContentSize(const tess::Size& size) override;
    void onEnter() override;
    void onExit() override;

    // Detector thread: a deep copy becomes the newest frame.
    void updateFrame(const cv::Mat& rgba) override;
    bool getPause() override { return paused.load(); }
    void setPause(bool pause);

    // Shows an image file.
    void switchFrame(const std::string& path);
    // While running: shows raw RGBA bytes of the given size; any failure
    // leaves the sprite as it was.
    void switchFrame(const unsigned char* bytes, long length, int width, int height, int bitsPerComponent);
    // The 0.04 s timer.
    void showFrame(float dt);

    tess::Sprite* getSprite() const { return sprite; }

protected:
    CameraPlayer() = default;
    ~CameraPlayer() override = default;

private:
    // Scale to cover the node, anchored in the middle, centred.
    void fitSprite();

    tess::Sprite* sprite = nullptr; // child of the node
    std::mutex frameLock;
    cv::Mat frame; // frameLock
    std::atomic<bool> paused{false};
};
