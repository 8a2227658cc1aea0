// UpdateFirmware: the page shown while a camera installs new firmware,
// after the home page or the camera view sent it the install command.
//
// It shows a turning spinner and the warning not to switch the camera off,
// and waits for the camera's answer to a device command (88): success of
// the install returns to the home page with text 385; any failure shows
// text 378, whose OK opens the camera's settings page. Only answers that
// come from the camera's own address id count: the reply of another device
// changes nothing. Back goes to the home page at any time. It hears those
// answers by subscription, only while it is on the stage.
//
// Main thread only. createLayout returns the page autoreleased, or null.
#pragma once

#include "app/net/Reply.h"
#include "app/net/NetRecords.h"
#include "app/widgets/BaseLayout.h"

class UpdateFirmware : public BaseLayout {
public:
    [[nodiscard]] static UpdateFirmware* createLayout(tess::Size size, strTag_Camera_Info camera);
    ~UpdateFirmware() override = default;

    void backCallback(tess::Ref* sender) override;
    virtual bool init(tess::Size size, strTag_Camera_Info camera);
    // A device command's answer (88).
    void onServerFrameEvent(const netlink::Reply& reply);

    const strTag_Camera_Info& getCameraInfo() const { return m_cameraInfo; }

    // The progress content, shared with the settings page's upgrade page:
    // a container of page width holding a gap, the camera picture with the
    // turning spinner, a gap and the warning row (warningWidth wide), sized
    // to its rows; null when it cannot be made.
    [[nodiscard]] static tess::ui::Layout* createProgressContent(tess::Size page, float warningWidth);

protected:
    UpdateFirmware() = default;

private:
    void loadLayout();

    strTag_Camera_Info m_cameraInfo;
};
