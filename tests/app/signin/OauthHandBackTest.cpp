// The hand-back socket: a second program's text reaches the waiting one,
// only while it listens, only whole and well-formed, and never through a
// runtime directory others can enter.
#include "app/signin/OauthHandBack.h"

#include "engine/base/Clock.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using signin::OauthHandBack;

// Runs the OauthHandBack listener and its static forward() in one process, with a private "run"
// directory under the temporary home exported as XDG_RUNTIME_DIR so that socketPath() resolves
// there. Text arrives either through forward(), which checks it first, or through rawClient(),
// which skips those checks and so exercises the listener's own. pollFor() collects what the
// listener accepts. The environment and tess::Clock are shared by the whole process, so TearDown
// puts both back.
class OauthHandBackTest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime = old != nullptr;
        // Copied into a string because a later setenv may invalidate getenv's pointer; hadRuntime
        // keeps an unset variable apart from one set to empty.
        savedRuntime = old != nullptr ? old : "";
        runtime = home.file("run");
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        if (hadRuntime) {
            setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        tess::Clock::useSystem();
    }

    // Polls as the page does once a frame, a few hundred times at most.
    static bool pollFor(OauthHandBack& handBack, std::string* text) {
        // A false result costs all 200 turns, at least 0.2 s of real time. The sleep does not move
        // a manual tess::Clock, so no client timeout can pass in here.
        for (int i = 0; i < 200; ++i) {
            if (handBack.poll(text)) {
                return true;
            }
            usleep(1000);
        }
        return false;
    }

    // A raw client that connects and sends the bytes, leaving the socket
    // open when keepOpen is set.
    int rawClient(const std::string& bytes, bool keepOpen) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = OauthHandBack::socketPath();
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        // A Unix stream connect completes once the listener's queue takes it, before poll() has
        // run, so one thread can play both sides.
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (!bytes.empty()) {
            EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        }
        if (!keepOpen) {
            close(fd);
            return -1;
        }
        // The caller owns this descriptor and must close it.
        return fd;
    }

    std::string runtime;
    std::string savedRuntime;
    bool hadRuntime = false;
};

TEST_F(OauthHandBackTest, SecondProgramsTextReachesTheWaitingOne) {
    OauthHandBack handBack;
    ASSERT_TRUE(handBack.start());
    struct stat info {};
    ASSERT_EQ(stat(OauthHandBack::socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask 0077 keeps the group and other bits: 0600 or 0700 gives 0, while 0755 would give
    // 0055 and fail.
    EXPECT_EQ(info.st_mode & 0077, 0u);

    std::string text;
    EXPECT_FALSE(handBack.poll(&text)); // nobody yet
    // True comes back before the listener has polled, so it means the text was handed to the
    // socket, not that it was read.
    ASSERT_TRUE(OauthHandBack::forward("type=google&uuid=42"));
    ASSERT_TRUE(pollFor(handBack, &text));
    EXPECT_EQ(text, "type=google&uuid=42");

    handBack.stop();
    EXPECT_NE(stat(OauthHandBack::socketPath().c_str(), &info), 0); // the file is gone
    EXPECT_FALSE(OauthHandBack::forward("type=google&uuid=42"));   // nobody listens now
}

TEST_F(OauthHandBackTest, OnlyHandBackTextsAreForwardedOrTaken) {
    OauthHandBack handBack;
    ASSERT_TRUE(handBack.start());
    EXPECT_FALSE(OauthHandBack::forward(""));
    EXPECT_FALSE(OauthHandBack::forward("hello"));
    EXPECT_FALSE(OauthHandBack::forward("type=a b&uuid=1"));
    // 12 bytes plus 3000 make 3012; the text is otherwise well-formed, so its length is what gets
    // it refused.
    EXPECT_FALSE(OauthHandBack::forward(std::string("type=x&uuid=") + std::string(3000, 'a')));

    // Bytes a raw client sends are checked on arrival too.
    rawClient("type=a\x01&uuid=1", false);
    std::string text;
    // A refused text must not end the listening: the same object goes on to serve the next two
    // clients.
    EXPECT_FALSE(pollFor(handBack, &text));
    rawClient(std::string(5000, 'x'), false);
    EXPECT_FALSE(pollFor(handBack, &text));
    rawClient("uuid=7&type=twitter\n", false);
    ASSERT_TRUE(pollFor(handBack, &text));
    // The trailing newline is cut: 20 bytes were sent and 19 come back.
    EXPECT_EQ(text, "uuid=7&type=twitter");
}

TEST_F(OauthHandBackTest, AddressArgumentsGiveTheirQuery) {
    EXPECT_EQ(OauthHandBack::handBackText("tessaview://signin?type=google&uuid=42"), "type=google&uuid=42");
    EXPECT_EQ(OauthHandBack::handBackText("type=facebook&uuid=9"), "type=facebook&uuid=9");
    EXPECT_EQ(OauthHandBack::handBackText("--verbose"), "");
    // This address has a query too, yet gives nothing, so a question mark alone is not enough.
    EXPECT_EQ(OauthHandBack::handBackText("http://x/?a=1"), "");
}

TEST_F(OauthHandBackTest, SilentClientIsDroppedAndTheNextOneHeard) {
    // Set before start() so that the client's age is measured on the manual clock alone.
    tess::Clock::setManual(1000000000000LL, 1000000LL);
    OauthHandBack handBack;
    ASSERT_TRUE(handBack.start());
    const int silent = rawClient("", true);
    std::string text;
    EXPECT_FALSE(pollFor(handBack, &text));
    // One microsecond past the limit, so the result does not hang on whether the limit itself
    // counts as expired.
    tess::Clock::advance(OauthHandBack::kClientTimeoutMicros + 1);
    EXPECT_FALSE(handBack.poll(&text)); // dropped now
    // Closed only after the drop; closing earlier would let an ordinary disconnect pass for the
    // timeout.
    close(silent);
    rawClient("type=google&uuid=1", false);
    ASSERT_TRUE(pollFor(handBack, &text));
    EXPECT_EQ(text, "type=google&uuid=1");
}

TEST_F(OauthHandBackTest, StaleSocketIsReplacedALiveOneIsNot) {
    {
        OauthHandBack first;
        ASSERT_TRUE(first.start());
        OauthHandBack second;
        EXPECT_FALSE(second.start()); // the first still listens
    }
    // A socket file left by a program that died without removing it.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", OauthHandBack::socketPath().c_str());
    // bind fails if the path exists, so this also proves that the first listener's destructor
    // removed its file.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing a bound socket does not unlink its file, which leaves a path that nobody answers on.
    close(fd);
    OauthHandBack third;
    EXPECT_TRUE(third.start());
    EXPECT_TRUE(OauthHandBack::forward("type=a&uuid=b"));
}

TEST_F(OauthHandBackTest, NoListeningWithoutAPrivateRuntimeDirectory) {
    // 0755 lets group and others read and enter the directory, which is enough for socketPath() to
    // give no path at all.
    chmod(runtime.c_str(), 0755);
    EXPECT_EQ(OauthHandBack::socketPath(), "");
    OauthHandBack open;
    EXPECT_FALSE(open.start());
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    EXPECT_EQ(OauthHandBack::socketPath(), "");
    unsetenv("XDG_RUNTIME_DIR");
    OauthHandBack none;
    EXPECT_FALSE(none.start());
    EXPECT_FALSE(OauthHandBack::forward("type=a&uuid=b"));
}

TEST_F(OauthHandBackTest, AFileThatIsNotASocketIsLeftAlone) {
    // The directory is still 0700 here, so socketPath() gives a real path for the plain file to
    // occupy.
    ASSERT_TRUE(tess::test::writeFile(OauthHandBack::socketPath(), "mine"));
    OauthHandBack handBack;
    EXPECT_FALSE(handBack.start());
    EXPECT_EQ(tess::test::readFile(OauthHandBack::socketPath()), "mine");
}

} // namespace
