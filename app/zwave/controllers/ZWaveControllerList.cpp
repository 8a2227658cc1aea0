/*
 * Shows the hubs that the server names and leads from each to its settings. Each entry to the
 * screen sends a request whose reply passes through listReply to loadLayout, which stores the
 * array and has makeRow build rows from it on demand. Rows and taps refer to a hub by its index in
 * m_controllerList, so the array and the rows have to be replaced together.
 */
#include "app/zwave/controllers/ZWaveControllerList.h"

#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/controllers/ZWaveControllerSettings.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

namespace {

// Taken off the page's width for the notice row: a page 400 wide gives a row of 340.
constexpr float kNoHubInset = 60;

} // namespace

ZWaveControllerList* ZWaveControllerList::create(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) ZWaveControllerList(), size);
}

tess::Node* zwave::pages::controllerList(const tess::Size& size) { return ZWaveControllerList::create(size); }

bool ZWaveControllerList::init(tess::Size size) {
    return initFrame(size, zwave::controllerText(kTextZwaveHubTitle), [] { GotoMainView(); });
}

void ZWaveControllerList::onEnter() {
    ZWaveControllerScreen::onEnter();
    // The request goes to the server's own address and not to a hub, since no hub is known yet.
    if (zwave::askController(*this, FRAME_CMD_ZWAVE_CONTROLLERS, zwave::kEmptyBody, netlink::kServerAddress,
                             [this](const netlink::Reply& reply) { listReply(reply); }, AskStyle::loading())) {
        tess::log("ZWaveControllerList: controllers asked for");
    }
}

void ZWaveControllerList::backCallback(tess::Ref*) { GotoMainView(); }

// A refusal leaves the stored list and the rows on view as they were; only a successful reply
// replaces them.
void ZWaveControllerList::listReply(const netlink::Reply& reply) {
    if (reply.ok()) {
        loadLayout(reply.json["controllerList"]);
    } else {
        tess::log("ZWaveControllerList: the list was refused");
        showMessage(zwave::controllerText(kTextControllerMayBeOffline), nullptr);
    }
}

void ZWaveControllerList::loadLayout(MYJson::Value list) {
    // Stored before the check for a list view, so getControllerList gives the new array even when
    // nothing can be drawn.
    m_controllerList = list;
    if (m_listView == nullptr) {
        return;
    }
    // The screen can be entered more than once, and each reply ends up here. Without clearing, the
    // new rows would be added below the old ones.
    m_rows.clear();
    m_listView->removeAllItems();
    const float width = getContentSize().width;
    // A value that is not an array counts as no hubs, so a reply lacking "controllerList" shows
    // the notice too.
    if (!list.isArray() || list.empty()) {
        if (UITemplateLayout* row = UITemplateLayout::create()) {
            row->loadCenterLayout(tess::Size(width - kNoHubInset, zwave::kRowHeight),
                                  zwave::controllerText(kTextNoZwaveHub), 0);
            row->setCenterLabelSize(static_cast<int>(app_size_large));
            m_listView->pushBackCustomItem(row);
        }
        tess::log("ZWaveControllerList: no controller");
        return;
    }
    // The server decides how many hubs there are: the rows are built while
    // on view.
    m_rows.fill(
        m_listView, list.size(), [](size_t) { return zwave::kRowHeight; },
        [this](size_t index) { return makeRow(index); });
    tess::log("ZWaveControllerList: %d controllers shown", static_cast<int>(list.size()));
}

tess::ui::Widget* ZWaveControllerList::makeRow(size_t index) {
    // Rows are made later than fill is called, from the member and not from loadLayout's argument,
    // so the index is checked against the array as it is now.
    if (!m_controllerList.isArray() || index >= m_controllerList.size()) {
        return nullptr;
    }
    const MYJson::ArrayIndex at = static_cast<MYJson::ArrayIndex>(index);
    UIEditCellButton* row = UIEditCellButton::create3(tess::Size(getContentSize().width, zwave::kRowHeight),
                                                      m_controllerList[at]["hub_name"].asString(), "", nullptr, true);
    if (row == nullptr) {
        return nullptr;
    }
    row->setTextValueColor(tess::Color4B::GRAY);
    const int tapped = static_cast<int>(index);
    // The index is captured by value, so the row keeps pointing at its own entry after makeRow has
    // returned.
    row->addButtonCallback([this, tapped](tess::Ref* sender) { buttonCallback(sender, tapped); });
    return row;
}

void ZWaveControllerList::buttonCallback(tess::Ref*, int index) {
    // A copy, which stays valid whatever happens to m_controllerList while the next page is being
    // loaded.
    const MYJson::Value controller = m_controllerList[index];
    const unsigned int addrId = controller["addr_id"].asUInt();
    const unsigned int homeId = controller["home_id"].asUInt();
    tess::log("ZWaveControllerList: controller %u opened", addrId);
    LoadMiddlePart(ZWaveControllerSettings::create(WINSIZE, addrId, homeId), "ZWaveControllerSettings",
                   "ZWaveControllerSettings", true);
}
