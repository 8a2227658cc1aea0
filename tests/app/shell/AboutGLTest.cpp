#include "app/shell/About.h"

#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "engine/base/UserDefault.h"
#include "engine/ui/UIText.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace tess::test {
namespace {

class AboutGLTest : public ShellWindowTest {
protected:
    std::vector<ui::Text*> texts(About* page) const {
        std::vector<ui::Text*> found;
        for (Node* child : page->getChildren()) {
            if (auto* text = dynamic_cast<ui::Text*>(child)) {
                found.push_back(text);
            }
        }
        return found;
    }
};

TEST_F(AboutGLTest, VersionAndBuildStartAtTheLeftEdgeOfTheSiteLine) {
    run(Scene::create());
    GotoBaseSence();
    frames(4);
    About* page = About::create(WINSIZE);
    ASSERT_NE(page, nullptr);
    LoadMiddlePart(page, "About", "About", true);
    frames(2);
    const std::vector<ui::Text*> lines = texts(page);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]->getString(), "Version 1.0.25");
    EXPECT_EQ(lines[2]->getString(), "Build 2018082201");
    const float siteLeft = lines[0]->getPositionX() - lines[0]->getContentSize().width / 2;
    EXPECT_FLOAT_EQ(lines[1]->getPositionX(), siteLeft);
    EXPECT_FLOAT_EQ(lines[2]->getPositionX(), siteLeft);
    EXPECT_FLOAT_EQ(lines[1]->getPositionY(), lines[0]->getPositionY() - 60);
    EXPECT_FLOAT_EQ(lines[2]->getPositionY(), lines[0]->getPositionY() - 120);
    screenshot("shell-about");

    page->backCallback(nullptr);
    frame();
    BaseSceneControl* control = GlobalMethod::getInstance()->getBaseSceneControl();
    EXPECT_NE(dynamic_cast<Main*>(control->getMiddlePart()->getPage()), nullptr) << "back opens a new home page";
    EXPECT_EQ(control->getCurPartName(), "Home");
}

TEST_F(AboutGLTest, SiteLineNamesTheDomainOfTheSetting) {
    run(Scene::create());
    UserDefault* settings = UserDefault::getInstance();
    settings->deleteValueForKey(Language::kAboutDomainSetting);
    About* byDefault = About::create(WINSIZE);
    ASSERT_NE(byDefault, nullptr);
    ASSERT_FALSE(texts(byDefault).empty());
    EXPECT_EQ(texts(byDefault)[0]->getString(), "by www.tessaview.com");

    settings->setStringForKey(Language::kAboutDomainSetting, "cameras.example.net");
    About* changed = About::create(WINSIZE);
    ASSERT_NE(changed, nullptr);
    const std::vector<ui::Text*> lines = texts(changed);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->getString(), "by cameras.example.net");
    // The version and build lines still start where the longer line does.
    const float siteLeft = lines[0]->getPositionX() - lines[0]->getContentSize().width / 2;
    EXPECT_FLOAT_EQ(lines[1]->getPositionX(), siteLeft);
    EXPECT_LT(siteLeft, texts(byDefault)[1]->getPositionX());
    settings->deleteValueForKey(Language::kAboutDomainSetting);
}

} // namespace
} // namespace tess::test
