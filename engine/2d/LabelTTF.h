// tess::LabelTTF: the older system-font text node. It draws nothing itself:
// it owns one inner Label as its child, forwards every text operation to it
// and takes the inner label's content size as its own (at once when asked
// for its size, at the next visit otherwise). Colour and opacity cascade to
// the inner label. Main thread only.
#pragma once

#include "engine/2d/Label.h"
#include "engine/2d/Node.h"
#include "engine/platform/Device.h"

#include <string>

namespace tess {

class LabelTTF : public Node, public LabelProtocol, public BlendProtocol {
public:
    static LabelTTF* create();
    static LabelTTF* create(const std::string& string, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size::ZERO,
                            TextHAlignment hAlignment = TextHAlignment::CENTER,
                            TextVAlignment vAlignment = TextVAlignment::TOP);
    static LabelTTF* createWithFontDefinition(const std::string& string, FontDefinition& textDefinition);

    LabelTTF();
    ~LabelTTF() override;

    // "<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>".
    std::string getDescription() const override;
    const Size& getContentSize() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    Rect getBoundingBox() const override;

    void setString(const std::string& label) override;
    const std::string& getString() const override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    virtual void setFlippedX(bool flippedX);
    virtual void setFlippedY(bool flippedY);

    bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size::ZERO,
                        TextHAlignment hAlignment = TextHAlignment::CENTER,
                        TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithStringAndTextDefinition(const std::string& string, FontDefinition& textDefinition);

    void setTextDefinition(const FontDefinition& theDefinition);
    // The inner label's current definition, kept in this node.
    const FontDefinition& getTextDefinition();

    // The last argument of these five has no effect.
    void enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur,
                      bool mustUpdateTexture = true);
    void disableShadow(bool mustUpdateTexture = true);
    void enableStroke(const Color3B& strokeColor, float strokeSize, bool mustUpdateTexture = true);
    void disableStroke(bool mustUpdateTexture = false);
    void setFontFillColor(const Color3B& tintColor, bool mustUpdateTexture = true);

    TextHAlignment getHorizontalAlignment() const;
    void setHorizontalAlignment(TextHAlignment alignment);
    TextVAlignment getVerticalAlignment() const;
    void setVerticalAlignment(TextVAlignment verticalAlignment);
    const Size& getDimensions() const;
    void setDimensions(const Size& dim);
    float getFontSize() const;
    void setFontSize(float fontSize);
    const std::string& getFontName() const;
    void setFontName(const std::string& fontName);

    Label* getRenderLabel() const { return _renderLabel; }

protected:
    Label* _renderLabel = nullptr; // a child
    bool _contentDirty = false;
    FontDefinition _fontDefinition;

private:
    LabelTTF(const LabelTTF&) = delete;
    LabelTTF& operator=(const LabelTTF&) = delete;
};

} // namespace tess
