// A run killed while it records, then the next start, as a person meets
// them: ./tessaview against the fake back end on loopback, signed in, the
// live view of "Front door" recording to a file when the program is killed
// with SIGKILL (the recording stays in the program's data folder, as copies
// of a settings and a secrets save cut short would stay beside their
// files). The next start, signed in by itself, puts the recording into the
// album under the time it was last written (mediainfo reads it), deletes
// the copies, and says so once in a message box, which the home page still
// shows after the silent sign-in; the start after that says nothing.
#include "app/common/KeptRecordings.h"
#include "tests/app/cameraview/FrontDoorLiveView.h"
#include "tests/app/cameraview/SavedClips.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace keptlogged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kPlayerStarted = "tvPlayVideo";
constexpr const char* kRecorderOpened = "Output #0, mp4, to '";
constexpr const char* kNoticeShown = "Start notice shown";
constexpr const char* kNotice = "Start notice \"The played video has been saved to your device's album.\"";
constexpr const char* kNoticeClosed = "Start notice closed";
constexpr const char* kKeptSaved = "Kept recordings saved to the album: 1";
} // namespace keptlogged

using cameraviewtest::filesIn;
using cameraviewtest::mediainfo;

std::vector<std::string> keptIn(const std::string& folder) { return keptrecordings::findKept(folder); }

class KeptRecordingProgramE2ETest : public tess::test::TempHomeTest {
protected:
    tess::test::ProgramRunner& program() { return session.program(); }
    std::string dataFolder() const { return home.file(".local/share/Tessaview/"); }
    std::string videos() const { return home.file("Videos"); }
    tess::test::ProgramSession session{home};
};

TEST_F(KeptRecordingProgramE2ETest, ARecordingAKillCutShortIsInTheAlbumAfterTheNextStartAndTheUserIsToldOnce) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
    const std::string script = home.file("account.json");
    ASSERT_TRUE(tess::test::writeFile(script, frontdoor::kAccount));
    ASSERT_TRUE(session.startBackend({"--account", script})) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram(false, true));
    ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, keptlogged::kHomeGrid));

    // Recording the live picture when the kill comes.
    const size_t opening = program().mark();
    session.clickAndWait(frontdoor::kTile, frontdoor::kOpened);
    // The player runs and has decoded a key picture: a recorder can start.
    ASSERT_TRUE(program().waitFor(keptlogged::kPlayerStarted, opening)) << program().output();
    ASSERT_TRUE(program().waitFor(frontdoor::kKeyRecord, program().mark())) << "the stream reaches the page";
    size_t before = program().mark();
    session.click(frontdoor::kRecordButton);
    ASSERT_TRUE(program().waitFor(frontdoor::kRecordQuestion, before)) << program().output();
    before = program().mark();
    session.click(frontdoor::kConfirmOk);
    ASSERT_TRUE(program().waitFor(frontdoor::kRecording, before)) << program().output();
    ASSERT_TRUE(program().waitFor(std::string(keptlogged::kRecorderOpened) + dataFolder() + "temp-", before))
        << program().output();
    // Two key records: the recording holds a whole fragment.
    ASSERT_TRUE(program().waitFor(frontdoor::kKeyRecord, program().mark()));
    ASSERT_TRUE(program().waitFor(frontdoor::kKeyRecord, program().mark()));
    ASSERT_TRUE(program().waitFor(frontdoor::kKeyRecord, program().mark()));
    session.capture("kept-recording-01-recording");
    ASSERT_EQ(::kill(program().pid(), SIGKILL), 0);
    EXPECT_EQ(program().stop(), -1) << "ended by the signal";

    const std::vector<std::string> kept = keptIn(dataFolder());
    ASSERT_EQ(kept.size(), 1u) << "the cut recording stays in " << dataFolder() << "\n" << program().output();
    struct stat written {};
    ASSERT_EQ(::stat(kept[0].c_str(), &written), 0);
    EXPECT_GT(written.st_size, 0);
    EXPECT_TRUE(filesIn(videos()).empty()) << "nothing reached the album";
    // What saves cut short by the same kill would leave: whole copies.
    const std::string settingsCopy = session.settingsPath() + ".tmp-Kil1ed";
    const std::string secretsCopy = session.settingsFolder() + "/secrets/Secrets.plist.tmp-Kil1ed";
    ASSERT_TRUE(tess::test::writeFile(settingsCopy, tess::test::readFile(session.settingsPath())));
    ASSERT_TRUE(tess::test::writeFile(secretsCopy,
                                      tess::test::readFile(session.settingsFolder() + "/secrets/Secrets.plist")));

    // The next start: signed in by itself, told once on the page it lands on.
    ASSERT_NO_FATAL_FAILURE(session.launch("tessaview-after-kill.log"));
    ASSERT_TRUE(program().waitFor(keptlogged::kKeptSaved)) << program().output();
    ASSERT_TRUE(program().waitFor(keptlogged::kHomeGrid)) << program().output();
    ASSERT_TRUE(program().waitFor(keptlogged::kNoticeShown)) << program().output();
    const std::string told = session.screenshot("kept-recording-02-told");
    EXPECT_EQ(program().count(keptlogged::kNotice), 1u);
    const std::vector<std::string> clips = filesIn(videos());
    ASSERT_EQ(clips.size(), 1u) << "one clip in " << videos();
    EXPECT_EQ(clips[0], videos() + "/" + keptrecordings::albumName(written.st_mtime));
    EXPECT_EQ(mediainfo("General;%Format%", clips[0]), "MPEG-4");
    EXPECT_EQ(mediainfo("Video;%Format%", clips[0]), "AVC");
    EXPECT_FALSE(mediainfo("General;%Duration%", clips[0]).empty());
    EXPECT_TRUE(keptIn(dataFolder()).empty());
    struct stat none {};
    EXPECT_NE(::stat(settingsCopy.c_str(), &none), 0) << "the settings copy is gone";
    EXPECT_NE(::stat(secretsCopy.c_str(), &none), 0) << "the secrets copy is gone";

    const size_t beforeClose = program().mark();
    session.click(frontdoor::kMessageOk);
    ASSERT_TRUE(program().waitFor(keptlogged::kNoticeClosed, beforeClose)) << program().output();
    EXPECT_TRUE(session.showsOtherThan(told, "kept-recording-03-closed"));
    (void)program().stop();
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);

    // The start after that has nothing to tell.
    ASSERT_NO_FATAL_FAILURE(session.launch("tessaview-again.log"));
    ASSERT_TRUE(program().waitFor(keptlogged::kHomeGrid)) << program().output();
    EXPECT_EQ(program().count("Start notice"), 0u);
    EXPECT_EQ(program().count("Kept recording"), 0u);
    EXPECT_EQ(filesIn(videos()).size(), 1u);
    session.screenshot("kept-recording-04-next-start");
    (void)program().stop();
}

} // namespace
