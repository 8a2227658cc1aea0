// The camera view's decisions that need no page, as tables.
#include "app/cameraview/CameraViewRules.h"
#include "app/cameraview/VideoPlayView.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/net/FrameCommands.h"

#include <gtest/gtest.h>

#include <vector>

namespace cameraview {
namespace {

TEST(CameraViewRules, StartTimesBelowFiveBillionAreSeconds) {
    const struct {
        long long given;
        long long expected;
    } cases[] = {
        {1700000000LL, 1700000000000LL}, // seconds become milliseconds
        {1700000000000LL, 1700000000000LL},
        {0, 0},                          // now
        {4999999999LL, 4999999999000LL},
        {5000000000LL, 5000000000LL},    // already milliseconds
        {-5, -5000},                     // a negative time counts as seconds too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startTimeInMs(c.given), c.expected) << c.given;
    }
}

TEST(CameraViewRules, TypeAndSerialDecideTalkAndPanTilt) {
    const struct {
        int type;
        const char* parameters;
        bool canPanTilt, fullDuplex, panTiltModel, savesLocally;
        const char* firmware;
    } cases[] = {
        {1, R"({"cameraVideoSizes":[1],"serial_number":"E23-0042","firmware":"2.3.1"})", true, false, true, false,
         "2.3.1"},
        {1, R"({"cameraVideoSizes":[1],"serial_number":"E24-7"})", true, false, true, false, ""},
        {1, R"({"cameraVideoSizes":[1],"serial_number":"E01-0042"})", true, true, false, false, ""},
        {1, R"({"cameraVideoSizes":[1],"serial_number":"D01-1"})", true, true, false, false, ""},
        // No "-": the prefix names no model, even when the text starts with one.
        {1, R"({"cameraVideoSizes":[1],"serial_number":"E23"})", true, false, false, false, ""},
        {1, R"({"cameraVideoSizes":[1],"video_save_local":1})", true, false, false, true, ""},
        // The older kind: talk keeps the sound, no drag pan-tilt, nothing else read.
        {1, R"({"serial_number":"E23-1","video_save_local":1})", false, true, false, false, ""},
        {1, "not json", false, true, false, false, ""},
        {2, R"({"cameraVideoSizes":[1],"serial_number":"E23-1"})", true, false, false, false, ""},
        {0, "", true, false, false, false, ""},
    };
    for (const auto& c : cases) {
        const CameraOptions options = cameraOptions(c.type, c.parameters);
        SCOPED_TRACE(std::to_string(c.type) + " " + c.parameters);
        EXPECT_EQ(options.canPanTilt, c.canPanTilt);
        EXPECT_EQ(options.fullDuplexTalk, c.fullDuplex);
        EXPECT_EQ(options.panTiltModel, c.panTiltModel);
        EXPECT_EQ(options.savesLocally, c.savesLocally);
        EXPECT_EQ(options.firmware, c.firmware);
    }
}

TEST(CameraViewRules, FirmwareMessageNamesBothVersions) {
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
    EXPECT_EQ(firmwareMessage("002.003.001", "002.004.000"),
              "Current Firmware: 002.003.001\nLatest Firmware: 002.004.000 ");
}

TEST(CameraViewRules, CameraSwitchRecordKeepsTheCameraAndChangesIsLive) {
    const std::string camera =
        R"({"id":17,"name":"Front door","type":1,"parameters":"{\"is_live\":0,\"firmware\":\"2.3.1\"}"})";
    for (bool on : {true, false}) {
        const MYJson::Value sent = QelUtils::getJsonFromString(cameraSwitchPayload(camera, on));
        EXPECT_EQ(sent["id"].asInt(), 17);
        EXPECT_EQ(sent["cameraId"].asInt(), 17);
        EXPECT_EQ(sent["name"].asString(), "Front door");
        EXPECT_EQ(sent["type"].asInt(), 1);
        ASSERT_TRUE(sent["parameters"].isString()) << "the parameters travel as text";
        const MYJson::Value parameters = QelUtils::getJsonFromString(sent["parameters"].asString());
        EXPECT_EQ(parameters["is_live"].asInt(), on ? 1 : 0);
        EXPECT_EQ(parameters["firmware"].asString(), "2.3.1");
    }
}

TEST(CameraViewRules, ReadingsBecomeOrientationCodes) {
    const struct {
        double x, y;
        int code;
    } cases[] = {
        {0.95, 0, 1}, {-0.95, 0, 2}, {0, 0.95, 3}, {0, -0.95, 4},
        {0.95, -0.95, 1},            // the first rule that matches wins
        {0.9, -0.9, 0},              // lying flat: nothing
        {0.3, 0.2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orientationCode(c.x, c.y), c.code) << c.x << "," << c.y;
    }
}

TEST(CameraViewRules, TapWindows) {
    const struct {
        double since;
        TapKind kind;
    } cases[] = {
        {1.0, TapKind::First},    {0.25, TapKind::First},  {0.2499, TapKind::TooLate}, {0.2, TapKind::TooLate},
        {0.1999, TapKind::Double}, {0.1, TapKind::Double}, {0.0501, TapKind::Double},  {0.05, TapKind::Bounce},
        {0.0, TapKind::Bounce},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tapKind(c.since), c.kind) << c.since;
    }
}

TEST(CameraViewRules, SwipeDirections) {
    const struct {
        float dx, dy;
        int32_t direction;
    } cases[] = {
        {0, -12, UP_Dt},    // finger down: the camera tilts up
        {0, 12, DOWN_Dt},   // finger up
        {12, 3, RIGHT_Dt},  // finger right
        {-12, 3, LEFT_Dt},
        {8, 8, NONE_Dt},    // an equal first step sends nothing
        {-8, 8, NONE_Dt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(swipeDirection(c.dx, c.dy), c.direction) << c.dx << "," << c.dy;
    }
}

TEST(CameraViewRules, PanTiltStepNamesTheCameraAndTheDirection) {
    std::string payload = panTiltPayload(4000000000u, RIGHT_Dt);
    EXPECT_EQ(payload, "{\"cameraId\":4000000000,\"direction\":4}\n");
}

TEST(CameraViewRules, ClampTakesTheLowBoundFirst) {
    EXPECT_EQ(clamp_tpl(5.0f, 1.0f, 3.0f), 3.0f);
    EXPECT_EQ(clamp_tpl(0.0f, 1.0f, 3.0f), 1.0f);
    EXPECT_EQ(clamp_tpl(2.0f, 1.0f, 3.0f), 2.0f);
    // Bounds the wrong way round: below lo gives lo, otherwise hi.
    EXPECT_EQ(clamp_tpl(0.0f, 3.0f, 1.0f), 3.0f);
    EXPECT_EQ(clamp_tpl(5.0f, 3.0f, 1.0f), 1.0f);
}

// The relayed stream's failures, as sequences of events: each step's answer.
TEST(CameraViewRules, RelayFailuresAskAgainUntilThreeInARowThenGiveUp) {
    using A = StreamFailures::Answer;
    enum Event {
        Start,
        KeepAliveSent,
        KeepAliveAccepted,
        StaleKeepAliveAccepted, // an earlier start's keep-alive, answered late
        StartRefused,
        KeepAliveRefused,
        Refused144,
        Stopped,
        Unanswered,
        StopRefused,   // the answer to the page's own stop
        NotJson,       // an answer that is not JSON: no command, no code
        LinkDown,      // the link is seen not signed in
        AskedAnew,     // the user tapped the picture, or the link signed in again
    };
    struct Step {
        Event event;
        A answer; // for the refusals and the stopped stream
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"refused keep-alives, each after this start's own",
         {{Start, A::Ignore}, {KeepAliveSent, A::Ignore}, {KeepAliveRefused, A::AskAgain},
          {Start, A::Ignore}, {KeepAliveSent, A::Ignore}, {KeepAliveRefused, A::AskAgain},
          {Start, A::Ignore}, {KeepAliveSent, A::Ignore}, {KeepAliveRefused, A::GiveUp}}},
        {"a stale keep-alive answer after a new start is not this stream's",
         {{Start, A::Ignore}, {KeepAliveSent, A::Ignore}, {KeepAliveRefused, A::AskAgain},
          {Start, A::Ignore}, {KeepAliveRefused, A::Ignore}, {KeepAliveRefused, A::Ignore}}},
        {"refused starts count as well",
         {{Start, A::Ignore}, {StartRefused, A::AskAgain}, {Start, A::Ignore}, {StartRefused, A::AskAgain},
          {Start, A::Ignore}, {StartRefused, A::GiveUp}}},
        {"an accepted keep-alive ends the row",
         {{Start, A::Ignore}, {StartRefused, A::AskAgain}, {Start, A::Ignore}, {Stopped, A::AskAgain},
          {Start, A::Ignore}, {KeepAliveSent, A::Ignore}, {KeepAliveAccepted, A::Ignore},
          {KeepAliveSent, A::Ignore}, {KeepAliveRefused, A::AskAgain}, {Start, A::Ignore},
          {StartRefused, A::AskAgain}, {Start, A::Ignore}, {Stopped, A::GiveUp}}},
        {"a late acceptance of an earlier start's keep-alive does not end the row",
         {{Start, A::Ignore}, {KeepAliveSent, A::Ignore}, {Stopped, A::AskAgain}, {Start, A::Ignore},
          {StaleKeepAliveAccepted, A::Ignore}, {Unanswered, A::AskAgain}, {Start, A::Ignore},
          {StaleKeepAliveAccepted, A::Ignore}, {Unanswered, A::GiveUp}}},
        {"unanswered starts count as stopped streams do",
         {{Start, A::Ignore}, {Unanswered, A::AskAgain}, {Start, A::Ignore}, {Stopped, A::AskAgain},
          {Start, A::Ignore}, {Unanswered, A::GiveUp}}},
        {"code 144 gives up at once, also for a keep-alive",
         {{Start, A::Ignore}, {Refused144, A::GiveUp}, {Start, A::Ignore}, {StartRefused, A::AskAgain}}},
        {"a row that gave up is quiet until a new start, which begins a row from nothing",
         {{Start, A::Ignore}, {Stopped, A::AskAgain}, {Stopped, A::AskAgain}, {Stopped, A::GiveUp},
          {Stopped, A::Ignore}, {Unanswered, A::Ignore}, {StartRefused, A::Ignore}, {KeepAliveRefused, A::Ignore},
          {Refused144, A::Ignore}, {NotJson, A::Ignore}, {Start, A::Ignore}, {Stopped, A::AskAgain},
          {Stopped, A::AskAgain}, {Stopped, A::GiveUp}}},
        {"the answer to a stop is not counted, whatever its code",
         {{Start, A::Ignore}, {StartRefused, A::AskAgain}, {StopRefused, A::Ignore}, {Start, A::Ignore},
          {StopRefused, A::Ignore}, {StartRefused, A::AskAgain}, {Start, A::Ignore}, {StopRefused, A::Ignore},
          {StartRefused, A::GiveUp}}},
        {"answers that are not JSON count as refused starts",
         {{Start, A::Ignore}, {NotJson, A::AskAgain}, {Start, A::Ignore}, {NotJson, A::AskAgain},
          {Start, A::Ignore}, {NotJson, A::GiveUp}, {NotJson, A::Ignore}}},
        {"starts made or waiting while the link is down are not counted",
         {{Start, A::Ignore}, {Stopped, A::AskAgain}, {LinkDown, A::Ignore}, {Unanswered, A::AskAgain},
          {Start, A::Ignore}, {LinkDown, A::Ignore}, {Unanswered, A::AskAgain}, {Start, A::Ignore},
          {LinkDown, A::Ignore}, {Unanswered, A::AskAgain}, {Start, A::Ignore}, {LinkDown, A::Ignore},
          {Stopped, A::AskAgain}, {Start, A::Ignore}, {LinkDown, A::Ignore}, {Unanswered, A::AskAgain}}},
        {"a refusal counts while the link is down: it is the relay's answer",
         {{Start, A::Ignore}, {LinkDown, A::Ignore}, {StartRefused, A::AskAgain}, {Start, A::Ignore},
          {LinkDown, A::Ignore}, {StartRefused, A::AskAgain}, {Start, A::Ignore}, {StartRefused, A::GiveUp}}},
        {"a start on the signed-in link counts again",
         {{Start, A::Ignore}, {Stopped, A::AskAgain}, {LinkDown, A::Ignore}, {Unanswered, A::AskAgain},
          {Start, A::Ignore}, {Unanswered, A::AskAgain}, {Start, A::Ignore}, {Unanswered, A::GiveUp}}},
        {"asked anew, the row starts from nothing and a page that gave up asks again",
         {{Start, A::Ignore}, {Stopped, A::AskAgain}, {Start, A::Ignore}, {Stopped, A::AskAgain},
          {AskedAnew, A::Ignore}, {Start, A::Ignore}, {Stopped, A::AskAgain}, {Start, A::Ignore},
          {Stopped, A::AskAgain}, {Start, A::Ignore}, {Stopped, A::GiveUp}, {AskedAnew, A::Ignore},
          {Start, A::Ignore}, {Unanswered, A::AskAgain}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamFailures failures;
        int at = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(at++);
            switch (step.event) {
            case Start:
                failures.started();
                break;
            case KeepAliveSent:
                failures.keepAliveSent();
                break;
            case KeepAliveAccepted:
                failures.keepAliveAccepted();
                EXPECT_EQ(failures.inRow(), 0);
                break;
            case StaleKeepAliveAccepted:
                failures.keepAliveAccepted();
                break;
            case StartRefused:
                EXPECT_EQ(failures.refused(kRelayStreamStart, kRelayNoSuchStream), step.answer);
                break;
            case KeepAliveRefused:
                EXPECT_EQ(failures.refused(kRelayStreamKeepAlive, kRelayNoSuchStream), step.answer);
                break;
            case Refused144:
                EXPECT_EQ(failures.refused(kRelayStreamKeepAlive, kRelayCameraUnavailable), step.answer);
                break;
            case Stopped:
                EXPECT_EQ(failures.streamStopped(), step.answer);
                break;
            case Unanswered:
                EXPECT_EQ(failures.startUnanswered(), step.answer);
                break;
            case StopRefused:
                EXPECT_EQ(failures.refused(kRelayStreamStop, kRelayNoSuchStream), step.answer);
                break;
            case NotJson:
                EXPECT_EQ(failures.refused(0, 0), step.answer);
                break;
            case LinkDown:
                failures.linkDown();
                break;
            case AskedAnew:
                failures.startAfresh();
                EXPECT_FALSE(failures.hasGivenUp());
                EXPECT_EQ(failures.inRow(), 0);
                break;
            }
            if (step.answer == A::GiveUp) {
                EXPECT_TRUE(failures.hasGivenUp());
            }
        }
    }
}

} // namespace
} // namespace cameraview
