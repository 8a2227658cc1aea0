/*
 * Builds a block that holds a stretched background image with a text on it. A factory creates and
 * initialises the block, then its loader passes a variant, an image and perhaps a tint to build(),
 * which does the layout in one pass. build() compares the unwrapped text width with the variant's
 * limit and takes a wrapped or a one-line path, both of which may resize the background and the
 * block before the pieces are positioned. The path taken stays readable afterwards from the text's
 * ignore-size flag, and setErrorText relies on it together with m_oneLineRoom.
 */
#include "app/widgets/BGTextLayout.h"
#include "app/common/ShownText.h"

#include "app/common/Globals.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/Label.h"

#include <new>

namespace {
// Shared by variants 4 to 6, whose callers choose a colour instead of an image.
const char* const kTintedImage = "res/pub_bu_white.png";
constexpr float kBackgroundFraction = 0.9f; // of the block, variants 1 and 2
constexpr float kTextFraction = 0.81f;      // of the block, variants 1 and 2
constexpr float kInnerFraction = 0.9f;      // of the background, variants 3 to 6
constexpr int kPadding = 20;
// Added to the text area's height in the Lines variant alone; the background there gets kPadding
// instead.
constexpr int kAreaPadding = 5;
// Measured from the background's left edge, as the text is its child, and independent of the
// block's width.
constexpr float kFixedTextX = 4;
} // namespace

// Null comes back only when allocation or init() fails. A loader that stops early is not reported,
// so the caller still receives the block. The block must be initialised before the loader runs,
// because that sets sizes and adds children.
#define TESS_BGTEXT_FACTORY(name, loader, ArgType)                                                           \
    BGTextLayout* BGTextLayout::name(tess::Size size, ArgType arg, unsigned char opacity, std::string text,     \
                                     int fontSize, int extraHeight) {                                          \
        auto* block = new (std::nothrow) BGTextLayout();                                                       \
        if (block == nullptr) {                                                                                \
            return nullptr;                                                                                    \
        }                                                                                                      \
        if (!block->init()) {                                                                                  \
            delete block;                                                                                      \
            return nullptr;                                                                                    \
        }                                                                                                      \
        block->autorelease();                                                                                  \
        block->loader(size, arg, opacity, text, fontSize, extraHeight);                                        \
        return block;                                                                                          \
    }

TESS_BGTEXT_FACTORY(create, loadLayout, std::string)
TESS_BGTEXT_FACTORY(create2, loadLayout2, std::string)
TESS_BGTEXT_FACTORY(create3, loadLayout3, std::string)
TESS_BGTEXT_FACTORY(create4, loadLayout4, tess::Color3B)
TESS_BGTEXT_FACTORY(create5, loadLayout5, tess::Color3B)
TESS_BGTEXT_FACTORY(create6, loadLayout6, tess::Color3B)

#undef TESS_BGTEXT_FACTORY

bool BGTextLayout::init() {
    return tess::ui::Layout::init();
}

void BGTextLayout::loadLayout(tess::Size size, std::string bgImage, unsigned char opacity, std::string text,
                              int fontSize, int extraHeight) {
    // The null tint leaves the image's own colours untouched.
    build(Variant::Lines, size, bgImage, nullptr, opacity, text, fontSize, extraHeight);
}
void BGTextLayout::loadLayout2(tess::Size size, std::string bgImage, unsigned char opacity, std::string text,
                               int fontSize, int extraHeight) {
    build(Variant::SystemMeasure, size, bgImage, nullptr, opacity, text, fontSize, extraHeight);
}
void BGTextLayout::loadLayout3(tess::Size size, std::string bgImage, unsigned char opacity, std::string text,
                               int fontSize, int extraHeight) {
    build(Variant::Narrowing, size, bgImage, nullptr, opacity, text, fontSize, extraHeight);
}
void BGTextLayout::loadLayout4(tess::Size size, tess::Color3B color, unsigned char opacity, std::string text,
                               int fontSize, int extraHeight) {
    // The address of the by-value parameter is enough here: build() reads the tint during the call
    // and does not store the pointer.
    build(Variant::Tinted, size, kTintedImage, &color, opacity, text, fontSize, extraHeight);
}
void BGTextLayout::loadLayout5(tess::Size size, tess::Color3B color, unsigned char opacity, std::string text,
                               int fontSize, int extraHeight) {
    build(Variant::TintedAtFour, size, kTintedImage, &color, opacity, text, fontSize, extraHeight);
}
void BGTextLayout::loadLayout6(tess::Size size, tess::Color3B color, unsigned char opacity, std::string text,
                               int fontSize, int extraHeight) {
    build(Variant::TintedFixedBlock, size, kTintedImage, &color, opacity, text, fontSize, extraHeight);
}

void BGTextLayout::build(Variant variant, tess::Size size, const std::string& bgImage, const tess::Color3B* tint,
                         unsigned char opacity, const std::string& text, int fontSize, int extraHeight) {
    const float width = size.width;
    const float height = size.height;
    const float margins = 2.0f * static_cast<float>(UI_MARGIN);
    const bool firstTwo = variant == Variant::Lines || variant == Variant::SystemMeasure;

    // 1. The block, 2. the background at its starting size.
    setContentSize(size);
    m_bgImage = tess::ui::ImageView::create(bgImage, TextureResType::LOCAL);
    if (m_bgImage == nullptr) {
        return;
    }
    m_bgImage->setScale9Enabled(true);
    if (firstTwo) {
        m_bgImage->setContentSize(tess::Size(width * kBackgroundFraction, height));
    } else if (variant == Variant::Narrowing || variant == Variant::TintedFixedBlock) {
        m_bgImage->setContentSize(tess::Size(width - margins, height));
    } else {
        // Variants 4 and 5 start with a background at 80% of the block's height. On the one-line
        // path this size is final: a block 100 high shows a strip 80 high.
        m_bgImage->setContentSize(tess::Size(width - margins, height * 0.8f));
    }
    if (tint != nullptr) {
        m_bgImage->setColor(*tint);
    }
    m_bgImage->setOpacity(opacity);

    // 3. The text.
    m_text = tess::ui::Text::create(shown::bounded(text), FONT_Regular, static_cast<float>(fontSize));
    if (m_text == nullptr) {
        return;
    }
    // With the anchor at the middle of the left edge, textX() gives the text's left edge, and half
    // the background's height centres it vertically.
    m_text->setAnchorPoint(tess::Vec2(0, 0.5f));
    m_text->setTextColor(firstTwo || variant == Variant::Narrowing ? tess::Color4B::WHITE : AppFontColor4B);

    // 4. Wrap test against the variant's limit.
    const float natural = m_text->getContentSize().width;
    // For a block 1000 wide the first two variants wrap beyond 810. The others take 90% of the
    // background's starting width, so a background of 900 gives 810 too.
    const float limit = firstTwo ? width * kTextFraction : kInnerFraction * m_bgImage->getContentSize().width;
    m_oneLineRoom = limit;
    // Reads the background's width when called, not when defined, so call it only after the
    // background has its final size. A Narrowing background cut from 600 to 540 moves the text
    // from 30 to 27.
    auto textX = [&]() {
        if (firstTwo) return width * 0.05f;
        if (variant == Variant::TintedAtFour || variant == Variant::TintedFixedBlock) return kFixedTextX;
        return m_bgImage->getContentSize().width * 0.05f;
    };
    // Lays the same string out in a temporary label of fixed width, where height 0 leaves the
    // height free, and returns the height that results plus extraHeight. If no label can be made,
    // extraHeight alone is returned.
    auto measured = [&](float measureWidth) {
        tess::Label* label = nullptr;
        if (variant == Variant::SystemMeasure) {
            label = tess::Label::createWithSystemFont(m_text->getString(), m_text->getFontName(), m_text->getFontSize(),
                                                      tess::Size(measureWidth, 0),
                                                      m_text->getTextHorizontalAlignment(),
                                                      m_text->getTextVerticalAlignment());
        } else {
            label = tess::Label::createWithTTF(m_text->getString(), m_text->getFontName(), m_text->getFontSize(),
                                               tess::Size(measureWidth, 0), m_text->getTextHorizontalAlignment(),
                                               m_text->getTextVerticalAlignment());
        }
        const float labelHeight = label != nullptr ? label->getContentSize().height : 0.0f;
        return labelHeight + static_cast<float>(extraHeight);
    };

    // A text exactly as wide as the limit stays on one line.
    if (natural > limit) {
        // 5. Wrapped path.
        m_text->ignoreContentAdaptWithSize(false);
        if (variant == Variant::Lines) {
            // extraHeight counts whole lines here, whereas measured() adds it as a height. Width
            // 1000 and a natural width of 2000 give 2000 / 810 + 1 = 3.47, cut to 3 lines; with
            // font size 30 the text area is 95 high, the background 110 and the block 130. An
            // exact multiple such as 1620 also gives 3.
            const int lines =
                static_cast<int>(static_cast<double>(natural) / (0.81 * static_cast<double>(width)) + 1 + extraHeight);
            m_text->setTextAreaSize(tess::Size(width * kTextFraction, static_cast<float>(lines * fontSize + kAreaPadding)));
            m_bgImage->setContentSize(
                tess::Size(width * kBackgroundFraction, static_cast<float>(lines * fontSize + kPadding)));
        } else if (variant == Variant::SystemMeasure) {
            const float textHeight = measured(width * kBackgroundFraction);
            m_text->setTextAreaSize(tess::Size(width * kTextFraction, textHeight));
            m_bgImage->setContentSize(tess::Size(width * kBackgroundFraction, textHeight + kPadding));
        } else {
            const float background = m_bgImage->getContentSize().width;
            const float textHeight = measured(kInnerFraction * background);
            m_text->setTextAreaSize(tess::Size(kInnerFraction * background, textHeight));
            m_bgImage->setContentSize(tess::Size(background, textHeight + kPadding));
        }
        // The sixth variant keeps the caller's block size, so a surrounding arrangement does not
        // shift, though a tall text can make the background higher than the block.
        if (variant != Variant::TintedFixedBlock) {
            setContentSize(tess::Size(width, m_bgImage->getContentSize().height + kPadding));
        }
        m_text->setPosition(tess::Vec2(textX(), m_bgImage->getContentSize().height / 2));
    } else {
        // 6. One-line path.
        if (firstTwo) {
            // The requested height is dropped: font size 30 gives a background 50 high and a block
            // 70 high, whatever size.height was.
            m_bgImage->setContentSize(tess::Size(width * kBackgroundFraction, static_cast<float>(fontSize + kPadding)));
            setContentSize(tess::Size(width, m_bgImage->getContentSize().height + kPadding));
        } else if (variant == Variant::Narrowing) {
            // Only a one-line text narrows this background; a wrapped one keeps the full starting
            // width. Variants 4 to 6 match neither branch and keep their starting sizes.
            const float background = m_bgImage->getContentSize().width;
            m_bgImage->setContentSize(tess::Size(kInnerFraction * background, static_cast<float>(fontSize + kPadding)));
            setContentSize(tess::Size(width, m_bgImage->getContentSize().height + kPadding));
        }
        m_text->setPosition(tess::Vec2(textX(), m_bgImage->getContentSize().height * 0.5f));
    }

    // 7. Text into the background, background centred in the block.
    m_bgImage->addChild(m_text);
    // Uses the block's current height, since either path may have replaced size.height; the width
    // is never changed.
    m_bgImage->setPosition(tess::Vec2(width * 0.5f, getContentSize().height * 0.5f));
    addChild(m_bgImage);
}

// The ignore-size flag tells the two cases apart, because build() clears it only on the wrapped
// path. Neither the background nor the block is resized for the new text.
void BGTextLayout::setErrorText(std::string text) {
    // A text set later wraps inside the area a wrapped one was given; on a
    // one-line plate it is cut to the line's room.
    if (m_text) UIUtils::showFitted(m_text, text, m_text->isIgnoreContentAdaptWithSize() ? m_oneLineRoom : UIUtils::kAnyWidth);
}

void BGTextLayout::showErrorView() {
    if (m_bgImage) m_bgImage->setVisible(true);
}

// The text goes with its parent background, while the block keeps its size and so its place among
// its neighbours.
void BGTextLayout::hideErrorView() {
    if (m_bgImage) m_bgImage->setVisible(false);
}

// Changes the font only: the wrap decision, the sizes and m_oneLineRoom still come from the font
// used in build().
void BGTextLayout::setTextName(const std::string& name) {
    if (m_text) m_text->setFontName(name);
}
