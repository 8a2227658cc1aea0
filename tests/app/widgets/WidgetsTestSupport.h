// The Director in the shared GL test window with the application's
// resources and the design-window globals that start-up sets, for the
// tests that build the frame widgets and read back their layout.
#pragma once

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "engine/2d/Scene.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/base/DirectorTestSupport.h"

namespace tess::test {

class WidgetsGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
        design(640, 960);
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        design(640, 960);
        DirectorGLTest::TearDown();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    // The globals of a design window of that size (and the view's size).
    void design(float width, float height) {
        WINSIZE = Size(width, height);
        WIN_WIDTH = width;
        WIN_HEIGHT = height;
        LOCAL_SCALE = height / 1136.0f;
        POS_CENTER = Vec2(width / 2, height / 2);
        STATUS_BAR_HEIGHT = 0;
        fPopMessageBoxWidth = width > height ? width * 0.5f : width - 80;
        const Color4B white4(255, 255, 255, 255);
        AppFontColor = Color3B(255, 255, 255);
        AppLineColor = Color3B(255, 255, 255);
        AppFontColor4B = white4;
        AppLineColor4B = white4;
        AppFontBlackColor4B = white4;
        AppFontGrayColor4B = white4;
        if (view) {
            view->fit(width, height);
        }
    }

    Scene* scene = nullptr;
    std::vector<std::string> savedSearchPaths;
};

} // namespace tess::test
