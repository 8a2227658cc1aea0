#include "engine/ui/UIEditBoxImplLinux.h"

#include <new>

namespace tess {
namespace ui {

EditBoxImpl* __createSystemEditBox(EditBox* editBox) {
    return new (std::nothrow) EditBoxImplLinux(editBox);
}

EditBoxImplLinux::EditBoxImplLinux(EditBox* editBox) : EditBoxImpl(editBox) {}

EditBoxImplLinux::~EditBoxImplLinux() = default;

bool EditBoxImplLinux::initWithSize(const Size&) { return true; }
void EditBoxImplLinux::setFont(const char*, int) {}
void EditBoxImplLinux::setFontColor(const Color4B&) {}
void EditBoxImplLinux::setPlaceholderFont(const char*, int) {}
void EditBoxImplLinux::setPlaceholderFontColor(const Color4B&) {}
void EditBoxImplLinux::setInputMode(EditBox::InputMode) {}
void EditBoxImplLinux::setInputFlag(EditBox::InputFlag) {}
void EditBoxImplLinux::setMaxLength(int maxLength) { _maxLength = maxLength; }
void EditBoxImplLinux::setReturnType(EditBox::KeyboardReturnType) {}
void EditBoxImplLinux::setText(const char* text) { _text = text ? text : ""; }
void EditBoxImplLinux::setPlaceHolder(const char*) {}
void EditBoxImplLinux::doAnimationWhenKeyboardMove(float, float) {}
void EditBoxImplLinux::openKeyboard() {}
void EditBoxImplLinux::closeKeyboard() {}
void EditBoxImplLinux::setPosition(const Vec2&) {}
void EditBoxImplLinux::setVisible(bool) {}
void EditBoxImplLinux::setContentSize(const Size&) {}
void EditBoxImplLinux::setAnchorPoint(const Vec2&) {}
void EditBoxImplLinux::draw(Renderer*, const Mat4&, bool) {}
void EditBoxImplLinux::onEnter() {}

} // namespace ui
} // namespace tess
