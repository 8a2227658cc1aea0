// Label drawing: colour and opacity of the letter quads, the blend function,
// the shader program of each effect, outline, glow and shadow, the visit
// with the shadow's transform, culling, the two render paths of the atlas
// back ends (a custom command setting the label uniforms, or one quad
// command for bitmap fonts and char maps), and the two sprites of a
// system-font label.
#include "engine/2d/Label.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Camera.h"
#include "engine/2d/ChildVisit.h"
#include "engine/2d/FontAtlas.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

#include <GL/glew.h>

#include <new>

namespace tess {
namespace {

float contentScale() {
    return Director::getInstance()->getContentScaleFactor();
}

Color4F toColor4F(const Color4B& color) {
    return Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// Truncates and does not clamp, so the component has to lie between 0 and 1; 0.5 gives 127.
uint8_t toByte(float component) {
    return uint8_t(int(component * 255));
}

} // namespace

// ---- colour ----

void Label::setTextColor(const Color4B& color) {
    TESS_CHECK(_currentLabelType == LabelType::TTF || _currentLabelType == LabelType::STRING_TEXTURE,
               "Only supported system font and ttf!");
    // A system font's colour is drawn into the texture, so a change means a rebuild at the next
    // visit. A TTF label keeps its glyphs: onDraw passes _textColorF to the shader as a uniform.
    if (_currentLabelType == LabelType::STRING_TEXTURE && _textColor != color) {
        _contentDirty = true;
        FrameDirty::mark();
    }
    _textColor = color;
    _textColorF = toColor4F(color);
}

// Writes the displayed colour and opacity into the four corners of each quad of each page atlas.
// The text colour plays no part here. Without batch nodes there are no quads to colour.
void Label::updateColor() {
    FrameDirty::mark();
    if (_batchNodes.empty()) {
        return;
    }
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Here the opacity scales the colour channels as well as filling the alpha: red 200 at opacity
    // 128 becomes int(200 * 128 / 255.0) = 100.
    if (_opacityModifyRGB) {
        const float scale = _displayedOpacity / 255.0f;
        color.r = uint8_t(int(color.r * scale));
        color.g = uint8_t(int(color.g * scale));
        color.b = uint8_t(int(color.b * scale));
    }
    for (SpriteBatchNode* batchNode : _batchNodes) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        const ssize_t count = atlas->getTotalQuads();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        for (ssize_t index = 0; index < count; ++index) {
            V3F_C4B_T2F_Quad& quad = quads[index];
            quad.bl.colors = color;
            quad.br.colors = color;
            quad.tl.colors = color;
            quad.tr.colors = color;
            atlas->updateQuad(&quad, index);
        }
    }
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB) {
    FrameDirty::mark();
    if (isOpacityModifyRGB != _opacityModifyRGB) {
        _opacityModifyRGB = isOpacityModifyRGB;
        updateColor();
    }
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    // The base call comes first because it refreshes _displayedColor, which the sprites and
    // letters then take as their parent colour.
    Node::updateDisplayedColor(parentColor);
    if (_textSprite != nullptr) {
        _textSprite->updateDisplayedColor(_displayedColor);
        // The shadow sprite is made only when there is a text sprite, hence the nested test.
        if (_shadowSprite != nullptr) {
            _shadowSprite->updateDisplayedColor(_displayedColor);
        }
    }
    for (auto& entry : _letters) {
        entry.second->updateDisplayedColor(_displayedColor);
    }
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite != nullptr) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowSprite != nullptr) {
            _shadowSprite->updateDisplayedOpacity(_displayedOpacity);
        }
    }
    for (auto& entry : _letters) {
        entry.second->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    // Tells the functions that create the system-font sprites to apply _blendFunc to a sprite made
    // later; without the mark it keeps the blend function it was created with.
    _blendFuncDirty = true;
    FrameDirty::mark();
    if (_textSprite != nullptr) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowSprite != nullptr) {
            _shadowSprite->setBlendFunc(blendFunc);
        }
    }
}

// ---- scene-graph overrides ----

void Label::setCameraMask(unsigned short mask, bool applyChildren) {
    FrameDirty::mark();
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite != nullptr) {
        _textSprite->setCameraMask(mask, applyChildren);
    }
    if (_shadowSprite != nullptr) {
        _shadowSprite->setCameraMask(mask, applyChildren);
    }
}

void Label::setGlobalZOrder(float globalZOrder) {
    FrameDirty::mark();
    Node::setGlobalZOrder(globalZOrder);
    if (_textSprite != nullptr) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowSprite != nullptr) {
            _shadowSprite->setGlobalZOrder(globalZOrder);
        }
    }
}

void Label::removeChild(Node* child, bool cleanup) {
    FrameDirty::mark();
    Node::removeChild(child, cleanup);
    // A child may also be listed in _letters. Its entry must go with it, or later colour updates
    // and updateLetterSpriteTransforms would still call through the pointer. The search compares
    // addresses only and does not touch the child after the base call.
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
}

void Label::removeAllChildrenWithCleanup(bool cleanup) {
    FrameDirty::mark();
    Node::removeAllChildrenWithCleanup(cleanup);
    _letters.clear();
}

// ---- effects ----

void Label::updateShaderProgram() {
    FrameDirty::mark();
    // Stays null for GLOW without a distance field; the label then keeps its present program, and
    // only the text colour's location is read again.
    const char* programName = nullptr;
    bool readEffectColor = false;
    switch (_currentEffect) {
    case LabelEffect::NORMAL:
        if (_useDistanceField) {
            programName = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
        } else if (_useA8Shader) {
            programName = GLProgram::SHADER_NAME_LABEL_NORMAL;
        } else if (_shadowEnabled) {
            // With a shadow, a bitmap-font or char-map label goes through onDraw, which sets one
            // matrix for the shadow and another for the text, so the program has to apply it.
            // Without a shadow, draw hands quads and transform to the renderer in a quad command,
            // and the variant without the matrix serves.
            programName = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
        } else {
            programName = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
        }
        break;
    case LabelEffect::OUTLINE:
        programName = GLProgram::SHADER_NAME_LABEL_OUTLINE;
        readEffectColor = true;
        break;
    case LabelEffect::GLOW:
        if (_useDistanceField) {
            programName = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
            readEffectColor = true;
        }
        break;
    default:
        return;
    }
    if (programName != nullptr) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(programName));
    }
    GLProgram* program = getGLProgram();
    if (program == nullptr) {
        return;
    }
    // Uniform locations belong to one linked program, so they are looked up again whenever the
    // program may have changed.
    if (readEffectColor) {
        _uniformEffectColor = glGetUniformLocation(program->getProgram(), "u_effectColor");
    }
    _uniformTextColor = glGetUniformLocation(program->getProgram(), "u_textColor");
}

// The order of the assignments matters: createShadowSpriteForSystemFont reads _shadowOffset,
// _shadowColor3B and _shadowAlpha, so these are set first, while _shadowColor4F has to keep the
// old colour until it has been compared with the new one. The blur radius is ignored.
void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/) {
    _shadowEnabled = true;
    _shadowDirty = true;
    FrameDirty::mark();
    const float scale = contentScale();
    _shadowOffset.width = offset.width * scale;
    _shadowOffset.height = offset.height * scale;
    _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowAlpha = shadowColor.a;

    // With a rebuild pending, a sprite made now would show outdated text, so only the settings are
    // stored.
    if (!_systemFontDirty && !_contentDirty && _textSprite != nullptr) {
        const FontDefinition fontDef = getFontDefinition();
        if (_shadowSprite != nullptr) {
            const Color4B previous(toByte(_shadowColor4F.r), toByte(_shadowColor4F.g),
                                   toByte(_shadowColor4F.b), toByte(_shadowColor4F.a));
            // The colour is part of the shadow's texture, so a new colour needs a new sprite,
            // whereas a new offset only moves the present one.
            if (shadowColor != previous) {
                _shadowSprite->release();
                // Cleared before the create call, which can return early without assigning; the
                // member would otherwise still point to the released sprite.
                _shadowSprite = nullptr;
                createShadowSpriteForSystemFont(fontDef);
            } else {
                _shadowSprite->setPosition(_shadowOffset.width, _shadowOffset.height);
            }
        } else {
            createShadowSpriteForSystemFont(fontDef);
        }
    }
    _shadowColor4F = toColor4F(shadowColor);

    if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    }
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    TESS_CHECK(_currentLabelType == LabelType::STRING_TEXTURE || _currentLabelType == LabelType::TTF,
               "Only supported system font and TTF!");
    // A size of zero or less does nothing unless an outline is already on.
    if (outlineSize <= 0 && _currentEffect != LabelEffect::OUTLINE) {
        return;
    }
    if (_currentLabelType == LabelType::TTF) {
        _effectColor = toColor4F(outlineColor);
        // The font is configured again only for a new positive size. For a change of colour alone
        // _effectColor is enough, since onDraw passes it as a uniform.
        if (outlineSize > 0 && _fontConfig.outlineSize != outlineSize) {
            _ttfConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            (void)setTTFConfig(config);
        }
        return;
    }
    const Color4F color = toColor4F(outlineColor);
    // A system font has its outline drawn into the texture, so any change costs a rebuild;
    // repeating the same colour and size costs none.
    if (_effectColor != color || _outlineSize != float(outlineSize)) {
        _effectColor = color;
        _outlineSize = float(outlineSize);
        _currentEffect = LabelEffect::OUTLINE;
        _contentDirty = true;
        FrameDirty::mark();
    }
}

void Label::enableGlow(const Color4B& glowColor) {
    if (_currentLabelType != LabelType::TTF) {
        return;
    }
    // Glow is drawn from a distance-field font, so the font is switched to one when needed, and
    // its outline is dropped in the same step.
    if (!_fontConfig.distanceFieldEnabled) {
        _ttfConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        (void)setTTFConfig(config);
        _contentDirty = true;
        FrameDirty::mark();
    }
    // Has to be set before updateShaderProgram, which chooses the program by _currentEffect.
    _currentEffect = LabelEffect::GLOW;
    _effectColor = toColor4F(glowColor);
    updateShaderProgram();
}

void Label::disableEffect() {
    FrameDirty::mark();
    // Glow and outline share _currentEffect, so at most one of the first two calls has work to do.
    // The shadow has a flag of its own and can accompany either.
    disableEffect(LabelEffect::GLOW);
    disableEffect(LabelEffect::OUTLINE);
    disableEffect(LabelEffect::SHADOW);
}

void Label::disableEffect(LabelEffect effect) {
    FrameDirty::mark();
    switch (effect) {
    case LabelEffect::NORMAL:
        break;
    case LabelEffect::OUTLINE:
        if (_currentEffect == LabelEffect::OUTLINE) {
            if (_currentLabelType == LabelType::TTF) {
                _ttfConfig config = _fontConfig;
                // The outline size is part of the TTF configuration, so it goes back to 0 there as
                // well; a system-font label needs only the rebuild marked below.
                config.outlineSize = 0;
                (void)setTTFConfig(config);
            }
            _currentEffect = LabelEffect::NORMAL;
            _contentDirty = true;
            FrameDirty::mark();
        }
        break;
    case LabelEffect::SHADOW:
        if (_shadowEnabled) {
            _shadowEnabled = false;
            if (_shadowSprite != nullptr) {
                // Gives back the reference taken by the retain in createShadowSpriteForSystemFont.
                _shadowSprite->release();
                _shadowSprite = nullptr;
            }
        }
        break;
    case LabelEffect::GLOW:
        if (_currentEffect == LabelEffect::GLOW) {
            _currentEffect = LabelEffect::NORMAL;
            // The font configuration is left as it is, so a change of program is enough and no
            // rebuild is marked.
            updateShaderProgram();
        }
        break;
    case LabelEffect::ALL:
        disableEffect(LabelEffect::SHADOW);
        disableEffect(LabelEffect::GLOW);
        disableEffect(LabelEffect::OUTLINE);
        break;
    }
}

// ---- visit and draw ----

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An empty text does not stop the visit while there are children to draw.
    if (!_visible || (_utf8Text.empty() && _children.empty())) {
        return;
    }
    if (_systemFontDirty || _contentDirty) {
        // The setters above only mark the content dirty, so several changes in a row cost one
        // rebuild here. It comes before the sprites, atlases and size are read below.
        updateContent();
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    if (!_utf8Text.empty() && _shadowEnabled &&
        (_shadowDirty || (flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY)) != 0)) {
        // The shadow's transform is that of the label moved by the shadow offset, so the position
        // is shifted for one call of transform and then put back: a label at (100, 50) with offset
        // (2, -2) is computed at (102, 48). The dirty flags are set both times, first so that the
        // shifted position is used at all, then so that the matrix built from it is not taken for
        // the label's own.
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        _transformDirty = _inverseDirty = true;
        FrameDirty::mark();
        _shadowTransform = transform(parentTransform);
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        _transformDirty = _inverseDirty = true;
        FrameDirty::mark();
        _shadowDirty = false;
    }

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // The children and the text sprite have camera masks of their own and may be visible where the
    // label is not, so the visit ends early only when there are none.
    if (_children.empty() && _textSprite == nullptr && !visibleByCamera) {
        return;
    }

    // Paired with the popMatrix at the end; a return added in between would leave the stack one
    // matrix too deep.
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    if (_children.empty()) {
        drawSelf(visibleByCamera, renderer, flags);
    } else {
        sortAllChildren();
        // The label's own text is drawn between the two groups of children; i is the index at
        // which the second group starts.
        const ssize_t i = visitChildrenBelowZero(_children, renderer, _modelViewTransform, flags);
        drawSelf(visibleByCamera, renderer, flags);
        visitChildrenFrom(_children, i, renderer, _modelViewTransform, flags);
    }

    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Label::drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags) {
    if (_textSprite != nullptr) {
        // The shadow is visited first so that the text lies over it.
        if (_shadowSprite != nullptr) {
            _shadowSprite->visit(renderer, _modelViewTransform, flags);
        }
        _textSprite->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera && !_utf8Text.empty()) {
        draw(renderer, _modelViewTransform, flags);
    }
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_batchNodes.empty() || _letterCount < 1) {
        return;
    }
    const bool transformUpdated = (flags & FLAGS_TRANSFORM_DIRTY) != 0;

    const Camera* visitingCamera = Camera::getVisitingCamera();
    const Camera* defaultCamera = Camera::getDefaultCamera();
    // For the default camera the bounds test runs only when the label's transform or the camera's
    // view projection has changed, and the last answer is used otherwise. For another camera it
    // runs at each draw.
    if (visitingCamera == defaultCamera) {
        if (transformUpdated || (visitingCamera != nullptr && visitingCamera->isViewProjectionUpdated())) {
            _insideBounds = renderer->checkVisibility(transform, _contentSize);
        }
    } else {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) {
        return;
    }

    // Only a bitmap-font or char-map label without a shadow can go out as a single quad command;
    // the others need uniforms, or a second matrix, set at the moment of drawing.
    if (_shadowEnabled ||
        (_currentLabelType != LabelType::BMFONT && _currentLabelType != LabelType::CHARMAP)) {
        _customCommand.init(_globalZOrder, transform, flags);
        // The renderer runs this after draw has returned, so the transform is captured by value.
        // The label is captured as a plain pointer and has to be alive until the command has run.
        _customCommand.func = [this, transform, transformUpdated]() { onDraw(transform, transformUpdated); };
        renderer->addCommand(&_customCommand);
        return;
    }

    // Brings the quads of the letter sprites up to date before the command takes the atlas's quad
    // pointer and count.
    updateLetterSpriteTransforms();
    TextureAtlas* atlas = _batchNodes.at(0)->getTextureAtlas();
    _quadCommand.init(_globalZOrder, atlas->getTexture()->getName(), getGLProgramState(), _blendFunc,
                      atlas->getQuads(), atlas->getTotalQuads(), transform, flags);
    renderer->addCommand(&_quadCommand);
}

void Label::updateLetterSpriteTransforms() {
    for (auto& entry : _letters) {
        entry.second->updateTransform();
    }
}

void Label::drawPageAtlases() {
    for (SpriteBatchNode* batchNode : _batchNodes) {
        batchNode->getTextureAtlas()->drawQuads();
    }
}

void Label::onDraw(const Mat4& transform, bool /*transformUpdated*/) {
    GLProgram* program = getGLProgram();
    if (program == nullptr) {
        return;
    }
    // OpenGL sets uniforms on the program in use, so this precedes the shadow pass as well as the
    // text pass.
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    // The shadow is drawn first, beneath the text, and leaves its own matrix and colours in the
    // uniforms; this is why they are set again afterwards.
    if (_shadowEnabled) {
        onDrawShadow(program);
    }
    program->setUniformsForBuiltins(transform);
    updateLetterSpriteTransforms();

    if (_currentLabelType == LabelType::TTF) {
        switch (_currentEffect) {
        case LabelEffect::OUTLINE:
            program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g,
                                              _textColorF.b, _textColorF.a);
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColor.r, _effectColor.g,
                                              _effectColor.b, _effectColor.a);
            // Draws the outline pass. The effect alpha of 0 set next then holds for the
            // drawPageAtlases at the end of the method, so an outlined label draws its atlases
            // twice.
            drawPageAtlases();
            // The second pass draws the fill alone.
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColor.r, _effectColor.g,
                                              _effectColor.b, 0.0f);
            break;
        case LabelEffect::GLOW:
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColor.r, _effectColor.g,
                                              _effectColor.b, _effectColor.a);
            program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g,
                                              _textColorF.b, _textColorF.a);
            break;
        case LabelEffect::NORMAL:
            program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g,
                                              _textColorF.b, _textColorF.a);
            break;
        default:
            break;
        }
    }
    drawPageAtlases();
}

void Label::onDrawShadow(GLProgram* glProgram) {
    if (_currentLabelType == LabelType::TTF) {
        glProgram->setUniformLocationWith4f(_uniformTextColor, _shadowColor4F.r, _shadowColor4F.g,
                                            _shadowColor4F.b, _shadowColor4F.a);
        // Only the outline and glow programs have had the effect colour's location looked up by
        // updateShaderProgram. Giving it the shadow colour makes the outline or glow cast a shadow
        // of the same colour as the letters.
        if (_currentEffect == LabelEffect::OUTLINE || _currentEffect == LabelEffect::GLOW) {
            glProgram->setUniformLocationWith4f(_uniformEffectColor, _shadowColor4F.r, _shadowColor4F.g,
                                                _shadowColor4F.b, _shadowColor4F.a);
        }
        glProgram->setUniformsForBuiltins(_shadowTransform);
        updateLetterSpriteTransforms();
        drawPageAtlases();
        return;
    }
    // The colour of these labels sits in the quads instead of a uniform, so it is changed for the
    // shadow pass and put back afterwards. The node's own colour is saved, since that is what
    // setColor takes.
    const Color3B oldColor = _realColor;
    const uint8_t oldOpacity = _displayedOpacity;
    // updateColor builds the quads' colour from _displayedOpacity, so the opacity is changed
    // before setColor, both here and when the old values return.
    _displayedOpacity = _shadowAlpha;
    setColor(_shadowColor3B);

    glProgram->setUniformsForBuiltins(_shadowTransform);
    updateLetterSpriteTransforms();
    drawPageAtlases();

    _displayedOpacity = oldOpacity;
    setColor(oldColor);
}

// ---- system font ----

void Label::createSpriteForSystemFont(const FontDefinition& fontDef) {
    _currentLabelType = LabelType::STRING_TEXTURE;
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) {
        return;
    }
    (void)texture->initWithString(wellFormedText(_utf8Text).c_str(), fontDef);
    _textSprite = Sprite::createWithTexture(texture);
    if (_textSprite != nullptr) {
        _textSprite->setCameraMask(getCameraMask());
        _textSprite->setGlobalZOrder(getGlobalZOrder());
        _textSprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        setContentSize(_textSprite->getContentSize());
    }
    // Gives back the reference from new. A sprite keeps the texture alive by its own reference; if
    // none was made, this frees the texture.
    texture->release();
    if (_textSprite == nullptr) {
        return;
    }
    // Applied only when setBlendFunc has marked a choice.
    if (_blendFuncDirty) {
        _textSprite->setBlendFunc(_blendFunc);
    }
    // The label stores a plain pointer, so it takes a reference of its own to keep the sprite
    // beyond the current autorelease cycle.
    _textSprite->retain();
    // A new sprite knows nothing of the label's tint and opacity; without these calls it would
    // show its own until the next change.
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

void Label::createShadowSpriteForSystemFont(const FontDefinition& fontDef) {
    // The text sprite has to be created first, since its texture may be shared below.
    if (_textSprite == nullptr) {
        return;
    }
    // With no stroke and a fill that already has the shadow's colour and alpha, the shadow would
    // look just like the text, so one texture serves both. Otherwise the text is rendered again
    // with fill and stroke both in the shadow's colour.
    if (!fontDef._stroke._strokeEnabled && fontDef._fillColor == _shadowColor3B &&
        fontDef._fillAlpha == _shadowAlpha) {
        _shadowSprite = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadowFontDefinition = fontDef;
        shadowFontDefinition._fillColor = _shadowColor3B;
        shadowFontDefinition._fillAlpha = _shadowAlpha;
        shadowFontDefinition._stroke._strokeColor = _shadowColor3B;
        shadowFontDefinition._stroke._strokeAlpha = _shadowAlpha;
        auto* texture = new (std::nothrow) Texture2D();
        if (texture == nullptr) {
            return;
        }
        (void)texture->initWithString(wellFormedText(_utf8Text).c_str(), shadowFontDefinition);
        _shadowSprite = Sprite::createWithTexture(texture);
        texture->release();
    }
    if (_shadowSprite == nullptr) {
        return;
    }
    if (_blendFuncDirty) {
        _shadowSprite->setBlendFunc(_blendFunc);
    }
    _shadowSprite->setCameraMask(getCameraMask());
    _shadowSprite->setGlobalZOrder(getGlobalZOrder());
    _shadowSprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // The text sprite is anchored at the same corner and gets no position, so the offset alone is
    // the distance between the two.
    _shadowSprite->setPosition(_shadowOffset.width, _shadowOffset.height);
    _shadowSprite->retain();
    _shadowSprite->updateDisplayedColor(_displayedColor);
    _shadowSprite->updateDisplayedOpacity(_displayedOpacity);
}

} // namespace tess
