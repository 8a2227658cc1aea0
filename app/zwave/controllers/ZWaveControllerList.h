// ZWaveControllerList: the screen that lists the account's Z-Wave
// controllers (the hubs that run a Z-Wave network), opened by the side
// menu's "Zwave Device" row and by the back action of a controller's
// settings.
//
// On entering it asks the server for the list (149) and shows one row per
// controller with its hub's name ("There is no hub that supports zwave."
// when there is none); a row opens that controller's settings, the back
// button the home page. The screen keeps its own copy of the list (the
// Z-Wave model refreshes its own from the same reply). Each change of what
// it shows logs one line "ZWaveControllerList: ...".
//
// Main thread only. create gives the screen autoreleased, or null.
#pragma once

#include "app/common/MYJson.h"
#include "app/widgets/RowsOnView.h"
#include "app/zwave/controllers/ZWaveControllerScreen.h"

class ZWaveControllerList : public zwave::ZWaveControllerScreen {
public:
    [[nodiscard]] static ZWaveControllerList* create(tess::Size size);
    virtual bool init(tess::Size size);

    void onEnter() override;
    void backCallback(tess::Ref* sender) override;
    // The answer to the list request of onEnter.
    void listReply(const netlink::Reply& reply);

    // Keeps the array and shows its rows (the "no hub" row when empty) in
    // place of those shown before; the rows are built while on view.
    void loadLayout(MYJson::Value list);
    // Opens the settings of the controller at index.
    void buttonCallback(tess::Ref* sender, int index);

    const MYJson::Value& getControllerList() const { return m_controllerList; }

protected:
    ZWaveControllerList() = default;
    ~ZWaveControllerList() override = default;

private:
    tess::ui::Widget* makeRow(size_t index);

    MYJson::Value m_controllerList; // the last successful reply's "controllerList"
    widgets::RowsOnView m_rows;
};
