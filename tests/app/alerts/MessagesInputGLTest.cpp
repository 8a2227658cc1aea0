// The system messages page and the news pop-up in the window: the list
// asked for on entry (180, RSA) and rebuilt from each "list" reply, a
// tapped title opening its message in the pop-up, each answer reported
// (14) and "OK" opening the link afterwards in the system browser (the
// stub opener first on PATH records the address); links that are not http
// or https, or that hold control characters, are refused. The pop-up's
// text box is as high as its text, capped and scrolling, and a touch
// outside it counts as "Later".
#include "app/alerts/MessageView.h"

#include "app/alerts/NewsAnswers.h"
#include "app/alerts/PopNewsView.h"
#include "app/common/QelUtils.h"
#include "app/shell/Main.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "tests/app/alerts/AlertsTestSupport.h"
#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace tess::test {
namespace messagesinputtest {

const std::string kLongTitle =
    "A very long system message title that cannot fit on one row of the list however wide it is";

MYJson::Value message(int id, const std::string& title, const std::string& content, const std::string& url) {
    MYJson::Value item(MYJson::objectValue);
    item["id"] = id;
    item["title"] = title;
    item["content"] = content;
    item["url"] = url;
    return item;
}

std::string listReply(const std::vector<MYJson::Value>& items, const char* type = "list", int status = 1) {
    MYJson::Value root(MYJson::objectValue);
    root["status"] = status;
    root["type"] = type;
    root["list"] = MYJson::Value(MYJson::arrayValue);
    for (const MYJson::Value& item : items) {
        root["list"].append(item);
    }
    return QelUtils::getFastString(root);
}

// Standard output (and so the stub opener's line) into a file while alive;
// openers started meanwhile keep writing there after it has gone.
class StdoutToFile {
public:
    explicit StdoutToFile(const std::string& path) {
        std::fflush(stdout);
        saved = ::dup(fileno(stdout));
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, fileno(stdout));
        ::close(file);
    }
    ~StdoutToFile() {
        std::fflush(stdout);
        ::dup2(saved, fileno(stdout));
        ::close(saved);
    }

private:
    int saved = -1;
};

// The opener's lines of the file (the log shares standard output).
std::string openerLines(const std::string& path) {
    std::string lines;
    std::istringstream text(readFile(path));
    for (std::string line; std::getline(text, line);) {
        if (line.rfind(settingstest::BrowserStub::kLine, 0) == 0) {
            lines += line + "\n";
        }
    }
    return lines;
}
size_t linesWith(const std::string& path, const std::string& part) {
    size_t count = 0;
    std::istringstream text(readFile(path));
    for (std::string line; std::getline(text, line);) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Waits (real time: the opener runs on its own) for the text in the file.
bool waitForText(const std::string& path, const std::string& text) {
    return tess::test::waitUntil([&] { return readFile(path).find(text) != std::string::npos; },
                                 std::chrono::seconds(10), nullptr, std::chrono::milliseconds(20));
}

class MessagesInputGLTest : public AlertsWindowTest {
protected:
    void SetUp() override {
        AlertsWindowTest::SetUp();
        ASSERT_TRUE(waitForLink(true)) << "the page asks the server on entry";
        LoadMiddlePart(shell::registry().messagePage(), "MessageView", "MessageView", true);
        frames(2);
        ASSERT_NE(messages(), nullptr);
    }
    MessageView* messages() const { return page<MessageView>(); }
    std::vector<ui::Widget*> rows() const {
        std::vector<ui::Widget*> all;
        for (ui::Widget* item : messages()->getListView()->getItems()) {
            all.push_back(item);
        }
        return all;
    }
    PopNewsView* popUp() const { return dynamic_cast<PopNewsView*>(sceneChild(PopNewsView::kName)); }
    std::vector<std::string> answers() const {
        std::vector<std::string> sent;
        for (const RecordingSession::Frame& frame : seam.frames(FRAME_CMD_NEWS_ANSWER)) {
            sent.push_back(frame.payload);
        }
        return sent;
    }
    void answer(const std::string& payload) {
        pushReply(FRAME_CMD_NEWS, payload);
        settle();
    }
    void open(size_t row) {
        ASSERT_LT(row, rows().size());
        clickOn(rows()[row]);
        frame();
        ASSERT_NE(popUp(), nullptr);
    }
};

TEST_F(MessagesInputGLTest, TheListIsAskedForOnEntryAndRebuiltByEachListReply) {
    std::vector<RecordingSession::Frame> asked;
    for (const RecordingSession::Frame& frame : seam.frames(FRAME_CMD_NEWS)) {
        if (frame.payload.find("list") != std::string::npos) { // the home page asks for the latest one
            asked.push_back(frame);
        }
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].payload, "{\"type\":\"list\"}\n");
    EXPECT_EQ(asked[0].road, RecordingSession::Road::QueuedIfLinked);
    EXPECT_EQ(asked[0].crypto, kCryptoRSA);
    EXPECT_EQ(asked[0].destination, netlink::kServerAddress);
    EXPECT_NE(sceneChild("loading"), nullptr);

    answer(listReply({message(3, "Old", "old", "")}, "latest")); // the home page's: nothing here
    EXPECT_NE(sceneChild("loading"), nullptr);
    EXPECT_TRUE(rows().empty());

    answer(listReply({message(7, "Firmware 2.1 is out", "New firmware.", "https://example.com/fw"),
                      message(8, kLongTitle, "Long.", "")}));
    EXPECT_EQ(sceneChild("loading"), nullptr);
    ASSERT_EQ(rows().size(), 2u);
    const std::string shortened = textsIn(rows()[1]);
    EXPECT_NE(shortened.find("..."), std::string::npos) << shortened;
    EXPECT_EQ(shortened.find("however wide it is"), std::string::npos);
    screenshot("messages-list");

    answer(listReply({message(9, "Later news", "x", "")}, "list", 0)); // a failure keeps the rows
    EXPECT_EQ(rows().size(), 2u);
    answer(listReply({message(9, "Later news", "x", "")}));
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_TRUE(nodeShows(rows()[0], "Later news"));
    answer(listReply({}));
    EXPECT_TRUE(rows().empty());
}

TEST_F(MessagesInputGLTest, EachAnswerIsReportedOnceAndOnlyOkOpensTheLinkAfterItsReport) {
    TempHome opener;
    settingstest::BrowserStub browser(opener);
    const std::string opened = opener.file("stdout.txt");
    const std::string okLine = settingstest::BrowserStub::opened("https://example.com/fw?x=1&y=2");
    answer(listReply({message(7, kLongTitle, "Please update.", "https://example.com/fw?x=1&y=2"),
                      message(8, "Two", "Second.", "https://example.com/two")}));

    open(0);
    EXPECT_TRUE(nodeShows(popUp(), "Please update."));
    clickOn(popUp()->getLaterButton());
    EXPECT_EQ(popUp(), nullptr);
    EXPECT_EQ(answers(), (std::vector<std::string>{"[{\"action\":\"later\",\"news_id\":7}]\n"}));

    open(1);
    clickOn(popUp()->getDoneButton());
    EXPECT_EQ(popUp(), nullptr);

    // OK: the report first, then the link.
    bool reportedBeforeOpening = false;
    seam.onFrame([&](const RecordingSession::Frame& frame) {
        if (frame.cmd == FRAME_CMD_NEWS_ANSWER) {
            reportedBeforeOpening = readFile(opened).find(okLine) == std::string::npos;
        }
    });
    open(0);
    {
        StdoutToFile output(opened);
        clickOn(popUp()->getOkButton());
    }
    EXPECT_EQ(popUp(), nullptr);
    EXPECT_TRUE(waitForText(opened, okLine));
    EXPECT_TRUE(reportedBeforeOpening);
    seam.onFrame(nullptr);
    EXPECT_EQ(answers(), (std::vector<std::string>{"[{\"action\":\"later\",\"news_id\":7}]\n",
                                                   "[{\"action\":\"done\",\"news_id\":8}]\n",
                                                   "[{\"action\":\"ok\",\"news_id\":7}]\n"}));
    EXPECT_EQ(openerLines(opened), okLine) << "Later and done open nothing";
    EXPECT_EQ(rows().size(), 2u) << "an answer leaves the rows";
}

TEST_F(MessagesInputGLTest, OnlyWebAddressesWithoutControlCharactersAreOpened) {
    TempHome opener;
    settingstest::BrowserStub browser(opener);
    const std::string opened = opener.file("stdout.txt");
    const std::vector<std::pair<std::string, bool>> cases = {
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://example.com/a\nb", false},
        {std::string("https://example.com/a\tb"), false},
        {"https://example.com/\x7f", false},
        {"", false},
        {"http://example.com/fine", true},
    };
    std::vector<bool> results;
    {
        StdoutToFile output(opened);
        for (const auto& item : cases) {
            results.push_back(alerts::openNewsLink(item.first));
        }
    }
    for (size_t index = 0; index < cases.size(); ++index) {
        EXPECT_EQ(results[index], cases[index].second) << cases[index].first;
    }
    const std::string fine = settingstest::BrowserStub::opened("http://example.com/fine");
    EXPECT_TRUE(waitForText(opened, fine));
    EXPECT_EQ(openerLines(opened), fine) << "nothing else opened";
    EXPECT_EQ(linesWith(opened, "MessageView: the message's link"), 6u) << "each refusal is logged";
}

TEST_F(MessagesInputGLTest, ATouchOutsideThePopUpCountsAsLaterOnce) {
    answer(listReply({message(7, "Short", "Short text.", "https://example.com/")}));
    open(0);
    screenshot("news-pop-up-short");
    ui::ListView* box = popUp()->getListView();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isBounceEnabled()) << "a short text needs no scrolling";
    click(Vec2(20, 20)); // outside every panel
    frames(2);
    EXPECT_EQ(popUp(), nullptr);
    EXPECT_EQ(answers(), (std::vector<std::string>{"[{\"action\":\"later\",\"news_id\":7}]\n"}));
}

TEST_F(MessagesInputGLTest, AVeryLongMessageScrollsInABoxCappedBelowTheWindow) {
    std::string content;
    for (int line = 1; line <= 60; ++line) {
        content += "Line " + std::to_string(line) + " of a very long message from the service. ";
    }
    PopNewsView::showNews(kLongTitle, content, nullptr, nullptr, nullptr);
    frame();
    ASSERT_NE(popUp(), nullptr);
    ui::ListView* box = popUp()->getListView();
    const float limit = WINSIZE.height - fTopBarHeight - STATUS_BAR_HEIGHT - PopNewsView::kCapRoom;
    EXPECT_FLOAT_EQ(box->getContentSize().height, limit);
    EXPECT_TRUE(box->isBounceEnabled());
    const std::string shownTitle = popUp()->getTitleText()->getString();
    EXPECT_NE(shownTitle.find("..."), std::string::npos) << shownTitle;
    EXPECT_EQ(popUp()->getLaterButton()->getTitleText(), "Later");
    EXPECT_EQ(popUp()->getOkButton()->getTitleText(), "OK");
    EXPECT_EQ(popUp()->getDoneButton()->getTitleText(), "I have done already!");
    screenshot("news-pop-up-long");
    clickOn(popUp()->getOkButton()); // no actions: it still closes
    EXPECT_EQ(popUp(), nullptr);
}

TEST_F(MessagesInputGLTest, BackGoesHomeAndTwoPopUpsStackTheLaterOnTop) {
    answer(listReply({})); // the busy overlay away
    PopNewsView::showNews("One", "first", nullptr, nullptr, nullptr);
    PopNewsView::showNews("Two", "second", nullptr, nullptr, nullptr);
    frame();
    EXPECT_EQ(sceneChildren(PopNewsView::kName), 2);
    click(Vec2(20, 20));
    frames(2);
    EXPECT_EQ(sceneChildren(PopNewsView::kName), 1);
    EXPECT_TRUE(nodeShows(popUp(), "first")) << "the later one was on top";
    click(Vec2(20, 20));
    frames(2);
    EXPECT_EQ(sceneChildren(PopNewsView::kName), 0);
    clickOn(messages()->getTopBar()->getLeftButton());
    frames(3);
    EXPECT_NE(page<Main>(), nullptr);
}

TEST_F(MessagesInputGLTest, AListOfManyMessagesBuildsTheRowsOnViewAndReachesEveryOneByScrolling) {
    constexpr int kMessages = 500;
    std::vector<MYJson::Value> items;
    for (int i = 0; i < kMessages; ++i) {
        items.push_back(message(1000 + i, "News " + std::to_string(i), "Content " + std::to_string(i), ""));
    }
    answer(listReply(items));
    ui::ListView* list = messages()->getListView();
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, kMessages * MessageView::kRowHeight);
    const size_t screen = static_cast<size_t>(list->getContentSize().height / MessageView::kRowHeight) + 1;
    auto titles = [&] {
        std::vector<int> shown;
        for (ui::Widget* row : rows()) {
            if (dynamic_cast<UIEditCellButton*>(row) != nullptr) {
                const std::string text = textsIn(row);
                shown.push_back(std::atoi(text.substr(text.find("News ") + 5).c_str()));
            }
        }
        return shown;
    };
    EXPECT_GE(titles().size(), screen);
    EXPECT_LE(rows().size(), 4 * screen) << "a few screens of rows, not every message";
    std::vector<int> seen;
    for (int guard = 0; guard < kMessages; ++guard) {
        for (int title : titles()) {
            if (seen.empty() || title > seen.back()) seen.push_back(title);
        }
        EXPECT_LE(rows().size(), 8 * screen);
        if (list->getInnerContainerPosition().y >= 0) break;
        list->scrollChildren(0, list->getContentSize().height);
        frame();
    }
    ASSERT_EQ(seen.size(), size_t(kMessages)) << "every message once, in the reply's order";
    EXPECT_EQ(seen.back(), kMessages - 1);
    // The last row, on view at the bottom, opens the last message.
    ui::Widget* last = rows().back();
    clickOn(last);
    frame();
    ASSERT_NE(popUp(), nullptr);
    EXPECT_TRUE(nodeShows(popUp(), "Content " + std::to_string(kMessages - 1)));
}

} // namespace messagesinputtest
} // namespace tess::test
