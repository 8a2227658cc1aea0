// The account and user commands end to end: every body byte for byte
// against python3's compact sorted JSON, and each request through the
// session seam, the session manager and the link to the fake back end,
// whose replies the readers take apart.
#include "app/profile/ProfileCommands.h"

#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "tests/app/net/SignInFixture.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/RunProgram.h"

#include <json/json.h>

#include <optional>

namespace {

// Sixteen characters taken as sixteen raw bytes. The length matters, as userAuthKey returns an
// empty text for a key such as "short".
const std::string kCameraKey = std::string("fedcba9876543210");

// The profile's sends go through the recording seam, which hands each one
// on to the fixture's session manager, as the process-wide seam would.
class ProfileCommandsE2ETest : public nettest::SignInFixture {
protected:
    // The order counts: the base fixture comes first because the seam takes its bus and scheduler,
    // and the account has to be loaded and given its key before the sign-in uses it.
    void SetUp() override {
        SignInFixture::SetUp();
        seam = std::make_unique<tess::test::RecordingSession>(&bus, &scheduler);
        // Each recorded frame goes on to the real session manager with its fields unchanged.
        // Without this step the requests would be recorded but never answered, and every ask would
        // run out of time.
        seam->onFrame([this](const tess::test::RecordingSession::Frame& frame) {
            (void)session->sendFrame(frame.cmd, frame.type, frame.payload, frame.crypto, frame.destination);
        });
        // The tests lean on the details of this data. Administrators 42 and 52 stand second and
        // fourth, so a reordering shows; 51 has nothing but a contact email to be named by; device
        // 3001 has an activation value of 2 and no sign-in time. If loading fails, the ASSERT
        // leaves SetUp before the sign-in.
        ASSERT_TRUE(application.loadAccount(R"({
            "users": [
              {"id": 50, "first_name": "Ann", "last_name": "Able", "role": "user", "username": "ann",
               "is_activated": 1, "password": "annpass1"},
              {"id": 42, "first_name": "Bob", "last_name": "Boss", "role": "admin", "username": "bob",
               "is_activated": 1, "auth_key": "b0b"},
              {"id": 51, "first_name": "", "last_name": "", "role": "", "username": "",
               "contact_email": "cy@example.com", "is_activated": 0},
              {"id": 52, "first_name": "Dee", "last_name": "Duo", "role": "admin", "username": "dee",
               "is_activated": 1, "auth_key": "d33"}],
            "loggedInDevices": [
              {"user_id": 42, "addr_id": 1001, "is_activated": 1, "last_login": 1700000000,
               "last_ip": "::ffff:192.168.1.5", "uuid": "u-1", "type": "mac", "name": "This computer"},
              {"user_id": 42, "addr_id": 3001, "is_activated": 2, "last_ip": "10.0.0.9", "name": "Phone"},
              {"user_id": 50, "addr_id": 3002, "is_activated": 0, "name": "Tablet"}]
        })"));
        application.signInAccount().setUserAuthKey("b0b"); // the signed-in user's, as the sign-in reply carries it
        signIn();
    }
    // The seam goes first, as it was given pointers to the fixture's bus and scheduler and its
    // frame handler calls the fixture's session.
    void TearDown() override {
        seam.reset();
        SignInFixture::TearDown();
    }

    // Asks as the pages do (their road) and waits for the answer.
    netlink::Reply ask(uint8_t cmd, const std::string& body) {
        // Empty until the callback runs, which tells a reply that has not come from one that came
        // and reports a failure.
        std::optional<netlink::Reply> answer;
        // The callback writes to the local answer by reference. The subscription is declared after
        // it and is therefore destroyed before it.
        const netlink::Subscription waiting =
            netlink::session().ask(cmd, body, [&](const netlink::Reply& reply) { answer = reply; });
        EXPECT_TRUE(waiting.active());
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); })) << "no reply to " << int(cmd);
        // When nothing came, the expectation above has already failed the test; the default Reply
        // lets the caller carry on without reading an empty optional.
        return answer.value_or(netlink::Reply());
    }
    // Reads the fake back end's own records rather than a reply, so a test sees what a command
    // really changed there. An unknown id gives a null value, which is how a removal is confirmed.
    Json::Value fakeUser(int id) {
        for (const Json::Value& user : application.signInAccount().users()) {
            if (user["id"].asInt() == id) {
                return user;
            }
        }
        return Json::Value();
    }

    std::unique_ptr<tess::test::RecordingSession> seam;
};

// Each case pairs a body built by the C++ code with the same data as a Python literal, and
// Python's json module writes the reference from it. The literals keep the order of the arguments
// because sort_keys does the sorting.
TEST(ProfileBodiesTest, EveryBodyIsPythonsCompactSortedJsonWithALineFeed) {
    profile::ContactFields fields{"Ann", "Able", "+1 555", "0800", "ann", "ann@example.com"};
    // Some pairs pin down choices between similar bodies: addUserBody leaves password and key out
    // when they are not given, and setActivatedBody writes true or false where
    // deviceSetActivatedBody writes 1 or 0.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {profile::addUserBody(fields, "pass word1", "ab12"),
         "{'firstName':'Ann','lastName':'Able','mobile':'+1 555','phone':'0800','username':'ann',"
         "'email':'ann@example.com','password':'pass word1','userAuthKey':'ab12'}"},
        {profile::addUserBody(fields), "{'firstName':'Ann','lastName':'Able','mobile':'+1 555','phone':'0800',"
                                       "'username':'ann','email':'ann@example.com'}"},
        {profile::removeUserBody(7), "{'userId':7}"},
        {profile::setInfoBody(7, fields), "{'userId':7,'firstName':'Ann','lastName':'Able','mobile':'+1 555',"
                                          "'phone':'0800','username':'ann','email':'ann@example.com'}"},
        {profile::setActivatedBody(7, true), "{'userId':7,'isActivated':True}"},
        {profile::setActivatedBody(7, false), "{'userId':7,'isActivated':False}"},
        {profile::ownPasswordBody("", "n\u00e9w pass1"), "{'oldPassword':'','newPassword':'n\u00e9w pass1'}"},
        {profile::userPasswordBody(7, "abc1234"), "{'userId':7,'newPassword':'abc1234'}"},
        {profile::getInfoBody(7), "{'userId':7}"},
        {profile::approveDeviceBody(7, 3001, "00ff"), "{'userId':7,'addrId':3001,'userAuthKey':'00ff'}"},
        {profile::ignoreDeviceBody(7, 3001), "{'userId':7,'addrId':3001}"},
        {profile::deviceListBody(9, 7), "{'accountId':9,'userId':7}"},
        {profile::deviceRemoveBody(9, 7, 3001), "{'accountId':9,'userId':7,'addrId':3001}"},
        {profile::deviceSetActivatedBody(9, 7, 3001, true), "{'accountId':9,'userId':7,'addrId':3001,'isActivated':1}"},
        {profile::deviceSetActivatedBody(9, 7, 3001, false), "{'accountId':9,'userId':7,'addrId':3001,'isActivated':0}"},
        {profile::setAuthKeyBody(7, "ab"), "{'userId':7,'userAuthKey':'ab'}"},
        {profile::verifyPasswordBody("se\"cret"), "{'password':'se\"cret'}"},
    };
    std::string script = "import json,sys\n";
    for (const auto& item : cases) {
        // For example {'userId':7,'addrId':3001} becomes {"addrId":3001,"userId":7} and a line
        // feed. json.dumps escapes characters outside ASCII by default, so the accented letter in
        // the password case must be an escape in the C++ body as well.
        script += "sys.stdout.write(json.dumps(" + item.second + ",sort_keys=True,separators=(',',':'))+'\\n')\n";
    }
    const auto expected = tess::test::runPython(script);
    ASSERT_EQ(expected.exitCode, 0);
    std::string made;
    for (const auto& item : cases) {
        // Nothing is put between the bodies, since each has to bring its own line feed; a missing
        // or doubled one makes the two texts differ.
        made += item.first;
    }
    EXPECT_EQ(made, expected.output);
    // Unlike the built bodies, this constant ends without a line feed.
    EXPECT_STREQ(profile::kEmptyBody, "{}");
}

TEST_F(ProfileCommandsE2ETest, TheUserListShowsAdministratorsFirstAndKeepsTheLastOnesKey) {
    const netlink::Reply reply = ask(FRAME_CMD_USER_GET_LIST, profile::kEmptyBody);
    ASSERT_TRUE(reply.ok());
    const profile::UserList list = profile::readUserList(reply.json, 42);
    std::vector<int> order;
    for (const auto& user : list.users) {
        order.push_back(user.userId);
    }
    EXPECT_EQ(order, (std::vector<int>{42, 52, 50, 51})); // [user A, admin B, user C, admin D]: B, D, A, C
    EXPECT_TRUE(list.haveAdmin);
    EXPECT_EQ(list.adminAuthKey, "b0b"); // the signed-in administrator's own
    EXPECT_EQ(profile::readUserList(reply.json).adminAuthKey, "d33"); // else the last administrator's
    // User 51 has neither a name nor a username, so the contact email is what remains to show.
    EXPECT_EQ(profile::displayName(list.users[3]), "cy@example.com");
    EXPECT_FALSE(list.users[3].isActivated);
    // The test handed over no more than a command and a body. The road, encryption, type and
    // destination checked here were all filled in by the session's ask.
    const auto& frame = seam->last();
    EXPECT_EQ(frame.road, tess::test::RecordingSession::Road::QueuedIfLinked);
    EXPECT_EQ(frame.crypto, kCryptoAES);
    EXPECT_EQ(frame.type, FRAME_CMD_REQ);
    EXPECT_EQ(frame.destination, netlink::kServerAddress);
}

TEST_F(ProfileCommandsE2ETest, AddedUserKeepsTheKeyOfItsCodeAndCanBeChangedAndRemoved) {
    const std::string code = QelUtils::generateAuthCode();
    // The key is made from the code and the camera key together. The body carries this key and not
    // the code, and codeFitsKey can later tell whether a code belongs to it.
    const std::string key = profile::userAuthKey(code, kCameraKey);
    profile::ContactFields fields{"Eve", "Extra", "", "", "eve", ""};
    const netlink::Reply added = ask(FRAME_CMD_USER_ADD, profile::addUserBody(fields, "evepass1", key));
    ASSERT_TRUE(added.ok()) << added.message;
    // The server chooses the id, and all later steps address the new user by it.
    const int id = added.json["id"].asInt();
    EXPECT_EQ(fakeUser(id)["password"].asString(), "evepass1");
    EXPECT_TRUE(profile::codeFitsKey(code, fakeUser(id)["auth_key"].asString()));

    // Sending the same username again is refused, and the server's reason arrives in the reply's
    // message.
    const netlink::Reply twice = ask(FRAME_CMD_USER_ADD, profile::addUserBody(fields, "evepass1", key));
    EXPECT_FALSE(twice.ok());
    EXPECT_EQ(twice.message, "Username already used");

    fields.email = "eve@example.com";
    // The body holds the full set of contact fields, not just the changed one, so the names given
    // when adding are sent again along with the new email.
    ASSERT_TRUE(ask(FRAME_CMD_USER_SET_INFO, profile::setInfoBody(id, fields)).ok());
    const netlink::Reply info = ask(FRAME_CMD_USER_GET_INFO, profile::getInfoBody(id));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(profile::readUserInfo(info.json).contactEmail, "eve@example.com");
    EXPECT_TRUE(profile::readUserInfo(info.json).isActivated);

    ASSERT_TRUE(ask(FRAME_CMD_USER_SET_ACTIVATED, profile::setActivatedBody(id, false)).ok());
    // The state is read back with a request of its own, because an accepted command alone does not
    // show that the value was stored.
    EXPECT_FALSE(profile::readUserInfo(ask(FRAME_CMD_USER_GET_INFO, profile::getInfoBody(id)).json).isActivated);

    const std::string renewed = QelUtils::generateAuthCode();
    ASSERT_TRUE(ask(FRAME_CMD_USER_SET_AUTH_KEY, profile::setAuthKeyBody(id, profile::userAuthKey(renewed, kCameraKey))).ok());
    const std::string kept = profile::readUserInfo(ask(FRAME_CMD_USER_GET_INFO, profile::getInfoBody(id)).json).authKey;
    // Both codes are tried: the new one has to fit and the old one has to stop fitting, or the
    // server would still be holding the earlier key.
    EXPECT_TRUE(profile::codeFitsKey(renewed, kept));
    EXPECT_FALSE(profile::codeFitsKey(code, kept));

    ASSERT_TRUE(ask(FRAME_CMD_USER_REMOVE, profile::removeUserBody(id)).ok());
    EXPECT_TRUE(fakeUser(id).isNull());
    // Removing the same id again must fail, as the user is already gone.
    EXPECT_FALSE(ask(FRAME_CMD_USER_REMOVE, profile::removeUserBody(id)).ok());
}

TEST_F(ProfileCommandsE2ETest, DevicesOfAUserAreListedAndSignedOut) {
    const int accountId = 9;
    const netlink::Reply reply = ask(FRAME_CMD_USER_DEVICE_LIST, profile::deviceListBody(accountId, 42));
    ASSERT_TRUE(profile::hasDeviceList(reply));
    const auto devices = profile::readDeviceList(reply.json);
    // Three devices were loaded, but 3002 belongs to user 50, so two come back for user 42.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].addrId, 1001);
    EXPECT_EQ(devices[0].lastIp, "192.168.1.5");
    // The expected text is made by the same helper, so this checks which time was read and not how
    // a time is written.
    EXPECT_EQ(devices[0].lastLogin, QelUtils::getTimeStringFromTimeStamp(1700000000, 0, 0));
    EXPECT_EQ(devices[0].name, "This computer");
    EXPECT_EQ(devices[0].uuid, "u-1");
    EXPECT_TRUE(devices[1].isActivated); // "is_activated" 2
    EXPECT_EQ(devices[1].lastIp, "10.0.0.9");
    EXPECT_EQ(devices[1].lastLogin, "") << "no sign-in time is no time, not the first second of 1970";

    // Signing out takes two commands here, deactivating and then removing. The list is fetched
    // again afterwards to show that 1001 alone is left.
    ASSERT_TRUE(ask(FRAME_CMD_USER_DEVICE_SET_ACTIVATED, profile::deviceSetActivatedBody(accountId, 42, 3001, false)).ok());
    ASSERT_TRUE(ask(FRAME_CMD_USER_DEVICE_REMOVE, profile::deviceRemoveBody(accountId, 42, 3001)).ok());
    const auto after = profile::readDeviceList(ask(FRAME_CMD_USER_DEVICE_LIST, profile::deviceListBody(accountId, 42)).json);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].addrId, 1001);
    EXPECT_FALSE(ask(FRAME_CMD_USER_DEVICE_REMOVE, profile::deviceRemoveBody(accountId, 42, 3001)).ok());
}

TEST_F(ProfileCommandsE2ETest, PasswordsAreCheckedAgainstTheAccountsAndChangedInBothForms) {
    EXPECT_FALSE(profile::isVerified(ask(FRAME_CMD_USER_VERIFY_PASSWORD, profile::verifyPasswordBody("wrong"))));
    EXPECT_TRUE(profile::isVerified(ask(FRAME_CMD_USER_VERIFY_PASSWORD, profile::verifyPasswordBody("secret"))));

    // A refused change must leave the stored password alone: the next line still has to succeed
    // with "secret" as the old one.
    EXPECT_FALSE(ask(FRAME_CMD_USER_SET_PASSWORD, profile::ownPasswordBody("wrong", "newpass1")).ok());
    ASSERT_TRUE(ask(FRAME_CMD_USER_SET_PASSWORD, profile::ownPasswordBody("secret", "newpass1")).ok());
    EXPECT_TRUE(profile::isVerified(ask(FRAME_CMD_USER_VERIFY_PASSWORD, profile::verifyPasswordBody("newpass1"))));
    EXPECT_EQ(application.signInAccount().currentPassword(application.currentAccount()), "newpass1");

    // This form names the user and carries no old password. User 50's password changes, while the
    // signed-in user's own stays "newpass1", as the last check confirms.
    ASSERT_TRUE(ask(FRAME_CMD_USER_SET_PASSWORD, profile::userPasswordBody(50, "annnew12")).ok());
    EXPECT_EQ(fakeUser(50)["password"].asString(), "annnew12");
    EXPECT_EQ(application.signInAccount().currentPassword(application.currentAccount()), "newpass1");
}

TEST_F(ProfileCommandsE2ETest, AnsweredDeviceRequestsReachTheServer) {
    ASSERT_TRUE(ask(FRAME_CMD_USER_DEVICE_AUTH, profile::approveDeviceBody(50, 3002, "00ff")).ok());
    // Device 3003 is not in the loaded account, yet the answer is accepted. Approving and ignoring
    // share one command, and the missing userAuthKey is what sets them apart.
    ASSERT_TRUE(ask(FRAME_CMD_USER_DEVICE_AUTH, profile::ignoreDeviceBody(50, 3003)).ok());
    const auto answers = application.signInAccount().deviceAnswers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["userAuthKey"].asString(), "00ff");
    EXPECT_FALSE(answers[1].isMember("userAuthKey"));
}

TEST_F(ProfileCommandsE2ETest, NothingIsQueuedWhileTheLinkIsDown) {
    seam->setLinked(false);
    // The caller learns from the inactive subscription that no reply will come, and the seam's
    // count shows that no frame was handed over.
    EXPECT_FALSE(netlink::session().ask(FRAME_CMD_USER_GET_LIST, profile::kEmptyBody, [](const netlink::Reply&) {})
                     .active());
    EXPECT_EQ(seam->count(FRAME_CMD_USER_GET_LIST), 0u);
}

} // namespace
