#include "engine/2d/Animation.h"

#include "engine/2d/SpriteFrame.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <new>

namespace tess {

// ------------------------------------------------------------- AnimationFrame

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    auto* frame = new (std::nothrow) AnimationFrame();
    if (frame == nullptr) return nullptr;
    (void)frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
    frame->autorelease();
    return frame;
}

AnimationFrame::~AnimationFrame() {
    if (_spriteFrame != nullptr) _spriteFrame->release();
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(userInfo);
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    if (frame != nullptr) frame->retain();
    if (_spriteFrame != nullptr) _spriteFrame->release();
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const {
    auto* copy = new AnimationFrame();
    SpriteFrame* spriteFrame = _spriteFrame != nullptr ? _spriteFrame->clone() : nullptr;
    (void)copy->initWithSpriteFrame(spriteFrame, _delayUnits, _userInfo);
    copy->autorelease();
    return copy;
}

// ------------------------------------------------------------------ Animation

namespace {

template <typename Init>
Animation* makeAnimation(Init init) {
    auto* animation = new Animation();
    init(animation);
    animation->autorelease();
    return animation;
}

} // namespace

Animation* Animation::create() {
    return makeAnimation([](Animation* a) { (void)a->init(); });
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    return makeAnimation([&](Animation* a) { (void)a->initWithSpriteFrames(frames, delay, loops); });
}

Animation* Animation::create(const Vector<AnimationFrame*>& arrayOfAnimationFrameNames, float delayPerUnit,
                             unsigned int loops) {
    return makeAnimation(
        [&](Animation* a) { (void)a->initWithAnimationFrames(arrayOfAnimationFrameNames, delayPerUnit, loops); });
}

bool Animation::init() {
    _loops = 1;
    _delayPerUnit = 0.0f;
    return true;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    _delayPerUnit = delay;
    _loops = loops;
    for (SpriteFrame* spriteFrame : frames) {
        AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMapNull);
        if (frame == nullptr) continue;
        _frames.pushBack(frame);
        _totalDelayUnits += 1.0f;
    }
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& arrayOfAnimationFrames, float delayPerUnit,
                                        unsigned int loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    setFrames(arrayOfAnimationFrames);
    for (AnimationFrame* frame : _frames) {
        _totalDelayUnits += frame->getDelayUnits();
    }
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* spriteFrame) {
    AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMapNull);
    if (frame == nullptr) return;
    _frames.pushBack(frame);
    _totalDelayUnits += 1.0f;
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache != nullptr ? cache->addImage(filename) : nullptr;
    if (texture == nullptr) {
        log("tess: Animation: can not load image %s; no frame added", filename.c_str());
        return;
    }
    Rect rect = Rect::ZERO;
    rect.size = texture->getContentSize();
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

float Animation::getDuration() const { return _totalDelayUnits * _delayPerUnit; }

Animation* Animation::clone() const {
    auto* copy = new Animation();
    (void)copy->initWithAnimationFrames(_frames, _delayPerUnit, _loops);
    copy->setRestoreOriginalFrame(_restoreOriginalFrame);
    copy->autorelease();
    return copy;
}

} // namespace tess
