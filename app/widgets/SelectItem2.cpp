/*
 * Lays out a tile once, in init, and lets the icon, the texts and the colour be replaced later.
 * Which of the two strings are empty at creation decides the positions, the font size and which
 * text widgets exist, and the update methods do not revisit that choice.
 */
#include "app/widgets/SelectItem2.h"

#include "app/common/Globals.h"
#include "engine/base/CreateAutoreleased.h"

#include <new>

namespace {
// Gives a point on the tile's vertical centre line, at a fraction of the height from the bottom:
// 200 by 100 with 0.65 gives (100, 65).
tess::Vec2 at(float width, float height, double fraction) {
    return tess::Vec2(width / 2, static_cast<float>(static_cast<double>(height) * fraction));
}
} // namespace

SelectItem2* SelectItem2::createLayout(tess::Size size, const tess::Color3B& colour, const std::string& icon,
                                       const std::string& text1, const std::string& text2) {
    return tess::initAutoreleased(new (std::nothrow) SelectItem2(), size, colour, icon, text1, text2);
}

bool SelectItem2::init(tess::Size size, const tess::Color3B& colour, const std::string& icon,
                       const std::string& text1, const std::string& text2) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_icon = nullptr;
    m_text1 = nullptr;
    m_text2 = nullptr;
    const float width = size.width;
    const float height = size.height;
    setContentSize(size);
    setBackGroundColorType(BackGroundColorType::SOLID);
    setBackGroundColor(colour);
    setBackGroundColorOpacity(0);

    m_icon = tess::ui::ImageView::create(icon, TextureResType::LOCAL);
    if (m_icon != nullptr) {
        m_icon->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
        m_icon->setPosition(at(width, height, 0.65));
        addChild(m_icon);
    }
    if (text2.empty() && text1.empty()) {
        // Without texts the icon moves from 0.65 to the middle. Both text pointers stay null, so
        // later text updates show nothing.
        if (m_icon) m_icon->setPosition(at(width, height, 0.5));
    } else if (text2.empty()) {
        // A single line gets the larger font, and m_text2 stays null.
        m_text1 = tess::ui::Text::create(text1, FONT_Regular, app_size_large);
        if (m_text1 != nullptr) {
            m_text1->setPosition(at(width, height, 0.2));
            addChild(m_text1);
        }
    } else {
        // Also reached when only text2 is given: the first line then exists with an empty string,
        // and updateText1 can fill it later.
        m_text1 = tess::ui::Text::create(text1, FONT_Regular, app_size_small);
        if (m_text1 != nullptr) {
            m_text1->setPosition(at(width, height, 0.3));
            addChild(m_text1);
        }
        m_text2 = tess::ui::Text::create(text2, FONT_Regular, app_size_small);
        if (m_text2 != nullptr) {
            m_text2->setPosition(at(width, height, 0.15));
            addChild(m_text2);
        }
    }
    return true;
}

void SelectItem2::updateBackGround(const tess::Color3B& colour) {
    // Only the colour changes; the opacity of 0 set in init stays.
    setBackGroundColor(colour);
}

void SelectItem2::updateIcon(const std::string& icon) {
    if (m_icon) m_icon->loadTexture(icon, TextureResType::LOCAL);
}

void SelectItem2::setIconScale(float scale) {
    if (m_icon) m_icon->setScale(scale);
}

void SelectItem2::updateText1(const std::string& text) {
    if (m_text1) m_text1->setString(text);
}

void SelectItem2::updateText2(const std::string& text) {
    if (m_text2) m_text2->setString(text);
}
