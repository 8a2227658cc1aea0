// The cross-fade between two snapshots taken into off-screen textures.
#include "engine/2d/TransitionScene.h"

#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Layer.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <GL/glew.h>

#include <new>

namespace tess {

// Takes one still picture of each scene as the transition enters, lays the outgoing picture over
// the incoming one and fades it away. onEnter starts that fade on the upper sprite only after both
// pictures hang under one tagged layer, and the scenes are swapped just before the finish call.
// onExit takes the layer off by its tag. When a picture cannot be made, the swap and the finish
// happen at once inside onEnter.
TransitionCrossFade* TransitionCrossFade::create(float t, Scene* scene) {
    auto* transition = new (std::nothrow) TransitionCrossFade();
    if (transition && transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

void TransitionCrossFade::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {
    // Only the snapshot layer, a child, is drawn.
}

namespace {

// A window-sized snapshot of the scene, centred in the window; null when
// no off-screen texture can be made.
RenderTexture* snapshot(Scene* scene, const Size& size) {
    RenderTexture* texture = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                                   Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8);
    if (!texture) {
        return nullptr;
    }
    texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->setPosition(size.width / 2, size.height / 2);
    texture->setAnchorPoint(Vec2(0.5f, 0.5f));
    // What is visited between begin and end lands in the texture instead of the window. This
    // happens once, so movement in a scene after this point does not show in the fade.
    texture->begin();
    scene->visit();
    texture->end();
    return texture;
}

} // namespace

void TransitionCrossFade::onEnter() {
    TransitionScene::onEnter();
    const Size size = Director::getInstance()->getWinSize();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0));
    RenderTexture* inTexture = snapshot(_inScene, size);
    // Skipped when the first snapshot failed, so testing outTexture alone below covers both.
    RenderTexture* outTexture = inTexture ? snapshot(_outScene, size) : nullptr;
    if (!layer || !outTexture) {
        log("TransitionCrossFade: no off-screen texture, the scenes are swapped without fading");
        hideOutShowIn();
        finish();
        return;
    }
    inTexture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    // The incoming picture is added to what lies beneath it; the outgoing one is then blended by
    // its alpha. As its opacity falls from 255 to 0, the weight left to the picture below rises to
    // one.
    outTexture->getSprite()->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);
    runOwnAction(outTexture->getSprite(),
                 Sequence::create(FadeTo::create(_duration, 0), CallFunc::create([this]() { hideOutShowIn(); }),
                                  finishCall(), nullptr));
    addChild(layer, 2, kFadeLayerTag);
}

void TransitionCrossFade::onExit() {
    // There is no layer to remove when onEnter took the path without fading.
    if (getChildByTag(kFadeLayerTag)) {
        removeChildByTag(kFadeLayerTag, false);
    }
    TransitionScene::onExit();
}

} // namespace tess
