#include "app/cameramode/CameraPlayer.h"

#include "app/common/Globals.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <new>

CameraPlayer* CameraPlayer::create() {
    auto* player = new (std::nothrow) CameraPlayer();
    if (player != nullptr && player->init()) {
        player->autorelease();
        return player;
    }
    delete player;
    return nullptr;
}

CameraPlayer* CameraPlayer::createLayout(tess::Size size) {
    CameraPlayer* player = create();
    if (player != nullptr) {
        player->setContentSize(size);
    }
    return player;
}

bool CameraPlayer::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    sprite = nullptr;
    paused = false;
    setContentSize(tess::Size(WINSIZE.height, WINSIZE.width));
    sprite = tess::Sprite::create(kPlaceholder);
    if (sprite == nullptr) {
        sprite = tess::Sprite::create();
    }
    if (sprite != nullptr) {
        fitSprite();
        addChild(sprite);
    }
    return true;
}

void CameraPlayer::fitSprite() {
    const tess::Size node = getContentSize();
    const tess::Size picture = sprite->getContentSize();
    if (picture.width > 0 && picture.height > 0) {
        sprite->setScale(std::max(node.width / picture.width, node.height / picture.height));
    }
    sprite->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    sprite->setPosition(tess::Vec2(node.width / 2, node.height / 2));
}

void CameraPlayer::setContentSize(const tess::Size& size) {
    tess::ui::Layout::setContentSize(size);
    if (sprite != nullptr) {
        fitSprite();
    }
}

void CameraPlayer::onEnter() {
    schedule([this](float dt) { showFrame(dt); }, kShowInterval, kShowKey);
    tess::ui::Layout::onEnter();
}

void CameraPlayer::onExit() {
    unschedule(kShowKey);
    tess::ui::Layout::onExit();
}

void CameraPlayer::updateFrame(const cv::Mat& rgba) {
    std::lock_guard<std::mutex> lock(frameLock);
    rgba.copyTo(frame);
}

void CameraPlayer::setPause(bool pause) {
    if (pause == paused.load()) {
        return;
    }
    paused = pause;
    if (pause) {
        std::lock_guard<std::mutex> lock(frameLock);
        switchFrame(kPlaceholder);
    }
}

void CameraPlayer::switchFrame(const std::string& path) {
    if (sprite == nullptr) {
        return;
    }
    if (tess::Texture2D* texture = tess::Director::getInstance()->getTextureCache()->addImage(path)) {
        sprite->setTexture(texture);
    }
}

void CameraPlayer::switchFrame(const unsigned char* bytes, long length, int width, int height, int bitsPerComponent) {
    if (!isRunning() || sprite == nullptr) {
        return;
    }
    auto* image = new (std::nothrow) tess::Image();
    auto* texture = new (std::nothrow) tess::Texture2D();
    if (image != nullptr && texture != nullptr &&
        image->initWithRawData(bytes, length, width, height, bitsPerComponent, false) &&
        texture->initWithImage(image)) {
        sprite->setTexture(texture);
    }
    if (texture != nullptr) {
        texture->release();
    }
    if (image != nullptr) {
        image->release();
    }
}

void CameraPlayer::showFrame(float /*dt*/) {
    if (paused.load()) {
        return;
    }
    std::lock_guard<std::mutex> lock(frameLock);
    if (frame.empty() || frame.type() != CV_8UC4) {
        return;
    }
    const long length = static_cast<long>(frame.rows) * frame.cols * 4;
    switchFrame(frame.data, length, frame.cols, frame.rows, 32);
}
