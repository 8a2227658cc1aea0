// The reply routine of the sign-in screens, screen by screen, against
// recording doubles of the screen and its services. The device keys are
// real: raw RSA under the key pair in tests/app/common/inputs.
#include "app/signin/SignInReply.h"

#include "app/common/AuthCode.h"
#include "app/common/Crypto.h"
#include "app/common/KeyPair.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"

#include "tests/app/signin/SignInDoubles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using signin::Screen;
using signintest::RecordingScreen;
using signintest::RecordingServices;

// The 32 hex digits become 16 raw bytes. This is the camera key the tests expect to find in
// services.cameraKey once a device key has been opened, so it also serves as the expected value of
// the whole unwrap.
const std::string kKey = QelUtils::HexStringtoString("00112233445566778899aabbccddeeff");

// Wraps kKey under the test public key and writes it as hex, the form a reply carries in
// authInfo.auth_key. It opens only with the matching private key, so a test can make it fail by
// changing services.privatePem alone.
std::string deviceKeyHex() {
    return QelUtils::aToHexString(authcode::makeDeviceKey(signintest::testPublicKey(), kKey));
}

// A successful sign-in reply with a device key that opens.
MYJson::Value goodReply(int mode = 1) {
    // Tests start from this reply and spoil one part of it. Two details matter to them: the role
    // is "admin", the master account, and userInfo has no auth_key. Removing authInfo therefore
    // leads to code generation, and changing the role as well leads to the refusal box.
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["mode"] = mode;
    reply["authInfo"]["auth_key"] = deviceKeyHex();
    reply["userInfo"]["id"] = 42;
    reply["userInfo"]["role"] = "admin";
    reply["modeInfo"]["cameraId"] = 7;
    return reply;
}

std::string text(const MYJson::Value& value) { return QelUtils::getFastString(value); }

// Register and Tutorial have no sign-in command of their own: both fall through to
// FRAME_CMD_USER_LOGIN, the same as Login. Only the silent re-login and the social sign-in differ.
uint8_t signInCommand(Screen kind) {
    return kind == Screen::AutoLogin ? FRAME_CMD_USER_RELOGIN
                                     : kind == Screen::Oauth ? FRAME_CMD_SOCIAL_LOGIN : FRAME_CMD_USER_LOGIN;
}

// Ties one screen to one set of services and feeds frames to the handler. Build a fresh Flow for
// each case, since the recorded calls, the sent requests and the box waiting to be closed all stay
// in it from frame to frame.
struct Flow {
    explicit Flow(Screen kind) : screen(kind) {
        // What the screen asks to send lands in services.sent marked as sent through the session,
        // so a test can tell it from a request that went straight over the link.
        screen.onAsk = [this](uint8_t cmd, const std::string& payload, int crypto) {
            services.sendThroughSession(cmd, payload, crypto);
        };
    }
    // The callback holds this object's address. A copied Flow would carry a callback that still
    // records into the services of the first one, and would dangle once that one is gone.
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;
    // A frame as the bus hands it over: read once into a reply.
    bool frame(uint8_t cmd, const std::string& payload, uint8_t type = 1) {
        // Type 1 marks a reply and 0 a request. The result tells whether the screen took the
        // frame, which is how the tests check that foreign commands are left alone.
        const EventCustonServerFrame received(EventCustonServerFrame::CRYPTO_AES, 0, 0, 0, cmd, type, payload);
        return signin::handleSignInFrame(screen, services, netlink::Reply::read(received));
    }
    bool signIn(const MYJson::Value& reply) { return frame(signInCommand(screen.kind), text(reply)); }
    RecordingScreen screen;
    RecordingServices services;
};

// Loops over this array state a rule for all five kinds and spell out the exceptions inside the
// loop. A kind added to Screen has to be added here too, or those tests pass without covering it.
const Screen kAllScreens[] = {Screen::Login, Screen::AutoLogin, Screen::Oauth, Screen::Register, Screen::Tutorial};

// ----- Dispatch reply --------------------------------------------------------

MYJson::Value dispatchReply() {
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["serverInfo"]["server_ip"] = "10.0.0.5";
    reply["serverInfo"]["server_port"] = 73616; // low 16 bits: 8080
    reply["email"] = "user@example.com";
    reply["password"] = "pw 1";
    reply["type"] = "google";
    reply["uuid"] = "42";
    return reply;
}

// Whole call lists are compared, so an extra call fails as well: the link moves once, to the port
// reduced to 8080, and no overlay is hidden while the next request is on its way. Tutorial is left
// out because it sends its request itself instead of calling the screen.
TEST(SignInReply, DispatchMovesTheLinkThenRunsEachScreensRequest) {
    struct Case {
        Screen kind;
        std::string request;
    };
    const Case cases[] = {
        {Screen::Login, "emailLogin:user@example.com:pw 1"},
        {Screen::AutoLogin, "sendLogin"},
        {Screen::Oauth, "oauthLogin:google:42"},
        {Screen::Register, "registerLogin"},
    };
    for (const Case& c : cases) {
        Flow run(c.kind);
        EXPECT_TRUE(run.frame(FRAME_CMD_DISPATCH, text(dispatchReply())));
        EXPECT_EQ(run.services.calls, std::vector<std::string>{"changeServer:10.0.0.5:8080"});
        EXPECT_EQ(run.screen.calls, std::vector<std::string>{c.request});
    }
}

// The tutorial signs in with the email and password held by its screen, not with those of the
// dispatch reply. The request goes out under RSA and carries a fresh AES key as token together
// with the public key.
TEST(SignInReply, TutorialDispatchSendsItsOwnLoginWithANewKey) {
    Flow run(Screen::Tutorial);
    run.frame(FRAME_CMD_DISPATCH, text(dispatchReply()));
    ASSERT_EQ(run.services.sent.size(), 1u);
    const auto& sent = run.services.sent[0];
    EXPECT_TRUE(sent.throughSession);
    EXPECT_EQ(sent.cmd, FRAME_CMD_USER_LOGIN);
    EXPECT_EQ(sent.crypto, kCryptoRSA);
    const MYJson::Value request = QelUtils::getJsonFromString(sent.payload);
    EXPECT_EQ(request["email"].asString(), "new@example.com");
    EXPECT_EQ(request["password"].asString(), "abc1234");
    EXPECT_EQ(request["mode"].asInt(), 1);
    EXPECT_FALSE(request.isMember("timezone"));
    EXPECT_EQ(request["publicKey"].asString(), signintest::testPublicKey());
    // The token is the key installed, before the request was queued.
    EXPECT_EQ(request["token"].asString(), QelUtils::aToHexString(run.services.aesKey));
    // Two hex digits per byte, so 32 characters mean a 16-byte AES key.
    EXPECT_EQ(request["token"].asString().size(), 32u);
    const auto& calls = run.services.calls;
    // The calls are compared by their position in the recorded list: the key has to be in place by
    // the time the request is handed to the session.
    EXPECT_LT(std::find(calls.begin(), calls.end(), "setAESKey"), std::find(calls.begin(), calls.end(), "session:17"));
    EXPECT_TRUE(run.services.called("saveUsername:new@example.com:abc1234"));
}

// An empty password leaves the tutorial with no request to send. No reply would then come to take
// the loading overlay down, so the handler has to hide it itself.
TEST(SignInReply, NothingToSendNeverLeavesTheOverlayUp) {
    Flow run(Screen::Tutorial);
    run.screen.password.clear();
    run.frame(FRAME_CMD_DISPATCH, text(dispatchReply()));
    EXPECT_TRUE(run.services.sent.empty());
    EXPECT_TRUE(run.services.called("hideLoading"));
}

TEST(SignInReply, LoginDispatchWithoutPasswordLogsAndShowsABox) {
    // The capture is created before the frame is handled, since the error line is written during
    // handling.
    tess::test::LogCapture log;
    Flow run(Screen::Login);
    MYJson::Value reply = dispatchReply();
    reply["password"] = "";
    run.frame(FRAME_CMD_DISPATCH, text(reply));
    EXPECT_TRUE(log.contains("error 3948"));
    // A box is recorded as its message, a bar, then its title; here both are empty. The list has
    // no changeServer although the reply names a server, so the missing password is noticed before
    // the link moves.
    EXPECT_EQ(run.services.calls, (std::vector<std::string>{"hideLoading", "box:|"}));
    EXPECT_TRUE(run.screen.calls.empty());
}

// Here too the check comes before the link moves: the list holds the overlay and the box, and no
// changeServer. Going back to sign-in waits until the box is closed.
TEST(SignInReply, OauthDispatchWithoutUuidShowsErrorTokenAndReturnsToSignIn) {
    Flow run(Screen::Oauth);
    MYJson::Value reply = dispatchReply();
    reply.removeMember("uuid");
    run.frame(FRAME_CMD_DISPATCH, text(reply));
    EXPECT_EQ(run.services.calls, (std::vector<std::string>{"hideLoading", "box:text128|"}));
    run.services.closeBox();
    EXPECT_TRUE(run.services.called("openLoginScene"));
}

// A refused dispatch looks alike on all five screens until the box is closed. The silent re-login
// then sets login mode 3 before opening the sign-in scene, Oauth just opens it, and the other
// three stay where they are.
TEST(SignInReply, FailedDispatchShowsTheMessageWithEachScreensClosingAction) {
    for (Screen kind : kAllScreens) {
        Flow run(kind);
        run.frame(FRAME_CMD_DISPATCH, R"({"status":0,"message":"No such account"})");
        ASSERT_EQ(run.services.calls, (std::vector<std::string>{"hideLoading", "box:No such account|"}));
        // Clearing the list first leaves only what closing the box adds.
        run.services.calls.clear();
        run.services.closeBox();
        if (kind == Screen::AutoLogin) {
            EXPECT_EQ(run.services.calls, (std::vector<std::string>{"setLoginMode:3", "openLoginScene"}));
        } else if (kind == Screen::Oauth) {
            EXPECT_EQ(run.services.calls, std::vector<std::string>{"openLoginScene"});
        } else {
            EXPECT_TRUE(run.services.calls.empty());
        }
    }
}

// A status of 1 is not enough without serverInfo, and text that does not parse is treated the same
// way. Neither has a message to show, hence the box with empty text.
TEST(SignInReply, DispatchWithoutServerInfoOrNotJsonIsAFailure) {
    Flow run(Screen::Login);
    run.frame(FRAME_CMD_DISPATCH, R"({"status":1})");
    EXPECT_TRUE(run.services.called("box:|"));
    Flow garbage(Screen::Login);
    garbage.frame(FRAME_CMD_DISPATCH, "not json at all");
    EXPECT_TRUE(garbage.services.called("box:|"));
    EXPECT_FALSE(garbage.services.called("changeServer:10.0.0.5:8080"));
}

// ----- Sign-in reply ---------------------------------------------------------

TEST(SignInReply, GoodSignInStoresTheAccountUnlocksTheKeyAndOpensTheHome) {
    for (Screen kind : kAllScreens) {
        Flow run(kind);
        ASSERT_TRUE(run.signIn(goodReply(1)));
        // Equality with kKey proves the full way back: hex decoded, opened with the private key,
        // check passed and the key stored.
        EXPECT_EQ(run.services.cameraKey, kKey);
        EXPECT_TRUE(run.services.called("saveLoginInfo"));
        EXPECT_TRUE(run.services.called("setFirstLoad:1"));
        EXPECT_TRUE(run.services.called("setCurMode:1"));
        // Opening the home comes last, after the account, the mode and the key are stored, so the
        // new scene finds them in place.
        EXPECT_EQ(run.services.calls.back(), "openModeHome:1");
        // Every sign-in a person made ends the first-start tutorial, the
        // tutorial's own sign-up included; a silent re-login changes nothing.
        const bool clears = kind != Screen::AutoLogin;
        EXPECT_EQ(run.services.called("clearShowTutorial"), clears);
        EXPECT_TRUE(run.services.sent.empty()); // no push token on this platform
    }
}

// Mode 2 passes modeInfo on as JSON text, and the newline at the end of the expected string
// belongs to that serialised form. The silent re-login opens the same home but leaves the camera
// data alone.
TEST(SignInReply, CameraModeHandsTheModeInfoOnExceptOnSilentRelogin) {
    for (Screen kind : kAllScreens) {
        Flow run(kind);
        run.signIn(goodReply(2));
        EXPECT_EQ(run.services.called("setCameraData:{\"cameraId\":7}\n"), kind != Screen::AutoLogin);
        EXPECT_EQ(run.services.calls.back(), "openModeHome:2");
    }
    Flow hub(Screen::Login);
    hub.signIn(goodReply(3));
    EXPECT_EQ(hub.services.calls.back(), "openModeHome:3");
}

// A pending doorbell replaces the last step of a silent re-login: the camera view opens and the
// mode's home does not, even though the reply itself is a normal mode 1 reply.
TEST(SignInReply, DoorbellOnSilentReloginOpensTheCameraInstead) {
    Flow run(Screen::AutoLogin);
    run.services.doorbell = true;
    run.signIn(goodReply(1));
    EXPECT_EQ(run.services.calls.back(), "gotoCameraPlayView");
    EXPECT_FALSE(run.services.called("openModeHome:1"));
}

TEST(SignInReply, UnknownModeShowsModeErrorAndSignsOut) {
    // Modes 1 to 3 have a home. These values cover both edges of that range and a negative number.
    for (int mode : {0, 4, -1}) {
        Flow run(Screen::Login);
        run.signIn(goodReply(mode));
        // The device key is opened before the mode is judged, so the camera key is already stored
        // when the unknown mode turns the sign-in into a sign-out.
        EXPECT_EQ(run.services.cameraKey, kKey);
        EXPECT_TRUE(run.services.called("box:text127|"));
        EXPECT_TRUE(run.services.called("link:29"));
        EXPECT_TRUE(run.services.called("resetAccountData"));
        EXPECT_TRUE(run.services.called("changeRegisterServer"));
        for (const std::string& call : run.services.calls) {
            // rfind with position 0 can match only at the start of the string, which makes this a
            // prefix test: no home may open, whatever mode number follows the name.
            EXPECT_EQ(call.rfind("openModeHome", 0), std::string::npos);
        }
    }
}

// Three ways a device key can fail, each with its own box. An empty string is a key that is
// present but bad, so it ends here; a missing authInfo takes another path and asks for
// authorisation by code.
TEST(SignInReply, DeviceKeyErrorsShowTheirBoxAndRollTheSignInBack) {
    std::string badCheck = authcode::plainKeyText(kKey);
    // The damaged text is encrypted properly afterwards, so the RSA step succeeds and only the
    // check inside the opened text fails. This relies on the text being longer than 40 characters
    // and not already having an X at that place.
    badCheck[40] = 'X';
    struct Case {
        std::string deviceKey;
        std::string privateKey;
        std::string box;
    };
    const Case cases[] = {
        {"", signintest::testPrivateKey(), "text129"},
        {deviceKeyHex(), "", "text130"},
        {QelUtils::aToHexString(EncodeRSAData(signintest::testPublicKey(), badCheck, 128)),
         signintest::testPrivateKey(), "text132"},
    };
    for (Screen kind : kAllScreens) {
        for (const Case& c : cases) {
            Flow run(kind);
            run.services.privatePem = c.privateKey;
            MYJson::Value reply = goodReply(1);
            reply["authInfo"]["auth_key"] = c.deviceKey;
            run.signIn(reply);
            // Oauth is the one screen that gives this box a title.
            const std::string title = kind == Screen::Oauth ? "text11" : "";
            EXPECT_TRUE(run.services.called("box:" + c.box + "|" + title)) << c.box;
            EXPECT_TRUE(run.services.cameraKey.empty());
            EXPECT_TRUE(run.services.called("resetAccountData"));
            EXPECT_TRUE(run.services.called("changeRegisterServer"));
            // The sign-out request takes the route of the screen: the tutorial goes through the
            // session, the other four over the link.
            EXPECT_TRUE(run.services.called(kind == Screen::Tutorial ? "session:29" : "link:29"));
            EXPECT_FALSE(run.services.called("openModeHome:1"));
            run.services.calls.clear();
            run.services.closeBox();
            // The roll-back has already happened when the box appears; closing it only adds the
            // way back. Login adds nothing, as it is the sign-in screen itself.
            EXPECT_EQ(run.services.called("openLoginScene"), kind != Screen::Login);
        }
    }
}

// Without a device key, but with a copy of the code in userInfo.auth_key, these three screens go
// on to the authorisation scene with the user's id, role and that copy: 42, "user" and "abcdef".
// Register and Tutorial do not use the copy.
TEST(SignInReply, NoDeviceKeyOpensAuthorisationByCode) {
    for (Screen kind : {Screen::Login, Screen::AutoLogin, Screen::Oauth}) {
        Flow run(kind);
        MYJson::Value reply = goodReply(1);
        reply["authInfo"] = MYJson::Value(); // JSON null counts as absent
        reply["userInfo"]["role"] = "user";
        reply["userInfo"]["auth_key"] = "abcdef";
        run.signIn(reply);
        EXPECT_EQ(run.services.calls.back(), "openAuthScene:42:user:abcdef");
    }
}

// A device key the server made for a key pair this installation lost.
std::string deviceKeyOfALostPairHex() {
    tess::test::TempHome folder;
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value. The
    // caller tests the result for being empty instead.
    EXPECT_TRUE(generateKey(folder.file("lost.pem"), folder.file("lost.pub")));
    return QelUtils::aToHexString(authcode::makeDeviceKey(tess::test::readFile(folder.file("lost.pub")), kKey));
}

// While services.renewed is set, a device key that does not open is read as no device key at all,
// so the user gets authorisation by code instead of box text132 and a sign-out. The flag stays set
// until a device key does open.
TEST(SignInReply, AfterTheKeyPairWasRemadeTheOldDeviceKeyCountsAsAbsent) {
    const std::string lost = deviceKeyOfALostPairHex();
    ASSERT_FALSE(lost.empty());
    for (Screen kind : {Screen::Login, Screen::AutoLogin, Screen::Oauth}) {
        Flow run(kind);
        run.services.renewed = true;
        MYJson::Value reply = goodReply(1);
        reply["authInfo"]["auth_key"] = lost;
        reply["userInfo"]["role"] = "user";
        reply["userInfo"]["auth_key"] = "abcdef";
        run.signIn(reply);
        EXPECT_EQ(run.services.calls.back(), "openAuthScene:42:user:abcdef");
        EXPECT_FALSE(run.services.called("box:text132|")) << "no device-key error";
        EXPECT_FALSE(run.services.called("resetAccountData"));
        EXPECT_TRUE(run.services.renewed) << "still waiting for a device key that opens";
    }
    // The device key made for the new pair opens and ends the waiting.
    Flow run(Screen::Login);
    // Same waiting state, but goodReply wraps the key for the present pair. The key opens, the
    // pair is confirmed and the sign-in goes on to the home as usual.
    run.services.renewed = true;
    run.signIn(goodReply(1));
    EXPECT_TRUE(run.services.called("keyPairConfirmed"));
    EXPECT_TRUE(run.services.called("openModeHome:1"));
    EXPECT_EQ(run.services.cameraKey, kKey);
}

// The master account without a code copy is sent to create the code, on all five screens.
TEST(SignInReply, MasterWithoutCodeCopyGeneratesTheCode) {
    for (Screen kind : kAllScreens) {
        Flow run(kind);
        MYJson::Value reply = goodReply(1);
        reply.removeMember("authInfo");
        // Login, AutoLogin and Oauth take this path only when the copy is empty. Register and
        // Tutorial get a filled one here to show that it does not change their way.
        reply["userInfo"]["auth_key"] = kind == Screen::Register || kind == Screen::Tutorial ? "ignored" : "";
        run.signIn(reply);
        EXPECT_EQ(run.services.calls.back(), "openGenAuthScene:42");
    }
}

// A user who is not the master and has no code copy cannot go on. Login, AutoLogin and Oauth sign
// out as soon as the box is shown; Register and Tutorial wait until it ends.
TEST(SignInReply, OtherUserWithoutCodeCopyIsToldAndSignedOut) {
    for (Screen kind : kAllScreens) {
        Flow run(kind);
        MYJson::Value reply = goodReply(1);
        reply.removeMember("authInfo");
        // The role is compared with case, so "Admin" is an ordinary user.
        reply["userInfo"]["role"] = "Admin"; // not the master account
        run.signIn(reply);
        const bool atOnce = kind == Screen::Login || kind == Screen::AutoLogin || kind == Screen::Oauth;
        EXPECT_TRUE(run.services.called(std::string("box:text618|") + (kind == Screen::Oauth ? "text11" : "")));
        EXPECT_EQ(run.services.called("resetAccountData"), atOnce);
        run.services.calls.clear();
        run.services.closeBox();
        if (!atOnce) {
            EXPECT_TRUE(run.services.called(kind == Screen::Tutorial ? "session:29" : "link:29"));
            EXPECT_TRUE(run.services.called("resetAccountData"));
            EXPECT_TRUE(run.services.called("openLoginScene"));
        }
    }
    // A missing role also counts as not being the master, so a bare reply ends in the refusal box
    // and not in code generation.
    Flow bare(Screen::Login); // neither authInfo nor userInfo
    bare.signIn(QelUtils::getJsonFromString(R"({"status":1,"mode":1})"));
    EXPECT_TRUE(bare.services.called("box:text618|"));
}

TEST(SignInReply, TheCodeUsedBoxOfRegistrationAndTutorialSignsOutHoweverItEnds) {
    // Taken away unread (its scene replaced, another box in its place), the
    // box still signs out, once; only the way back to sign-in is the page's.
    for (Screen kind : {Screen::Register, Screen::Tutorial}) {
        for (const bool closed : {true, false}) {
            SCOPED_TRACE(std::string(kind == Screen::Tutorial ? "tutorial" : "registration") +
                         (closed ? ", its OK" : ", taken away unread"));
            Flow run(kind);
            MYJson::Value reply = goodReply(1);
            reply.removeMember("authInfo");
            reply["userInfo"]["role"] = "user";
            run.signIn(reply);
            ASSERT_TRUE(run.services.called("box:text618|"));
            EXPECT_FALSE(run.services.called("resetAccountData")) << "not before the box ends";
            run.services.calls.clear();
            if (closed) {
                run.services.closeBox();
            } else {
                run.services.dropBox();
            }
            // Whole lists are compared below, so the order counts: the sign-out request goes
            // first, while the account and the server it concerns are still in place, then the
            // data is reset and the server changed.
            const std::vector<std::string> signOut = {kind == Screen::Tutorial ? "session:29" : "link:29",
                                                      "resetAccountData", "changeRegisterServer"};
            std::vector<std::string> expected = signOut;
            if (closed) {
                expected.push_back("openLoginScene");
            }
            EXPECT_EQ(run.services.calls, expected);
            run.services.closeBox(); // nothing is owed twice
            EXPECT_EQ(run.services.calls, expected);
        }
    }
}

// The token is sent when it is not empty and differs from the one in pushInfo.push_token. The
// comparison is exact: "abc" against "ABC" is sent, "abc" against "abc" is not. A reply without
// pushInfo counts as holding none.
TEST(SignInReply, PushTokenGoesOutOnlyWhenTheServerHoldsAnother) {
    struct Case {
        std::string token;
        std::string held; // "" : pushInfo null
        std::string voip;
        bool sent;
    };
    const Case cases[] = {
        {"", "", "", false},
        {"abc", "abc", "", false},
        {"abc", "ABC", "", true},
        {"abc", "", "", true},
        {"abc", "", "v1", true},
    };
    for (const Case& c : cases) {
        Flow run(Screen::Login);
        run.services.token = c.token;
        run.services.voip = c.voip;
        // Without a held token the reply keeps no pushInfo member at all; reading an absent member
        // gives JSON null.
        MYJson::Value reply = goodReply(1);
        if (!c.held.empty()) {
            reply["pushInfo"]["push_token"] = c.held;
        }
        run.signIn(reply);
        ASSERT_EQ(run.services.sent.size(), c.sent ? 1u : 0u) << c.token << c.held;
        if (c.sent) {
            const auto& sent = run.services.sent[0];
            EXPECT_FALSE(sent.throughSession);
            EXPECT_EQ(sent.cmd, FRAME_CMD_PUSH_TOKEN);
            EXPECT_EQ(sent.crypto, kCryptoAES);
            const MYJson::Value request = QelUtils::getJsonFromString(sent.payload);
            EXPECT_EQ(request["pushToken"].asString(), c.token);
            EXPECT_EQ(request["deviceType"].asString(), "ios");
            // The VoIP token is optional, and its member is left out of the request when empty
            // instead of being sent as an empty string.
            EXPECT_EQ(request.isMember("pushTokenVoip"), !c.voip.empty());
        }
    }
    // The tutorial sends the same kind of request through the session, where Login uses the link.
    Flow tutorial(Screen::Tutorial);
    tutorial.services.token = "abc";
    tutorial.signIn(goodReply(1));
    ASSERT_EQ(tutorial.services.sent.size(), 1u);
    EXPECT_TRUE(tutorial.services.sent[0].throughSession);
}

// Login stays on its page once the box is read, and Oauth returns to sign-in when it is closed.
// Register and Tutorial show no box: they go to the sign-in scene at once and the server's message
// is not shown.
TEST(SignInReply, RefusedSignInPerScreen) {
    const std::string refused = R"({"status":0,"message":"Wrong password"})";
    Flow login(Screen::Login);
    login.frame(FRAME_CMD_USER_LOGIN, refused);
    EXPECT_EQ(login.services.calls, (std::vector<std::string>{"hideLoading", "box:Wrong password|"}));

    Flow oauth(Screen::Oauth);
    oauth.frame(FRAME_CMD_SOCIAL_LOGIN, refused);
    EXPECT_TRUE(oauth.services.called("box:Wrong password|"));
    oauth.services.closeBox();
    EXPECT_TRUE(oauth.services.called("openLoginScene"));

    for (Screen kind : {Screen::Register, Screen::Tutorial}) {
        Flow run(kind);
        run.frame(FRAME_CMD_USER_LOGIN, refused);
        EXPECT_EQ(run.services.calls, (std::vector<std::string>{"hideLoading", "gotoLoginScene"}));
    }
}

// One refusal and the exact calls it may cause on the services and on the screen. Empty lists
// matter as much as filled ones, because an unexpected call such as a server change or a second
// login fails the comparison.
struct RefusedReloginCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits only.
    const char* name;
    const char* reply;
    std::vector<std::string> services;
    std::vector<std::string> screen;
};

class RefusedReloginTest : public ::testing::TestWithParam<RefusedReloginCase> {};

// A server the refusal names is the session manager's to try (it counts
// the rounds): the silent re-login page neither moves the link nor sends a
// relogin of its own, whatever the code, and its watch goes on; one that
// names the server in use (127.0.0.1:28005 here) names nowhere new and is
// a refusal as any other: the watch ends the wait.
TEST_P(RefusedReloginTest, LeavesANamedServerToTheSessionGivesUpOrWaits) {
    Flow run(Screen::AutoLogin);
    run.frame(FRAME_CMD_USER_RELOGIN, GetParam().reply);
    EXPECT_EQ(run.services.calls, GetParam().services);
    EXPECT_EQ(run.screen.calls, GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RefusedReloginTest,
    ::testing::Values(
        RefusedReloginCase{"AnotherServerWhateverTheCode",
                           R"({"status":0,"code":102,"server_ip":"10.1.1.1","server_port":73616})",
                           {"hideLoading"},
                           {}},
        RefusedReloginCase{"TheServerInUseOnAnotherPort", R"({"status":0,"server_ip":"127.0.0.1","server_port":28006})",
                           {"hideLoading"},
                           {}},
        RefusedReloginCase{"TheServerInUseSpelledOtherwise",
                           R"({"status":0,"code":102,"server_ip":"localhost","server_port":28005})",
                           {"hideLoading"},
                           {}},
        RefusedReloginCase{"TheServerInUse", R"({"status":0,"server_ip":"127.0.0.1","server_port":28005})",
                           {"hideLoading"},
                           {}},
        RefusedReloginCase{"TheServerInUseByThePortsLowBits",
                           R"({"status":0,"server_ip":"127.0.0.1","server_port":93541})",
                           {"hideLoading"},
                           {}},
        RefusedReloginCase{"TheServerInUseSigningOut",
                           R"({"status":0,"code":102,"message":"Token expired","server_ip":"127.0.0.1",)"
                           R"("server_port":28005})",
                           {"hideLoading", "hideLoading", "box:Token expired|"},
                           {"stopLoginWatch"}},
        RefusedReloginCase{"SigningOut", R"({"status":0,"code":102,"message":"Token expired"})",
                           {"hideLoading", "hideLoading", "box:Token expired|"},
                           {"stopLoginWatch"}},
        RefusedReloginCase{"AnotherCode", R"({"status":0,"code":5})", {"hideLoading"}, {}}),
    [](const ::testing::TestParamInfo<RefusedReloginCase>& info) { return info.param.name; });

// Closing the box takes the same two steps as after a failed dispatch on this page, with the mode
// set before the scene opens.
TEST(SignInReply, AReloginGivenUpReturnsToSignInInThePagesMode) {
    Flow giveUp(Screen::AutoLogin);
    giveUp.frame(FRAME_CMD_USER_RELOGIN, R"({"status":0,"code":102,"message":"Token expired"})");
    giveUp.services.calls.clear();
    giveUp.services.closeBox();
    EXPECT_EQ(giveUp.services.calls, (std::vector<std::string>{"setLoginMode:3", "openLoginScene"}));
}

// A frame that is not the screen's own must return false and leave no trace. The empty call lists
// at the end also rule out smaller effects such as hiding the overlay.
TEST(SignInReply, EachScreenTakesOnlyItsOwnSignInCommand) {
    Flow login(Screen::Login);
    EXPECT_FALSE(login.frame(FRAME_CMD_USER_RELOGIN, text(goodReply())));
    EXPECT_FALSE(login.frame(FRAME_CMD_SOCIAL_LOGIN, text(goodReply())));
    EXPECT_FALSE(login.frame(FRAME_CMD_REGISTER, R"({"status":1})"));
    Flow relogin(Screen::AutoLogin);
    EXPECT_FALSE(relogin.frame(FRAME_CMD_USER_LOGIN, text(goodReply())));
    // Requests are not replies.
    EXPECT_FALSE(login.frame(FRAME_CMD_USER_LOGIN, text(goodReply()), 0));
    EXPECT_TRUE(login.services.calls.empty());
    EXPECT_TRUE(relogin.services.calls.empty());
}

// ----- Registration reply ----------------------------------------------------

TEST(SignInReply, RegistrationSuccessConfirmsThenAsksForTheServer) {
    for (Screen kind : {Screen::Register, Screen::Tutorial}) {
        Flow run(kind);
        run.frame(FRAME_CMD_REGISTER, R"({"status":1})");
        EXPECT_EQ(run.services.calls, (std::vector<std::string>{"hideLoading", "box:text144|"}));
        // The request for the server waits for the box to be closed; until then only the overlay
        // has gone.
        EXPECT_TRUE(run.services.sent.empty());
        run.services.closeBox();
        EXPECT_TRUE(run.services.called("showLoading:01:120"));
        ASSERT_EQ(run.services.sent.size(), 1u);
        const auto& sent = run.services.sent[0];
        EXPECT_TRUE(sent.throughSession);
        EXPECT_EQ(sent.cmd, FRAME_CMD_DISPATCH);
        EXPECT_EQ(sent.crypto, kCryptoRSA);
        // The credentials come from the form, which still holds them. The public key goes along,
        // and the request is under RSA.
        const MYJson::Value request = QelUtils::getJsonFromString(sent.payload);
        EXPECT_EQ(request["email"].asString(), "new@example.com");
        EXPECT_EQ(request["password"].asString(), "abc1234");
        EXPECT_EQ(request["publicKey"].asString(), signintest::testPublicKey());
    }
}

// Nothing on the form changes while the box is up. Closing it clears the password before the form
// is shown again, and the email stays so that it need not be typed twice.
TEST(SignInReply, RefusedRegistrationShowsTheFormAgainWithoutThePassword) {
    for (Screen kind : {Screen::Register, Screen::Tutorial}) {
        Flow run(kind);
        run.frame(FRAME_CMD_REGISTER, R"({"status":0,"message":"Email already used"})");
        EXPECT_TRUE(run.services.called("box:Email already used|"));
        EXPECT_TRUE(run.screen.calls.empty());
        run.services.closeBox();
        EXPECT_EQ(run.screen.calls, (std::vector<std::string>{"clearPassword", "showRegisterForm"}));
        EXPECT_TRUE(run.screen.password.empty());
        EXPECT_EQ(run.screen.email, "new@example.com");
    }
}

// ----- Error notices ---------------------------------------------------------

TEST(SignInReply, ErrorNoticesOfTheLinkOnTheSilentReloginPage) {
    // Notices are numbered by code: 1 and 2 reconnect, 3 goes to the re-login scene, 4 and 7 only
    // show a box. Code 8 causes no call, yet the frame still counts as taken.
    struct Case {
        int code;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, {"reconnectLink"}},        {2, {"reconnectLink"}},
        {3, {"gotoReloginScene"}},     {4, {"box:text617|"}},
        {7, {"box:text617|"}},         {8, {}},
    };
    for (const Case& c : cases) {
        Flow run(Screen::AutoLogin);
        // Sent as type 0, while the next notice uses the default type 1: unlike sign-in replies,
        // error notices are accepted either way.
        EXPECT_TRUE(run.frame(FRAME_CMD_NET_ERROR, "{\"code\":" + std::to_string(c.code) + "}", 0));
        EXPECT_EQ(run.services.calls, c.calls) << c.code;
    }
    // Code 5 signs out, but only when its box is closed: the account data is reset before the
    // sign-in scene opens.
    Flow signOut(Screen::AutoLogin);
    signOut.frame(FRAME_CMD_NET_ERROR, R"({"code":5})");
    signOut.services.calls.clear();
    signOut.services.closeBox();
    EXPECT_EQ(signOut.services.calls, (std::vector<std::string>{"resetAccountData", "gotoLoginScene"}));

    // The other screens' handling of the link's errors is not shared with this page: Login does
    // not take the notice, and nothing is called.
    Flow other(Screen::Login);
    EXPECT_FALSE(other.frame(FRAME_CMD_NET_ERROR, R"({"code":1})"));
    EXPECT_TRUE(other.services.calls.empty());
}

// ----- Hand-over of the authorisation screens --------------------------------

TEST(SignInReply, HandOverOpensTheModesHomeOrSignsOut) {
    // This entry point needs no screen, just the services and the reply as text. It applies the
    // same mode rules as a sign-in reply, and its result tells whether a home was opened; for mode
    // 9 it shows the box and signs out before returning false.
    RecordingServices services;
    EXPECT_TRUE(signin::openHomeForReply(services, R"({"mode":2,"modeInfo":{"id":1}})"));
    EXPECT_EQ(services.calls, (std::vector<std::string>{"setCameraData:{\"id\":1}\n", "openModeHome:2"}));
    RecordingServices unknown;
    EXPECT_FALSE(signin::openHomeForReply(unknown, R"({"mode":9})"));
    EXPECT_TRUE(unknown.called("box:text127|"));
    EXPECT_TRUE(unknown.called("resetAccountData"));
}

// Higher bits are dropped: 73616 - 65536 = 8080. A value that fits in 16 bits, such as 18004, is
// unchanged, and -1 has all its low bits set, which gives 65535.
TEST(SignInReply, PortIsTheLowSixteenBits) {
    EXPECT_EQ(signin::replyPort(73616), 8080);
    EXPECT_EQ(signin::replyPort(18004), 18004);
    EXPECT_EQ(signin::replyPort(-1), 65535);
}

} // namespace
