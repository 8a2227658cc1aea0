// Course: the full-window picture tutorial, eight pictures paged by
// swiping. The app tutorial (mode 0) and the camera tutorial (mode 1) end
// with a page of three buttons ("Start": the sign-in scene, "App
// tutorial", "Camera tutorial": that tutorial again from its first
// picture) and carry a close button on every page (the sign-in scene);
// mode 2 shows the app pictures alone. It runs as a scene of its own,
// before sign-in; the sign-in scene comes from the shell registry (no
// scene change while it is not registered).
//
// Main thread only. create gives null when the layout cannot be set up.
#pragma once

#include "engine/ui/UILayout.h"

namespace tess::ui {
class PageView;
}

class Course : public tess::ui::Layout {
public:
    enum CourseMode : int { COURSE_APP = 0, COURSE_CAMERA = 1, COURSE_APP_PICTURES = 2 };

    static constexpr int kPictureCount = 8;
    static constexpr float kEndButtonShare = 3.15f; // window width per end-page button

    static Course* create();
    static Course* create(tess::Size size, CourseMode mode);
    static tess::Scene* createScene(CourseMode mode);

    ~Course() override = default;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void loadLayer();
    tess::ui::PageView* getPageView() const { return pageView; }

private:
    void addEndPage();

    tess::Size size;
    CourseMode mode = COURSE_APP;
    tess::ui::PageView* pageView = nullptr; // child of the tutorial
};
