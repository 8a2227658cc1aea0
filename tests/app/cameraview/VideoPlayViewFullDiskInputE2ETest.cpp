// A recording that fills the disk, as a person meets it: ./tessaview against
// the fake back end, its writable folder a small file system of its own (a
// 160 KB tmpfs mounted over it in a mount namespace of the program's alone),
// "Front door" recorded until that folder is full. The recording stops by
// itself, the page says it went wrong, and what was written stays in the
// folder, readable, as a killed program leaves it; the album gets nothing.
#include "tests/app/cameraview/FrontDoorLiveView.h"
#include "tests/app/cameraview/LivePicture.h"
#include "tests/app/cameraview/SavedClips.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace fulldisktest {

using tess::test::ProgramSession;
namespace marks = tess::test::marks;

constexpr const char* kFolderSize = "160k"; // about ten seconds of the test camera
constexpr const char* kFileTookNoMore = "VideoPlayView: the recording's file took no more: the recording is stopped";
constexpr const char* kDiskFullMessage =
    "VideoPlayView: message \"The disk is full: the recording has stopped. What was recorded goes to your device's album at the next start.\"";
constexpr const char* kRecordStopped = "stop RECORD 001";
constexpr const char* kMessageClosed = "VideoPlayView: message closed";
constexpr const char* kFirstPictureWritten = "start_st@ video[flags:";

// Mounts a tmpfs of the given size over the folder in a mount namespace of
// its own, then becomes the program. Root makes the mount namespace alone;
// a user makes it inside a user namespace of its own that maps the user's
// own ids to themselves, so the program runs as the same user.
constexpr const char* kSmallFolderLauncher = R"(
import ctypes, os, sys
folder, size, program = sys.argv[1], sys.argv[2], sys.argv[3]
libc = ctypes.CDLL(None, use_errno=True)
CLONE_NEWNS, CLONE_NEWUSER, MS_REC, MS_PRIVATE = 0x20000, 0x10000000, 0x4000, 0x40000
def check(result, what):
    if result != 0:
        sys.exit(what + ': ' + os.strerror(ctypes.get_errno()))
def write(path, text):
    with open(path, 'w') as f:
        f.write(text)
uid, gid = os.geteuid(), os.getegid()
if uid == 0:
    check(libc.unshare(CLONE_NEWNS), 'unshare')
else:
    check(libc.unshare(CLONE_NEWUSER | CLONE_NEWNS), 'unshare')
    write('/proc/self/setgroups', 'deny')
    write('/proc/self/uid_map', '%d %d 1' % (uid, uid))
    write('/proc/self/gid_map', '%d %d 1' % (gid, gid))
check(libc.mount(b'none', b'/', None, MS_REC | MS_PRIVATE, None), 'private mounts')
os.makedirs(folder, exist_ok=True)
check(libc.mount(b'tmpfs', folder.encode(), b'tmpfs', 0, ('size=' + size).encode()), 'tmpfs')
os.execv(program, [program])
)";

// Whether this process may make the launcher's mount namespace: root may;
// a user needs user namespaces, which a machine may have switched off.
bool mountNamespacesCanBeMade() {
    const std::vector<std::string> probe =
        geteuid() == 0 ? std::vector<std::string>{"unshare", "-m", "true"}
                       : std::vector<std::string>{"unshare", "--map-current-user", "-m", "true"};
    return tess::test::runProgram(probe).exitCode == 0;
}

class VideoPlayViewFullDiskE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        if (!mountNamespacesCanBeMade()) {
            GTEST_SKIP() << "mount namespaces cannot be made here (unshare -m, or a user namespace for a user)";
        }
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, frontdoor::kAccount));
        ASSERT_TRUE(session.startBackend({"--account", script})) << session.backend().output();
        session.setLauncher({"/usr/bin/python3", "-c", kSmallFolderLauncher, writableFolder(), kFolderSize});
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(
            session.signInWithCode(ProgramSession::kBackendAuthCode, marks::kHomeGridTwoRows));
    }
    tess::test::ProgramRunner& program() { return session.program(); }
    // The program's writable folder (its recordings are made there).
    std::string writableFolder() const { return home.file(".local/share/Tessaview"); }
    // The same folder as the program sees it, through its own mounts.
    std::string folderSeenByProgram() {
        return "/proc/" + std::to_string(session.program().pid()) + "/root" + writableFolder();
    }

    ProgramSession session{home};
};

TEST_F(VideoPlayViewFullDiskE2ETest, ARecordingThatFillsTheDiskStopsAndKeepsWhatWasWritten) {
    session.clickAndWait(frontdoor::kTile, frontdoor::kOpened);
    ASSERT_TRUE(program().waitFor(frontdoor::kKeyRecord)) << "the stream reaches the page";
    ASSERT_TRUE(cameraviewtest::livePictureMoves(session, "full-disk-e2e-00-live")) << "the picture plays";
    const size_t before = program().mark();
    session.click(frontdoor::kRecordButton);
    ASSERT_TRUE(program().waitFor(frontdoor::kRecordQuestion, before)) << program().output();
    session.click(frontdoor::kConfirmOk);
    ASSERT_TRUE(program().waitFor(frontdoor::kRecording, before)) << program().output();
    ASSERT_TRUE(program().waitFor(kFirstPictureWritten, before)) << program().output();
    session.capture("full-disk-e2e-01-recording");

    // Nobody presses stop: the full folder ends the recording.
    ASSERT_TRUE(program().waitFor(kFileTookNoMore, before, std::chrono::seconds(60))) << program().output();
    EXPECT_GE(program().count("Could not write '", before), 1u);
    ASSERT_TRUE(program().waitFor(kRecordStopped, before)) << program().output();
    ASSERT_TRUE(program().waitFor(kDiskFullMessage, before)) << program().output();
    EXPECT_EQ(program().count("record file:", before), 0u) << "nothing is said saved";
    session.capture("full-disk-e2e-02-stopped");

    // What was written is there, a readable MP4 with its picture, as after a kill.
    std::vector<std::string> kept;
    for (const std::string& path : cameraviewtest::filesIn(folderSeenByProgram())) {
        if (path.find("/temp-") != std::string::npos) {
            kept.push_back(path);
        }
    }
    ASSERT_EQ(kept.size(), 1u) << "one recording kept in " << writableFolder();
    EXPECT_EQ(cameraviewtest::mediainfo("General;%Format%", kept[0]), "MPEG-4");
    EXPECT_EQ(cameraviewtest::mediainfo("Video;%Format%", kept[0]), "AVC");
    EXPECT_TRUE(cameraviewtest::filesIn(home.file("Videos")).empty()) << "the album got nothing";

    const size_t shown = program().mark();
    session.click(frontdoor::kMessageOk);
    ASSERT_TRUE(program().waitFor(kMessageClosed, shown)) << program().output();
    session.capture("full-disk-e2e-03-closed");
    // The page goes on: the stream still plays and nothing records.
    ASSERT_TRUE(program().waitFor(frontdoor::kKeyRecord, program().mark())) << program().output();
    EXPECT_EQ(program().count("Could not write packet", shown), 0u);
    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}

} // namespace fulldisktest
