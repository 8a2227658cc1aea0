// What the answers to a system message do: the report to the server
// (FRAME_CMD_NEWS_ANSWER, [{"action":...,"news_id":...}]) and, for "OK",
// the message's link opened in the system browser.
//
// The link comes from the server: it opens only as a web address
// (tess::Application::openURL refuses any other scheme and any blank or
// control character, and starts the opener without a shell); every
// refusal is logged.
//
// Main thread (the pop-up's buttons).
#pragma once

#include <string>

namespace alerts {

// [{"action":action,"news_id":newsId}] and a line feed.
std::string newsAnswer(int newsId, const std::string& action);
void sendNewsAnswer(int newsId, const std::string& action);
// True when the browser was asked to open the address.
bool openNewsLink(const std::string& url);

} // namespace alerts
