/*
 * Tests which pages and buttons each tutorial mode builds, and that the buttons lead to a new
 * tutorial or to sign-in. The first test creates tutorials without running them and checks their
 * layout; the second runs one in a scene and clicks through it, finding the tutorial again after
 * the switch.
 */
#include "app/shell/Course.h"

#include "engine/ui/UIButton.h"
#include "engine/ui/UIPageView.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace tess::test {
namespace {

class CourseInputGLTest : public ShellWindowTest {
protected:
    // Null when the scene holds no tutorial as a direct child.
    static Course* courseIn(Scene* scene) {
        for (Node* child : scene->getChildren()) {
            if (auto* course = dynamic_cast<Course*>(child)) {
                return course;
            }
        }
        return nullptr;
    }
    // Direct children only, in child order, so the close button on the tutorial stays apart from
    // the buttons on its last page. The tests rely on that order when they index the result.
    static std::vector<ui::Button*> buttonsOf(Node* parent) {
        std::vector<ui::Button*> found;
        for (Node* child : parent->getChildren()) {
            if (auto* button = dynamic_cast<ui::Button*>(child)) {
                found.push_back(button);
            }
        }
        return found;
    }
};

TEST_F(CourseInputGLTest, TutorialsEndWithThreeButtonsAndCarryACloseButton) {
    for (const Course::CourseMode mode : {Course::COURSE_APP, Course::COURSE_CAMERA}) {
        Course* course = Course::create(WINSIZE, mode);
        ASSERT_NE(course, nullptr);
        ASSERT_NE(course->getPageView(), nullptr);
        EXPECT_EQ(course->getPageView()->getPageCount(), 9) << mode;
        EXPECT_EQ(buttonsOf(course).size(), 1u) << "the close button, above the pages";
        const std::vector<ui::Button*> end = buttonsOf(course->getPageView()->getPages().at(8));
        ASSERT_EQ(end.size(), 3u);
        // With a window 640 wide, side is 640 / 3.15 = 203.1746, within 0.001 of the width
        // expected below. The two tutorial buttons then stand 205.1746 apart, one side and a gap
        // of 2.
        const float side = WINSIZE.width / 3.15f;
        EXPECT_EQ(end[0]->getName(), "Start");
        EXPECT_EQ(end[1]->getName(), "App tutorial");
        EXPECT_EQ(end[2]->getName(), "Camera tutorial");
        EXPECT_FLOAT_EQ(end[1]->getPositionX(), 320);
        EXPECT_FLOAT_EQ(end[2]->getPositionX() - end[1]->getPositionX(), side + 2);
        EXPECT_NEAR(end[0]->getContentSize().width, 203.175f, 0.001f);
    }
    Course* pictures = Course::create(WINSIZE, Course::COURSE_APP_PICTURES);
    EXPECT_EQ(pictures->getPageView()->getPageCount(), 8);
    EXPECT_TRUE(buttonsOf(pictures).empty());
}

TEST_F(CourseInputGLTest, EndPageButtonsSwitchScenes) {
    int signIns = 0;
    shell::registry().loginScene = [&signIns] {
        ++signIns;
        return Scene::create();
    };
    Scene* scene = Course::createScene(Course::COURSE_CAMERA);
    run(scene);
    Course* course = courseIn(scene);
    ASSERT_NE(course, nullptr);
    // Goes straight to the ninth page, index 8, so that its buttons are on screen to be clicked.
    course->getPageView()->setCurPageIndex(8);
    frames(2);
    screenshot("shell-course-end-page");
    const std::vector<ui::Button*> end = buttonsOf(course->getPageView()->getPages().at(8));
    clickOn(end[2]); // "Camera tutorial" again: a new tutorial from its first picture
    frames(2);
    Course* again = courseIn(director->getRunningScene());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, course);
    // The old tutorial stood at index 8, so 0 shows that the new one did not take over its place.
    EXPECT_EQ(again->getPageView()->getCurPageIndex(), 0);
    clickOn(buttonsOf(again).at(0)); // the close button
    frames(2);
    EXPECT_EQ(signIns, 1);
}

} // namespace
} // namespace tess::test
