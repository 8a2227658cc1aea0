/*
 * Builds ready-made widgets and, for the larger part, decides how much of a text fits its place.
 * Two cutting paths share longestFittingStart, which searches for the longest start that the
 * caller's test accepts: cutStrByLength works on plain strings through measuredWidth, while
 * fitTextToWidth measures and rewrites a text widget. showFitted sets the whole bounded string
 * before fitting it, and the row helpers build on these two. That order matters, because fitting
 * sees what the widget shows at that moment and cannot bring back what an earlier fit removed.
 */
#include "app/widgets/UIUtils.h"
#include "app/common/ShownText.h"

#include <algorithm>
#include <vector>

#include "app/common/Globals.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Label.h"
#include "engine/2d/LabelCharacters.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Director.h"
#include "engine/base/Vector.h"
#include "engine/renderer/TextureCache.h"
#include "engine/ui/UIScale9Sprite.h"
#include "engine/ui/UIText.h"

namespace {
// One full turn per action, so each repeat starts at the angle where the last one ended and the
// spin shows no jump.
constexpr float kLoadingTurnSeconds = 1.0f;
constexpr float kLoadingTurnDegrees = 360.0f;
constexpr float kButtonItemTitleSize = 48.0f;
constexpr float kButtonItemZoom = 0.9f;
constexpr float kPasswordFontFraction = 0.8f; // of the box's height
const char* const kButtonItemFont = "fonts/arial.ttf";
// cutStrByLength reserves room for its ending by the width of this string, not of the dots it
// appends; fitTextToWidth measures the dots themselves.
const char* const kDotsRoom = "000";
const char* const kDots = "...";

// A text is measured by the label that would draw it (a TrueType label for
// a font file, as tess::ui::Text chooses, else a system-font one), so that
// the faces measured are the faces drawn: its fallbacks and replacement
// marks included. Negative when no label could be made.
float measuredWidth(const std::string& text, const std::string& fontName, int fontSize) {
    // Size::ZERO sets no wrapping width, so the label reports the text's natural width.
    tess::Label* label = tess::Label::create(text, fontName, static_cast<float>(fontSize), tess::Size::ZERO,
                                             tess::TextHAlignment::LEFT, tess::TextVAlignment::TOP);
    if (label == nullptr) {
        return -1.0f;
    }
    const float width = label->getContentSize().width;
    // A system-font text too wide for a texture measures 0: it fits nowhere.
    const bool drawnWhole = width > 0.0f || label->getLabelType() != tess::Label::LabelType::STRING_TEXTURE;
    // The negative result keeps "cannot be drawn" apart from a real width of 0, which would pass
    // every width test.
    return drawnWhole ? width : -1.0f;
}
} // namespace

tess::ui::Layout* UIUtils::createLayout(tess::Size size) {
    tess::ui::Layout* layout = tess::ui::Layout::create();
    if (layout != nullptr) {
        layout->setContentSize(size);
    }
    return layout;
}

void UIUtils::checkLayoutContextSize(tess::Node* node) {
    if (node == nullptr) {
        return;
    }
    const tess::Vector<tess::Node*> children = node->getChildren();
    // The sum is an int, so the fraction is dropped after each child. Only whole heights make the
    // second pass end exactly at 0.
    int sum = 0;
    for (tess::Node* child : children) {
        sum = static_cast<int>(static_cast<float>(sum) + child->getContentSize().height);
    }
    node->setContentSize(tess::Size(node->getContentSize().width, static_cast<float>(sum)));
    // Walks down from the top, taking off each child's height before placing it, so y is the
    // child's lower edge when it is anchored there. Heights 40 and 60 give a sum of 100 and
    // positions 60 and 0.
    for (tess::Node* child : children) {
        sum = static_cast<int>(static_cast<float>(sum) - child->getContentSize().height);
        child->setPositionY(static_cast<float>(sum));
    }
}

// Text that cannot be measured gives 0, the same as empty text; cutStrByLength calls measuredWidth
// directly because it must tell the two apart.
float UIUtils::textWidth(const std::string& text, const std::string& fontName, int fontSize) {
    return text.empty() ? 0.0f : std::max(0.0f, measuredWidth(text, fontName, fontSize));
}

namespace {
// Where each character of text begins, and the text's end: a cut keeps a
// letter with its marks and an emoji with its joined parts.
std::vector<size_t> characterStarts(const std::string& text) {
    return tess::labelchars::utf8CharacterStarts(text);
}

// The longest run of whole characters from the start of text, shorter
// than `below` characters, that fitsWithDots takes (none at worst), found
// by halving.
template <typename Fits>
std::string longestFittingStart(const std::string& text, size_t below, const Fits& fitsWithDots) {
    // Holds one entry more than there are characters: starts[n] is the byte offset where the first
    // n characters end. The text must not be empty and below must be at least 1, or the unsigned
    // subtraction for high wraps round; both callers return early on empty text.
    const std::vector<size_t> starts = characterStarts(text);
    size_t low = 0;                                          // characters known to fit
    size_t high = std::min(below, starts.size() - 1) - 1;    // at most all but the last
    while (low < high) {
        // Rounded up so that the range always shrinks: with low 3 and high 4, rounding down would
        // try 3 again for ever. The halving also relies on a longer start never fitting where a
        // shorter one did not.
        const size_t mid = (low + high + 1) / 2;
        if (fitsWithDots(text.substr(0, starts[mid]))) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    // With low still 0 this is an empty string. That length is never tested, so the caller's dots
    // may stand alone even where they are wider than the room.
    return text.substr(0, starts[low]);
}

// Characters measured first; each further try doubles them.
constexpr size_t kFirstMeasuredCharacters = 16;
} // namespace

std::string UIUtils::cutStrByLength(std::string text, std::string fontName, int fontSize, float width) {
    if (text.empty()) {
        return text;
    }
    // A text from outside of any length is measured at most at the bound.
    text = shown::bounded(text);
    const auto fits = [&](const std::string& piece, float room) {
        if (piece.empty()) {
            return true;
        }
        // A negative width means the piece could not be drawn, so it counts as too wide and the
        // search goes on with shorter ones.
        const float measured = measuredWidth(piece, fontName, fontSize);
        return measured >= 0 && measured <= room;
    };
    // Longer and longer starts until one is too wide (or the text ends),
    // so that no label measured is much wider than the room.
    const std::vector<size_t> starts = characterStarts(text);
    const size_t characters = starts.size() - 1;
    size_t tried = kFirstMeasuredCharacters;
    // A text of 40 characters is tried at 16 and 32, then tried becomes 64 and the whole text is
    // measured below. If 32 is already too wide, the loop stops there and the search covers at
    // most 31 characters.
    while (tried < characters && fits(text.substr(0, starts[tried]), width)) {
        tried *= 2;
    }
    if (tried >= characters && fits(text, width)) {
        return text;
    }
    // With a width of 200 and a reserve of 30, the kept start may be 170 wide. A limit below 0
    // accepts no piece, which leaves just the dots.
    const float limit = width - std::max(0.0f, measuredWidth(kDotsRoom, fontName, fontSize));
    return longestFittingStart(text, std::min(tried, characters),
                               [&](const std::string& piece) { return fits(piece, limit); }) +
           kDots;
}

void UIUtils::fitTextToWidth(tess::ui::Text* text, float width) {
    if (text == nullptr) {
        return;
    }
    const std::string whole = text->getString();
    // Measures on a throwaway widget with the same font and size, so the visible one is not
    // changed while the search runs. A probe that cannot be made counts as 0 wide, hence as
    // fitting.
    const auto widthOf = [&](const std::string& piece) {
        tess::ui::Text* probe = tess::ui::Text::create(piece, text->getFontName(), text->getFontSize());
        return probe != nullptr ? probe->getContentSize().width : 0.0f;
    };
    // A text sized by its string measures itself: the common short name
    // costs no second label.
    const float wholeWidth =
        text->isIgnoreContentAdaptWithSize() ? text->getVirtualRendererSize().width : widthOf(whole);
    // An infinite width (kAnyWidth) always returns here, leaving the text whole.
    if (whole.empty() || wholeWidth <= width) {
        return;
    }
    // The size in bytes is never below the number of characters, so it sets no bound of its own.
    // Each piece is measured together with its dots, so no separate reserve is taken off the
    // width.
    text->setString(longestFittingStart(whole, whole.size(),
                                        [&](const std::string& piece) { return widthOf(piece + kDots) <= width; }) +
                    kDots);
}

void UIUtils::showFitted(tess::ui::Text* text, const std::string& whole, float room) {
    if (text == nullptr) {
        return;
    }
    // Setting the whole string first lets a row be fitted again to a wider room after an earlier
    // cut.
    text->setString(shown::bounded(whole));
    // A room squeezed below nothing by its neighbours leaves just the dots.
    fitTextToWidth(text, std::max(0.0f, room));
}

bool UIUtils::wrapsWithin(tess::ui::Text* text, tess::Size area) {
    if (text == nullptr) {
        return false;
    }
    // Height 0 leaves the probe free to grow with its lines, so its height shows how much the
    // wrapped text needs.
    tess::Label* probe = tess::Label::createWithTTF(text->getString(), text->getFontName(), text->getFontSize(),
                                                    tess::Size(area.width, 0));
    if (probe == nullptr || probe->getContentSize().height > area.height) {
        return false;
    }
    // The height alone does not reveal a single word wider than the area, so every line is checked
    // as well.
    const std::vector<float>& lines = probe->getLineWidths();
    return std::all_of(lines.begin(), lines.end(), [&](float width) { return width <= area.width; });
}

void UIUtils::showWrappedOrFitted(tess::ui::Text* text, const std::string& whole, tess::Size area) {
    if (text == nullptr) {
        return;
    }
    text->setString(shown::bounded(whole));
    if (!wrapsWithin(text, area)) {
        fitTextToWidth(text, area.width);
    }
}

void UIUtils::showNameAndValue(tess::ui::Text* name, const std::string& nameWhole, tess::ui::Text* value,
                               const std::string& valueWhole, float nameLeft, float valueRight) {
    // An infinite room puts both strings back uncut, because fitNameAndValue takes the value's
    // share from its current width.
    showFitted(name, nameWhole, kAnyWidth);
    showFitted(value, valueWhole, kAnyWidth);
    fitNameAndValue(name, value, nameLeft, valueRight, static_cast<float>(UI_MARGIN) / 2);
}

tess::ui::Text* UIUtils::createFittedText(const std::string& whole, float fontSize, float room) {
    tess::ui::Text* text = tess::ui::Text::create("", FONT_Regular, fontSize);
    showFitted(text, whole, room);
    return text;
}

void UIUtils::fitNameAndValue(tess::ui::Text* name, tess::ui::Text* value, float nameLeft, float valueRight,
                              float gap) {
    const float room = std::max(0.0f, valueRight - nameLeft);
    // A null or empty value claims neither room nor gap, and the name may use the whole row.
    const bool haveValue = value != nullptr && !value->getString().empty();
    // The name yields at most half the row to a value wider than that.
    const float valueWants = haveValue ? std::min(value->getContentSize().width + gap, room / 2) : 0.0f;
    // The name goes first because the value then gets what it really leaves. With room 400 and gap
    // 10, a value 300 wide claims min(310, 200) = 200, so the name is fitted to 200; if it ends up
    // 150 wide, the value gets 400 - 160 = 240.
    fitTextToWidth(name, room - valueWants);
    const float nameWidth = name != nullptr && !name->getString().empty() ? name->getContentSize().width + gap : 0.0f;
    // Clamped because a short name plus the gap can still exceed a very narrow room.
    fitTextToWidth(value, std::max(0.0f, room - nameWidth));
}

tess::Sprite* UIUtils::createLoading(const char* image) {
    tess::Sprite* sprite = tess::Sprite::create(image != nullptr ? image : "");
    if (sprite == nullptr) {
        return nullptr;
    }
    sprite->runAction(tess::RepeatForever::create(tess::RotateBy::create(kLoadingTurnSeconds, kLoadingTurnDegrees)));
    // The position counts in the parent's coordinates, so the parent's origin decides where on the
    // screen the image lands.
    sprite->setPosition(POS_CENTER);
    return sprite;
}

tess::Sprite* UIUtils::createDelay(std::vector<std::string> images, float delay) {
    if (images.size() < 2) {
        return nullptr;
    }
    // The frames are all loaded before the sprite is made, so one failed image gives null rather
    // than a shorter animation.
    tess::Vector<tess::SpriteFrame*> frames;
    tess::TextureCache* cache = tess::Director::getInstance()->getTextureCache();
    for (const std::string& path : images) {
        tess::Texture2D* texture = cache->addImage(path);
        if (texture == nullptr) {
            return nullptr;
        }
        const tess::Size size = texture->getContentSize();
        tess::SpriteFrame* frame =
            tess::SpriteFrame::createWithTexture(texture, tess::Rect(0, 0, size.width, size.height));
        if (frame == nullptr) {
            return nullptr;
        }
        frames.pushBack(frame);
    }
    // The animation itself runs once; RepeatForever below does the looping. Four images at 0.25
    // take one second a round.
    tess::Animation* animation = tess::Animation::createWithSpriteFrames(frames, delay, 1);
    tess::Sprite* sprite = tess::Sprite::create(images.front());
    if (animation == nullptr || sprite == nullptr) {
        return nullptr;
    }
    sprite->runAction(tess::RepeatForever::create(tess::Animate::create(animation)));
    return sprite;
}

tess::ui::Button* UIUtils::createButtonItem(std::string title, tess::Size size, tess::Color3B color,
                                            tess::Color3B titleColor) {
    tess::ui::Button* button =
        tess::ui::Button::create("pub_solid.png", "pub_bu_green.png", "", tess::ui::Widget::TextureResType::LOCAL);
    if (button == nullptr) {
        return nullptr;
    }
    button->setScale9Enabled(true);
    button->setContentSize(size);
    button->setColor(color);
    button->setTitleText(title);
    button->setTitleColor(titleColor);
    button->setTitleFontSize(kButtonItemTitleSize);
    button->setTitleFontName(kButtonItemFont);
    button->setTouchEnabled(true);
    button->setZoomScale(kButtonItemZoom);
    return button;
}

tess::ui::ListView* UIUtils::createList(tess::Rect rect, float margin) {
    tess::ui::ListView* list = tess::ui::ListView::create();
    if (list == nullptr) {
        return nullptr;
    }
    list->setContentSize(rect.size);
    // The rectangle is read in the coordinates of the list's future parent.
    list->setPosition(rect.origin);
    list->setDirection(tess::ui::ScrollView::Direction::VERTICAL);
    list->setGravity(tess::ui::ListView::Gravity::CENTER_HORIZONTAL);
    list->setItemsMargin(margin);
    return list;
}

namespace {
// The box on a nine-slice background; a side of 0 takes the background's size.
tess::ui::EditBox* editBoxOn(const std::string& background, tess::Size& size) {
    tess::ui::Scale9Sprite* sprite = tess::ui::Scale9Sprite::create(background);
    if (sprite == nullptr) {
        return nullptr;
    }
    // One side of 0 replaces both: asking for 300 by 0 on a background of 500 by 80 gives 500 by
    // 80. The size is a reference, so the caller sees the result.
    if (size.width == 0 || size.height == 0) {
        size = sprite->getContentSize();
    }
    return tess::ui::EditBox::create(size, sprite);
}
} // namespace

tess::ui::EditBox* UIUtils::getNormalEditBox(tess::ui::EditBoxDelegate* delegate, std::string background,
                                             std::string placeholder, tess::Size size, int fontSize) {
    tess::ui::EditBox* box = editBoxOn(background, size);
    if (box == nullptr) {
        return nullptr;
    }
    box->setFontSize(fontSize);
    box->setFontColor(tess::Color3B::WHITE);
    box->setPlaceHolder(placeholder);
    box->setPlaceholderFontColor(tess::Color3B::GRAY);
    box->setPlaceholderFontSize(fontSize);
    box->setReturnType(tess::ui::EditBox::KeyboardReturnType::DONE);
    box->setInputFlag(tess::ui::EditBox::InputFlag::SENSITIVE);
    if (delegate != nullptr) {
        box->setDelegate(delegate);
    }
    return box;
}

tess::ui::EditBox* UIUtils::getPasswordEditBox(tess::ui::EditBoxDelegate* delegate, std::string background,
                                               std::string placeholder, tess::Size size) {
    tess::ui::EditBox* box = editBoxOn(background, size);
    if (box == nullptr) {
        return nullptr;
    }
    // Must come after editBoxOn, which may have filled in the height: a box 80 high gets font size
    // 64, also when the height was asked as 0 and came from the background.
    box->setFontSize(static_cast<int>(kPasswordFontFraction * size.height));
    box->setFontColor(tess::Color3B::WHITE);
    box->setPlaceHolder(placeholder);
    box->setPlaceholderFontColor(tess::Color3B::GRAY);
    box->setReturnType(tess::ui::EditBox::KeyboardReturnType::GO);
    box->setInputFlag(tess::ui::EditBox::InputFlag::PASSWORD);
    box->setInputMode(tess::ui::EditBox::InputMode::SINGLE_LINE);
    if (delegate != nullptr) {
        box->setDelegate(delegate);
    }
    return box;
}
