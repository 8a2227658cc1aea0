#include "app/shell/Course.h"

#include "app/common/Globals.h"
#include "app/shell/ShellRegistry.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIPageView.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

void replaceWith(tess::Scene* scene) {
    if (scene != nullptr) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

void openSignIn() {
    shell::ShellRegistry& pages = shell::registry();
    replaceWith(pages.loginScene ? pages.loginScene() : nullptr);
}

} // namespace

Course* Course::create() {
    auto* course = new (std::nothrow) Course();
    if (course != nullptr && course->init()) {
        course->autorelease();
        return course;
    }
    delete course;
    return nullptr;
}

Course* Course::create(tess::Size size, CourseMode mode) {
    Course* course = create();
    if (course != nullptr) {
        course->size = size;
        course->mode = mode;
        course->loadLayer();
    }
    return course;
}

tess::Scene* Course::createScene(CourseMode mode) {
    tess::Scene* scene = tess::Scene::create();
    Course* course = create(WINSIZE, mode);
    if (scene != nullptr && course != nullptr) {
        scene->addChild(course);
    }
    return scene;
}

bool Course::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    size = WINSIZE;
    mode = COURSE_APP;
    return true;
}

void Course::onEnter() { tess::ui::Layout::onEnter(); }

void Course::onExit() { tess::ui::Layout::onExit(); }

void Course::loadLayer() {
    setContentSize(size);
    setPosition(tess::Vec2(0, 0));
    setBackGroundImage(AppBackGround);
    setBackGroundImageOpacity(100);

    pageView = tess::ui::PageView::create();
    if (pageView == nullptr) {
        return;
    }
    pageView->setContentSize(size);
    pageView->setPosition(tess::Vec2(0, 0));
    const char* pictures = mode == COURSE_CAMERA ? "Course/CameraCourse%d.png" : "Course/course%d.png";
    for (int i = 0; i < kPictureCount; ++i) {
        tess::ui::Layout* page = tess::ui::Layout::create();
        if (page == nullptr) {
            continue;
        }
        page->setContentSize(size);
        page->setBackGroundImage(tess::StringUtils::format(pictures, i));
        pageView->addPage(page);
    }
    addChild(pageView);
    if (mode == COURSE_APP_PICTURES) {
        return;
    }
    addEndPage();

    tess::ui::Button* close = tess::ui::Button::create("Tools-delete.png", "", "");
    if (close != nullptr) {
        close->setScale9Enabled(true);
        close->setScale(1.2f);
        close->setPosition(tess::Vec2(0.93f * size.width, 0.97f * size.height));
        close->addClickEventListener([](tess::Ref*) { openSignIn(); });
        addChild(close);
    }
}

void Course::addEndPage() {
    tess::ui::Layout* endPage = tess::ui::Layout::create();
    if (endPage == nullptr) {
        return;
    }
    endPage->setContentSize(size);
    endPage->setBackGroundImage("background.png");
    pageView->addPage(endPage);

    struct EndButton {
        const char* title;
        std::function<void()> action;
    };
    const EndButton buttons[] = {
        {"Start", openSignIn},
        {"App tutorial", [] { replaceWith(Course::createScene(COURSE_APP)); }},
        {"Camera tutorial", [] { replaceWith(Course::createScene(COURSE_CAMERA)); }},
    };
    const float side = size.width / kEndButtonShare;
    for (int k = 0; k < 3; ++k) {
        tess::ui::Button* button = tess::ui::Button::create("main_menu_BG.png", "main_menu_BG.png", "");
        if (button == nullptr) {
            continue;
        }
        button->setTouchEnabled(true);
        button->setScale9Enabled(true);
        button->setContentSize(tess::Size(side, side));
        button->setPosition(tess::Vec2(size.width / 2 + (k - 1) * (side + 2), WINSIZE.height / 2));
        button->setName(buttons[k].title);
        button->setTag(k);
        const std::function<void()> action = buttons[k].action;
        button->addClickEventListener([action](tess::Ref*) { action(); });
        endPage->addChild(button);
        if (tess::ui::Text* label = tess::ui::Text::create(buttons[k].title, FONT_Regular, app_size_large)) {
            label->setTextColor(tess::Color4B(255, 255, 255, 255));
            label->setPosition(tess::Vec2(side / 2, side / 2));
            button->addChild(label);
        }
    }
}
