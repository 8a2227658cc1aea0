// Frame animations: a list of sprite frames (AnimationFrame), each shown for
// a number of delay units, with the length of one unit in seconds, a loop
// count and a flag asking for the sprite's earlier frame to come back at
// the end. Nothing here plays: the Animate action steps a sprite through an
// Animation using these accessors.
//
// Ownership: an AnimationFrame retains its sprite frame; an Animation's list
// retains its AnimationFrames. Clones of an Animation share the entry
// objects. Main thread only (textures are made through the texture cache).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/math/Geometry.h"

#include <string>

namespace tess {

class SpriteFrame;
class Texture2D;

class AnimationFrame : public Ref, public Clonable {
public:
    // Null when the allocation fails.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    AnimationFrame() = default;
    ~AnimationFrame() override;

    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    // Retains the new frame before releasing the old one.
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    // Handed on when the entry is shown; an empty map hands on nothing.
    const ValueMap& getUserInfo() const { return _userInfo; }
    ValueMap& getUserInfo() { return _userInfo; }
    void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }

    // A clone of the sprite frame, the same units and a copy of the user
    // information; a frame without a sprite frame clones to one without.
    AnimationFrame* clone() const override;

private:
    AnimationFrame(const AnimationFrame&) = delete;
    AnimationFrame& operator=(const AnimationFrame&) = delete;

    SpriteFrame* _spriteFrame = nullptr; // retained
    float _delayUnits = 0.0f;
    ValueMap _userInfo;
};

class Animation : public Ref, public Clonable {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                                             unsigned int loops = 1);
    static Animation* create(const Vector<AnimationFrame*>& arrayOfAnimationFrameNames, float delayPerUnit,
                             unsigned int loops = 1);

    Animation() = default;
    ~Animation() override = default;

    bool init();
    // Every sprite frame becomes an entry of 1.0 delay unit.
    bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f, unsigned int loops = 1);
    // The same entry objects, retained; their units are added to the total.
    bool initWithAnimationFrames(const Vector<AnimationFrame*>& arrayOfAnimationFrames, float delayPerUnit,
                                 unsigned int loops);

    void addSpriteFrame(SpriteFrame* frame);
    // A whole-texture frame of the file; a file that cannot be loaded adds
    // nothing (logged).
    void addSpriteFrameWithFile(const std::string& filename);
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    // One pass: total delay units times delay per unit.
    float getDuration() const;
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    // Replaces the list; the total delay units stay as they were.
    void setFrames(const Vector<AnimationFrame*>& frames) { _frames = frames; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restoreOriginalFrame) { _restoreOriginalFrame = restoreOriginalFrame; }
    unsigned int getLoops() const { return _loops; }

    // Shares the entry objects; the total is recomputed from them.
    Animation* clone() const override;

private:
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    Vector<AnimationFrame*> _frames;
    bool _restoreOriginalFrame = false;
    unsigned int _loops = 0;
};

} // namespace tess
