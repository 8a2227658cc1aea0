// tess::ui::EditBoxImplLinux: the edit box's text field on the Linux
// desktop, drawn by the engine inside the box.
#pragma once

#include "engine/ui/UIEditBox.h"

#include <string>

namespace tess {
namespace ui {

class EditBoxImplLinux : public EditBoxImpl {
public:
    explicit EditBoxImplLinux(EditBox* editBox);
    ~EditBoxImplLinux() override;

    bool initWithSize(const Size& size) override;
    void setFont(const char* fontName, int fontSize) override;
    void setFontColor(const Color4B& color) override;
    void setPlaceholderFont(const char* fontName, int fontSize) override;
    void setPlaceholderFontColor(const Color4B& color) override;
    void setInputMode(EditBox::InputMode inputMode) override;
    void setInputFlag(EditBox::InputFlag inputFlag) override;
    void setMaxLength(int maxLength) override;
    int getMaxLength() override { return _maxLength; }
    void setReturnType(EditBox::KeyboardReturnType returnType) override;
    bool isEditing() override { return _editing; }
    void setText(const char* text) override;
    const char* getText() override { return _text.c_str(); }
    void setPlaceHolder(const char* text) override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override;
    void openKeyboard() override;
    void closeKeyboard() override;
    void setPosition(const Vec2& pos) override;
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void draw(Renderer* renderer, const Mat4& transform, bool transformDirty) override;
    void onEnter() override;

private:
    std::string _text;
    int _maxLength = -1;
    bool _editing = false;
};

} // namespace ui
} // namespace tess
