// The home page's security banner and the server replies it handles.
#include "app/net/Session.h"
#include "app/i18n/Texts.h"
#include "app/shell/Main.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/net/FrameCommands.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/ui/UIImageView.h"

namespace {

// One status and what it does to the banner. titleKey wins over fixedTitle, and a row may change
// the picture alone.
struct BannerRow {
    const char* status;
    int titleKey;          // 0: a fixed text or none
    const char* fixedTitle; // null: the title is left as it is (when titleKey is 0)
    const char* picture;    // null: the picture is left as it is
};

// Statuses are matched whole, so each "_protest" form needs its own row even where it shows the
// same as the plain one.
constexpr BannerRow kBanner[] = {
    {"disarmed", kTextDisarmedCaps, nullptr, "main-arm-disarm-icon.png"},
    {"armed_away", kTextArmedAwayCaps, nullptr, "main-arm-away-icon.png"},
    {"armed_away_protest", kTextArmedAwayCaps, nullptr, "main-arm-away-icon.png"},
    {"armed_stay", kTextArmedStayCaps, nullptr, "main-arm-stay-icon.png"},
    {"armed_stay_protest", kTextArmedStayCaps, nullptr, "main-arm-stay-icon.png"},
    {"armed_night", 0, "Armed Night", "main-arm-away-icon.png"},
    {"exit_delay_away", kTextExitDelayCaps, nullptr, "main-exit-delay.png"},
    {"exit_delay_stay", kTextExitDelayCaps, nullptr, "main-entry-delay.png"},
    {"entry_delay", kTextEntryDelayCaps, nullptr, "main-entry-alarm.png"},
    {"arming_protest", 0, nullptr, "main-arm-disarm-icon.png"},
    {"alarm", 0, "ALARM", "main-alarm-white.png"},
    {"offline", 0, "OFFLINE", "main-arm-disarm-icon.png"},
};

// Sends an array with a single entry, such as news_id 7 with action "later". The send result is
// dropped, so a failed answer is not repeated.
void sendNewsAnswer(int newsId, const char* action) {
    MYJson::Value answer(MYJson::arrayValue);
    MYJson::Value item;
    item["news_id"] = newsId;
    item["action"] = action;
    answer.append(item);
    (void)netlink::session().sendFrame(FRAME_CMD_NEWS_ANSWER, FRAME_CMD_REQ, QelUtils::getFastString(answer),
                                       kCryptoAES, netlink::kServerAddress);
}

} // namespace

// Both outputs must be non-null and are cleared first, so a status not in the table leaves both
// empty. "arming_protest" gives a picture but no title, and the banner then keeps its earlier
// words.
void Main::statusBanner(const std::string& status, std::string* title, std::string* picture) {
    title->clear();
    picture->clear();
    for (const BannerRow& row : kBanner) {
        if (status != row.status) {
            continue;
        }
        if (row.titleKey != 0) {
            *title = Language::GetShowStringByKey(row.titleKey);
        } else if (row.fixedTitle != nullptr) {
            *title = row.fixedTitle;
        }
        if (row.picture != nullptr) {
            *picture = row.picture;
        }
        return;
    }
}

void Main::updateStatus() {
    account::SecurityDataLink* security = AccountData::getInstance()->getSecurityData();
    if (security == nullptr) {
        return;
    }
    std::string title;
    std::string picture;
    statusBanner(security->getAlermStatus(), &title, &picture);
    if (!title.empty()) {
        updateArmedText(title);
    }
    // Empty means keep, not blank: the icon holds its last picture when the status names none.
    if (!picture.empty() && armIcon != nullptr) {
        armIcon->loadTexture(picture);
    }
}

void Main::updateArmedText(const std::string& text) {
    if (topBar != nullptr) {
        topBar->setTitle(text);
    }
}

void Main::sendNewsRequest() {
    MYJson::Value request;
    request["type"] = "latest";
    netlink::session().queueFrame(FRAME_CMD_NEWS, FRAME_CMD_REQ, QelUtils::getFastString(request),
                                  kCryptoRSA, netlink::kServerAddress);
}

void Main::onServerFrameEvent(const netlink::Reply& reply) {
    if (!reply.isAnswer()) {
        return;
    }
    switch (reply.cmd) {
    case FRAME_CMD_NEWS:
        onNewsReply(reply);
        break;
    case FRAME_CMD_CAMERA_LIST:
        onListReply(reply, true);
        break;
    case FRAME_CMD_HUB_LIST:
        onListReply(reply, false);
        break;
    default:
        break;
    }
}

void Main::onNewsReply(const netlink::Reply& answer) {
    // Cleared before the answer is checked, so a failed or empty one also ends the asking at later
    // entries.
    isFirstLoad = false;
    tess::log("%s", answer.payload.c_str());
    const MYJson::Value& reply = answer.json;
    const MYJson::Value& list = reply["list"];
    // An error, another type or an empty list ends quietly, without a message box.
    if (!answer.ok() || reply["type"].asString() != "latest" || !list.isArray() || list.empty()) {
        return;
    }
    // Only the first entry is shown, even when the list has more.
    const MYJson::Value& item = list[0u];
    const int id = item["id"].asInt();
    const std::string url = item["url"].asString();
    if (!shell::registry().showNews) {
        return;
    }
    // The callbacks own what they need: the page may be gone when they run.
    shell::registry().showNews(
        item["title"].asString(), item["content"].asString(), [id] { sendNewsAnswer(id, "later"); },
        [id, url] {
            // The answer is sent before the browser opens, and is sent even if there is no
            // application object to open the address.
            sendNewsAnswer(id, "ok");
            if (tess::Application* application = tess::Application::getInstance()) {
                application->openURL(url);
            }
        },
        [id] { sendNewsAnswer(id, "done"); });
}

// Failed replies count too, so one failure does not hold back the rebuild. If the camera list
// fails, its message is shown at count 1; the hub list then brings the count to 2 and the grid is
// built from what the account holds.
void Main::onListReply(const netlink::Reply& reply, bool cameras) {
    ++listReplyCount;
    if (reply.ok()) {
        if (cameras) {
            AccountData::getInstance()->setCameraList(reply.payload);
        } else {
            AccountData::getInstance()->setHubList(reply.payload);
        }
    } else {
        showMessageBox(reply.message, "", nullptr);
    }
    // The count does not tell the kinds apart: two replies of the same command also reach 2. Each
    // later reply rebuilds again until updateList resets the count.
    if (listReplyCount >= 2) {
        HideLoading();
        updateLayout();
    }
}
