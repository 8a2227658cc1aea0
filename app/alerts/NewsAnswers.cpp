/*
 * Builds and sends the answer to a news message, and opens a message's link. The send result is
 * dropped, so a caller of sendNewsAnswer does not learn whether the frame went out.
 */
#include "app/alerts/NewsAnswers.h"

#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"

namespace alerts {

std::string newsAnswer(int newsId, const std::string& action) {
    MYJson::Value item(MYJson::objectValue);
    item["news_id"] = newsId;
    item["action"] = action;
    // The answer is wrapped in an array although it holds one item: message 7 with "ok" gives
    // [{"action":"ok","news_id":7}].
    MYJson::Value answer(MYJson::arrayValue);
    answer.append(item);
    return QelUtils::getFastString(answer);
}

void sendNewsAnswer(int newsId, const std::string& action) {
    tess::log("MessageView: answering message %d with \"%s\"", newsId, action.c_str());
    (void)netlink::session().sendFrame(FRAME_CMD_NEWS_ANSWER, FRAME_CMD_REQ, newsAnswer(newsId, action), kCryptoAES,
                                       netlink::kServerAddress);
}

bool openNewsLink(const std::string& url) {
    tess::Application* application = tess::Application::getInstance();
    if (application == nullptr || !application->openURL(url)) {
        tess::log("MessageView: the message's link was not opened");
        return false;
    }
    return true;
}

} // namespace alerts
