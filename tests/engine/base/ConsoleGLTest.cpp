// The console steering a real Director in the GL test window: what the
// main-thread queue does while the Director is paused or stopped, the
// directives that act at once from the console thread, simulated touches
// reaching the view in their steps, and the console ending with its
// Director.
#include "tests/engine/base/DirectorTestSupport.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Console.h"
#include "engine/renderer/Configuration.h"
#include "tests/support/FreePort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace tess::test {
namespace {

constexpr int kQuietFrames = 12;
constexpr auto kDeadline = std::chrono::seconds(30);

// A client of the console on a non-blocking socket; every wait runs frames.
class ConsoleSocket {
public:
    explicit ConsoleSocket(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::fcntl(_fd, F_SETFL, O_NONBLOCK);
    }
    ~ConsoleSocket() { ::close(_fd); }
    bool connected() const { return _connected; }

    void send(const std::string& line) { ASSERT_EQ(static_cast<ssize_t>(line.size()), ::send(_fd, line.data(), line.size(), MSG_NOSIGNAL)); }

    // Everything up to the text; empty when the deadline passed first.
    std::string readUntil(const std::string& text, const std::function<void()>& frame) {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        for (;;) {
            receive();
            const size_t at = _pending.find(text);
            if (at != std::string::npos) {
                std::string out = _pending.substr(0, at + text.size());
                _pending.erase(0, at + text.size());
                return out;
            }
            if (_closed || std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "never came: " << text << "; had: " << _pending;
                return "";
            }
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // What arrived so far.
    std::string drain() {
        receive();
        std::string out;
        out.swap(_pending);
        return out;
    }
    // True once the console closed the connection.
    bool closedWhile(const std::function<void()>& frame) {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (!_closed && std::chrono::steady_clock::now() < end) {
            receive();
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return _closed;
    }

private:
    void receive() {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(_fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                _pending.append(buffer, got);
                continue;
            }
            if (got == 0) {
                _closed = true;
            }
            return;
        }
    }
    int _fd = -1;
    bool _connected = false;
    bool _closed = false;
    std::string _pending;
};

struct TouchRecord {
    std::string phase;
    intptr_t id;
    float x;
    float y;
};

// Records the touches the console hands to the window.
class TouchView : public NullView {
public:
    static TouchView* create(float width, float height) {
        auto* view = new TouchView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }
    void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) override { note("begin", num, ids, xs, ys); }
    void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) override { note("move", num, ids, xs, ys); }
    void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) override { note("end", num, ids, xs, ys); }
    std::vector<TouchRecord> touches;

private:
    void note(const char* phase, int num, intptr_t ids[], float xs[], float ys[]) {
        ASSERT_EQ(1, num);
        touches.push_back({phase, ids[0], xs[0], ys[0]});
    }
};

class ConsoleGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        director = Director::getInstance();
        DirectorHooks::install();
        touchView = TouchView::create(kWidth, kHeight);
        view = touchView;
        director->setOpenGLView(view);
        director->setAnimationInterval(1.0f / 60.0f);
        port = freePort();
        ASSERT_TRUE(director->getConsole()->listenOnTCP(port));
        client = std::make_unique<ConsoleSocket>(port);
        ASSERT_TRUE(client->connected());
        EXPECT_EQ("> ", client->readUntil("> ", frames()));
    }

    std::function<void()> frames() {
        return [this] {
            if (director) {
                frame();
            }
        };
    }
    // Sends the line and waits for the console thread's prompt.
    void command(const std::string& line) {
        client->send(line);
        EXPECT_EQ("> ", client->readUntil("> ", frames())) << line;
    }
    bool framesUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            frame();
        }
        return true;
    }

    TouchView* touchView = nullptr;
    int port = 0;
    std::unique_ptr<ConsoleSocket> client;
};

TEST_F(ConsoleGLTest, PausedDirectorServesQueuedCommandsOnlyAfterResume) {
    command("director pause\n");
    ASSERT_TRUE(framesUntil([&] { return director->isPaused(); }));
    EXPECT_FLOAT_EQ(Director::kPausedAnimationInterval, director->getAnimationInterval());

    command("config\n");
    for (int i = 0; i < kQuietFrames; ++i) {
        frame();
    }
    EXPECT_EQ("", client->drain()) << "the queue ran while paused";

    // Acts at once, from the console thread.
    command("director resume\n");
    EXPECT_FALSE(director->isPaused());
    EXPECT_FLOAT_EQ(1.0f / 60.0f, director->getAnimationInterval());
    EXPECT_EQ(Configuration::getInstance()->getInfo() + "> ", client->readUntil("> ", frames()));
}

TEST_F(ConsoleGLTest, StoppedDirectorListsTheSceneGraphOnlyAfterStart) {
    Scene* scene = Scene::create();
    Node* child = Node::create();
    child->setTag(7);
    child->addChild(Node::create());
    scene->addChild(child);
    director->runWithScene(scene);
    frame();

    command("director stop\n");
    ASSERT_TRUE(framesUntil([&] { return static_cast<DisplayLinkDirector*>(director)->isAnimationInvalid(); }));
    command("scenegraph\n");
    for (int i = 0; i < kQuietFrames; ++i) {
        frame();
    }
    EXPECT_EQ("", client->drain()) << "the queue ran while stopped";

    command("director start\n");
    EXPECT_FALSE(static_cast<DisplayLinkDirector*>(director)->isAnimationInvalid());
    const std::string listing = client->readUntil("\n> ", frames());
    // One line per node, depth first in child order, a dash per level (the
    // scene's default camera is its first child).
    std::string expected = "\n";
    int total = 0;
    std::function<void(Node*, int)> walk = [&](Node* node, int level) {
        expected += std::string(level, '-') + " " + node->getDescription() + "\n";
        ++total;
        for (Node* next : node->getChildren()) {
            walk(next, level + 1);
        }
    };
    walk(scene, 0);
    EXPECT_EQ(4, total);
    EXPECT_NE(std::string::npos, expected.find("\n- " + child->getDescription() + "\n-- "));
    EXPECT_EQ(expected + "Total Nodes: 4\n> ", listing);
}

TEST_F(ConsoleGLTest, SimulatedTouchesReachTheViewInWholeSteps) {
    using Points = std::vector<std::pair<float, float>>;
    struct Case {
        const char* line;
        Points moves;
        std::pair<float, float> begin;
        std::pair<float, float> end;
    };
    const std::vector<Case> cases = {
        {"touch swipe 0 0 10 5\n",
         {{1, 0.5f}, {2, 1}, {3, 1.5f}, {4, 2}, {5, 2.5f}, {6, 3}, {7, 3.5f}, {8, 4}, {9, 4.5f}},
         {0, 0},
         {10, 5}},
        {"touch swipe 5 5 0 0\n", {{4, 4}, {3, 3}, {2, 2}, {1, 1}}, {5, 5}, {0, 0}},
        {"touch swipe 0 0 0 3.5\n", {{0, 1}, {0, 2}, {0, 3}}, {0, 0}, {0, 3.5f}},
        {"touch swipe 3 3 3 3\n", {}, {3, 3}, {3, 3}},
        {"touch tap 12.5 7\n", {}, {12.5f, 7}, {12.5f, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        touchView->touches.clear();
        command(c.line);
        ASSERT_TRUE(framesUntil([&] { return !touchView->touches.empty() && touchView->touches.back().phase == "end"; }));
        const std::vector<TouchRecord>& got = touchView->touches;
        ASSERT_EQ(c.moves.size() + 2, got.size());
        EXPECT_EQ("begin", got.front().phase);
        EXPECT_FLOAT_EQ(c.begin.first, got.front().x);
        EXPECT_FLOAT_EQ(c.begin.second, got.front().y);
        for (size_t i = 0; i < c.moves.size(); ++i) {
            EXPECT_EQ("move", got[i + 1].phase);
            EXPECT_FLOAT_EQ(c.moves[i].first, got[i + 1].x) << i;
            EXPECT_FLOAT_EQ(c.moves[i].second, got[i + 1].y) << i;
        }
        EXPECT_FLOAT_EQ(c.end.first, got.back().x);
        EXPECT_FLOAT_EQ(c.end.second, got.back().y);
        for (const TouchRecord& touch : got) {
            EXPECT_EQ(got.front().id, touch.id);
        }
    }
}

TEST_F(ConsoleGLTest, ResolutionIsChangedOnTheMainThreadAndReported) {
    command("resolution 32 16 2\n");
    ASSERT_TRUE(framesUntil([&] { return view->getDesignResolutionSize().width == 32.0f; }));
    EXPECT_EQ(ResolutionPolicy::SHOW_ALL, view->getResolutionPolicy());
    command("projection 2d\n");
    ASSERT_TRUE(framesUntil([&] { return director->getProjection() == Director::Projection::_2D; }));
    client->send("projection\n");
    EXPECT_EQ("Current projection: 2d\n> ", client->readUntil("> ", frames()));
    client->send("resolution\n");
    const Rect visible = view->getVisibleRect();
    const std::string expected = "Window Size:\n\t32 x 16 (points)\n\t32 x 16 (pixels)\n\t32 x 16 (design resolution)\n"
                                 "Resolution Policy: 2\nVisible Rect:\n\torigin: " +
                                 std::to_string(static_cast<int>(visible.origin.x)) + " x " +
                                 std::to_string(static_cast<int>(visible.origin.y)) + "\n\tsize: 32 x 16\n> ";
    EXPECT_EQ(expected, client->readUntil("> ", frames()));
}

TEST_F(ConsoleGLTest, EndFromTheConsoleShutsTheDirectorAndItsConsoleDown) {
    // "end" only marks the Director for its purge (from the console thread),
    // so the prompt is awaited without frames: a frame pumped meanwhile
    // would purge the Director under the test.
    client->send("director end\n");
    EXPECT_EQ("> ", client->readUntil("> ", [] {}));
    frame(); // the purge: the Director deletes its console, which stops its thread
    director = nullptr;
    EXPECT_TRUE(client->closedWhile([] {}));
}

} // namespace
} // namespace tess::test
