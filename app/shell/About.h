// About: the product logo, the service's web site (the byline of text 108
// with the domain the setting "AboutDomain" names) and the application's
// version and build, in the base scene's middle pane. Its back button
// opens a fresh home page. The page is built once and never refreshes.
//
// Main thread only. create gives null when the page cannot be set up.
#pragma once

#include "app/widgets/BaseLayout.h"

class About : public BaseLayout {
public:
    static About* create();
    static About* create(tess::Size size);

    ~About() override = default;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void backCallback(tess::Ref* sender) override;

    void loadLayer();

private:
    tess::Size pageSize;
};
