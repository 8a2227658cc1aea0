/*
 * Builds a page in two steps: the sized create first makes an empty page, then stores the size and
 * has loadLayer fill it. The layout is a chain, with the byline hanging below the logo and the
 * version and build lines below the byline. The create without a size stops after the first step
 * and leaves the page empty.
 */
#include "app/shell/About.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/PageFrame.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

#include <new>

About* About::create() {
    auto* page = new (std::nothrow) About();
    if (page != nullptr && page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

About* About::create(tess::Size size) {
    About* page = create();
    if (page != nullptr) {
        // loadLayer takes its whole layout from pageSize, so the size must be stored first.
        page->pageSize = size;
        page->loadLayer();
    }
    return page;
}

bool About::init() { return BaseLayout::init(); }

void About::onEnter() { BaseLayout::onEnter(); }

void About::onExit() { BaseLayout::onExit(); }

void About::backCallback(tess::Ref*) { GotoMainView(); }

void About::loadLayer() {
    const float width = pageSize.width;
    const float height = pageSize.height;
    setContentSize(pageSize);

    addPageFrame(widgets::PageFrame(Language::GetShowStringByKey(kTextAboutTitle), backToCallback()));

    // Stays 0 when the logo cannot be loaded, which moves the byline up by the missing height.
    float logoHeight = 0;
    if (tess::ui::ImageView* logo = tess::ui::ImageView::create("logoLong-iphone.png")) {
        logo->setPosition(tess::Vec2(width / 2, 0.75f * height));
        addChild(logo);
        logoHeight = logo->getContentSize().height;
    }

    const float fontSize = app_size_large + 2;
    tess::ui::Text* site = tess::ui::Text::create(Language::getAboutByline(), FONT_Regular, fontSize);
    if (site == nullptr) {
        // The lines below take their left edge and height from the byline, so without it they are
        // left out too.
        return;
    }
    site->setTextColor(AppFontColor4B);
    // With a height of 800 and a logo 100 high, this gives 600 - 100 - 20 = 480, and the two lines
    // below land at 420 and 360.
    site->setPosition(tess::Vec2(width / 2, 0.75f * height - logoHeight - 20));
    addChild(site);
    const float left = width / 2 - site->getContentSize().width / 2;

    struct Line {
        int key;
        const std::string& value;
        float below;
    };
    const Line lines[] = {{kTextVersion, VERSION, 60}, {kTextBuild, BUILD, 120}};
    for (const Line& line : lines) {
        tess::ui::Text* label =
            tess::ui::Text::create(Language::GetShowStringByKey(line.key) + " " + line.value, FONT_Regular, fontSize);
        if (label == nullptr) {
            continue;
        }
        label->setTextColor(tess::Color4B(AppFontColor));
        label->setAnchorPoint(tess::Vec2(0, 0.5f));
        label->setPosition(tess::Vec2(left, site->getPositionY() - line.below));
        addChild(label);
    }
}
