// The own camera record: the sign-in reply completed and sent back, the
// server's values taken in, and the page's live, lens and capture-size
// changes, each watched as the frames it sends.
#include "app/cameramode/CameraData.h"

#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CameraDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.setHostIP("192.0.2.7");
        session.onFrame([this](const tess::test::RecordingSession::Frame& frame) {
            sent.push_back(frame);
        });
    }
    CameraData::Link link() {
        CameraData::Link given;
        given.peerId = [] { return 4242u; };
        given.hasTorch = [this] { return torch; };
        return given;
    }
    // A sign-in reply's "modeInfo" with the given camera object.
    static std::string modeInfo(const MYJson::Value& camera) {
        MYJson::Value root(MYJson::objectValue);
        root["cameraInfo"] = camera;
        return QelUtils::getFastString(root);
    }
    static MYJson::Value camera(const std::string& password, const std::string& parameters) {
        MYJson::Value object(MYJson::objectValue);
        object["id"] = 701;
        object["name"] = "Desk";
        object["username"] = "desk-user";
        object["password"] = password;
        object["parameters"] = parameters;
        object["addr_id"] = 3003;
        object["ip_address"] = "10.0.0.9";
        object["rtsp_port"] = 554;
        object["http_port"] = 80;
        return object;
    }
    static MYJson::Value jsonOf(const tess::test::RecordingSession::Frame& frame) {
        return QelUtils::getJsonFromString(frame.payload);
    }
    static MYJson::Value parametersOf(const MYJson::Value& object) {
        return QelUtils::getJsonFromString(object["parameters"].asString());
    }

    tess::test::RecordingSession session;
    bool torch = false;
    std::vector<tess::test::RecordingSession::Frame> sent;
};

TEST_F(CameraDataTest, SignInCompletesTheCameraAndSendsItBack) {
    CameraData data(link());
    data.setCameraInfo(modeInfo(camera("pw-kept", R"({"is_live":1,"video_framerate":15})")));

    const strTag_Camera_Info record = data.getCameraInfo();
    EXPECT_EQ(record.id, 701u);
    EXPECT_EQ(record.username, "desk-user");
    EXPECT_EQ(record.password, "pw-kept");
    EXPECT_EQ(record.addrId, 3003u);
    EXPECT_EQ(record.ipAddress, "10.0.0.9") << "the record keeps the server's values";
    EXPECT_EQ(record.rtspPort, 554);
    EXPECT_EQ(record.parameters, R"({"is_live":1,"video_framerate":15})");
    EXPECT_TRUE(record.isLive);
    EXPECT_TRUE(record.motionDetect) << "absent detection flags read as on";
    EXPECT_TRUE(record.soundDetect);

    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, FRAME_CMD_CAMERA_EDIT);
    EXPECT_EQ(sent[0].type, FRAME_CMD_REQ);
    EXPECT_EQ(sent[0].crypto, kCryptoAES);
    EXPECT_EQ(sent[0].destination, 0xFFFFFFFFu);
    const MYJson::Value frame = jsonOf(sent[0]);
    EXPECT_EQ(frame["cameraId"].asUInt(), 701u);
    EXPECT_EQ(frame["ip_address"].asString(), "192.0.2.7");
    EXPECT_EQ(frame["rtsp_port"].asInt(), 22345);
    EXPECT_EQ(frame["username"].asString(), "desk-user");
    const MYJson::Value parameters = parametersOf(frame);
    EXPECT_EQ(parameters["video_framerate"].asInt(), 15) << "a value the server holds stays";
    EXPECT_EQ(parameters["video_bitrate"].asInt(), 4);
    EXPECT_EQ(parameters["video_save_local"].asInt(), 0);
    EXPECT_EQ(parameters["torch_mode"].asInt(), 1);
    EXPECT_TRUE(parameters["flash_light"].isBool());
    EXPECT_FALSE(parameters["flash_light"].asBool());
    EXPECT_EQ(parameters["peerId"].asUInt(), 4242u);
    EXPECT_EQ(parameters["is_live"].asInt(), 1);

    EXPECT_EQ(data.getCameraData(), QelUtils::getFastString([&] {
                  MYJson::Value kept = frame;
                  kept.removeMember("cameraId");
                  return kept;
              }())) << "the stored text is the object without cameraId";
}

TEST_F(CameraDataTest, ACameraWithoutPasswordGetsGeneratedCredentials) {
    torch = true;
    CameraData data(link());
    data.setCameraInfo(modeInfo(camera("", "{}")));
    const strTag_Camera_Info record = data.getCameraInfo();
    EXPECT_EQ(record.username, "norvaleunit");
    ASSERT_EQ(record.password.size(), 12u);
    for (char c : record.password) {
        EXPECT_TRUE(isalnum(static_cast<unsigned char>(c)));
        EXPECT_EQ(std::string("01OoIl").find(c), std::string::npos) << record.password;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(jsonOf(sent[0])["username"].asString(), "norvaleunit");
    EXPECT_EQ(jsonOf(sent[0])["password"].asString(), record.password);
    EXPECT_TRUE(parametersOf(jsonOf(sent[0]))["flash_light"].asBool());

    CameraData other(link());
    other.setCameraInfo(modeInfo(camera("", "{}")));
    EXPECT_NE(other.getCameraInfo().password, record.password) << "each camera draws its own";
}

TEST_F(CameraDataTest, ASignInReplyWithoutCameraChangesAndSendsNothing) {
    CameraData data(link());
    data.setCameraInfo(R"({"hubInfo":{"id":3}})");
    data.setCameraInfo(std::string("not json"));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(data.getCameraInfo().id, 0u);
    EXPECT_EQ(data.getCameraData(), "");
}

TEST_F(CameraDataTest, ServerValuesTakeTheIdFromCameraIdWhenIdIsMissing) {
    CameraData data(link());
    data.setCameraData(
        R"({"cameraId":88,"name":"Hall","password":"x","parameters":"{\"is_live\":0,\"motion_detect\":0,\"sound_detect\":1}"})");
    strTag_Camera_Info record = data.getCameraInfo();
    EXPECT_EQ(record.id, 88u);
    EXPECT_EQ(record.name, "Hall");
    EXPECT_FALSE(record.isLive);
    EXPECT_FALSE(record.motionDetect);
    EXPECT_TRUE(record.soundDetect);
    EXPECT_EQ(record.rtspPort, 0) << "absent keys read as 0";

    data.setCameraData(R"({"id":90,"cameraId":88,"parameters":"{\"is_live\":1}"})");
    record = data.getCameraInfo();
    EXPECT_EQ(record.id, 90u);
    EXPECT_EQ(record.name, "");
    EXPECT_TRUE(record.isLive);
    EXPECT_TRUE(sent.empty()) << "taking values sends nothing";
}

TEST_F(CameraDataTest, LiveOffSendsTheEditAndTheLiveNoticeButKeepsTheStoredText) {
    CameraData data(link());
    data.setCameraInfo(modeInfo(camera("pw", R"({"is_live":1})")));
    const std::string before = data.getCameraData();
    sent.clear();

    data.editCameraOnOff(false);
    EXPECT_FALSE(data.getCameraInfo().isLive);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, FRAME_CMD_CAMERA_EDIT);
    EXPECT_EQ(sent[0].destination, 0xFFFFFFFFu);
    EXPECT_EQ(sent[1].cmd, FRAME_CMD_CAMERA_SAVED);
    EXPECT_EQ(sent[1].destination, 0xFFFFFFFEu);
    EXPECT_EQ(sent[1].crypto, kCryptoAES);
    for (const tess::test::RecordingSession::Frame& frame : sent) {
        EXPECT_EQ(parametersOf(jsonOf(frame))["is_live"].asInt(), 0);
        EXPECT_EQ(jsonOf(frame)["cameraId"].asUInt(), 701u);
    }
    EXPECT_EQ(data.getCameraData(), before);
}

TEST_F(CameraDataTest, TheLensChoiceIsStoredInTheRecordAndTheText) {
    CameraData data(link());
    data.setCameraInfo(modeInfo(camera("pw", R"({"is_live":1})")));
    sent.clear();
    data.editCameraBack(false);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(parametersOf(jsonOf(sent[0]))["use_back_camera"].asInt(), 0);
    EXPECT_EQ(QelUtils::getJsonFromString(data.getCameraInfo().parameters)["use_back_camera"].asInt(), 0);
    const MYJson::Value kept = QelUtils::getJsonFromString(data.getCameraData());
    EXPECT_EQ(kept["cameraId"].asUInt(), 701u) << "the stored text now carries cameraId";
    EXPECT_EQ(parametersOf(kept)["use_back_camera"].asInt(), 0);
}

// The starting size of each lens: the first entry of the smallest height;
// entries not of the form width:height are listed but never chosen.
TEST_F(CameraDataTest, CaptureSizesPickTheSmallestHeightAsTheStartingChoice) {
    struct Case {
        std::vector<std::string> back;
        std::vector<std::string> front;
        const char* backSize;
        int backIndex;
        const char* frontSize; // nullptr: no front default
        int frontIndex;
    };
    const Case cases[] = {
        {{"1280:720", "640:480", "640:480"}, {"1920:1080", "320:240"}, "640:480", 1, "320:240", 1},
        {{"1280:720", "640", "1:2:3"}, {}, "1280:720", 0, nullptr, 0},
        {{"800x600", "1280:720"}, {"bad"}, "1280:720", 1, "bad", 0},
    };
    for (const Case& c : cases) {
        sent.clear();
        CameraData data(link());
        data.setCameraInfo(modeInfo(camera("pw", "{}")));
        sent.clear();
        data.saveCameraInfo(c.back, c.front);
        ASSERT_EQ(sent.size(), 1u);
        const MYJson::Value parameters = parametersOf(jsonOf(sent[0]));
        ASSERT_EQ(parameters["backVideoSizes"].size(), c.back.size());
        EXPECT_EQ(parameters["backVideoSizes"][0u].asString(), c.back[0]);
        EXPECT_EQ(parameters["back_video_size"].asString(), c.backSize);
        EXPECT_EQ(parameters["back_video_index"].asInt(), c.backIndex);
        EXPECT_EQ(parameters["back_video_bitrate"].asInt(), 4);
        EXPECT_EQ(parameters["back_video_framerate"].asInt(), 9);
        if (c.frontSize != nullptr) {
            EXPECT_EQ(parameters["front_video_size"].asString(), c.frontSize);
            EXPECT_EQ(parameters["front_video_index"].asInt(), c.frontIndex);
        } else {
            EXPECT_FALSE(parameters.isMember("front_video_size"));
        }
    }
}

TEST_F(CameraDataTest, ACaptureSizeTheServerHoldsIsNeverReplaced) {
    CameraData data(link());
    data.setCameraInfo(modeInfo(camera("pw", R"({"back_video_size":"1280:720","back_video_index":0})")));
    sent.clear();
    data.saveCameraInfo({"1280:720", "640:480"}, {"640:480"});
    ASSERT_EQ(sent.size(), 1u);
    const MYJson::Value parameters = parametersOf(jsonOf(sent[0]));
    EXPECT_EQ(parameters["back_video_size"].asString(), "1280:720");
    EXPECT_FALSE(parameters.isMember("back_video_bitrate"));
    EXPECT_EQ(parameters["front_video_size"].asString(), "640:480");

    sent.clear();
    data.saveCameraInfo({}, {"640:480"});
    EXPECT_TRUE(sent.empty()) << "no back sizes: nothing happens";
}

TEST_F(CameraDataTest, AnEmptyRecordSendsAnObjectWithOnlyTheCameraId) {
    CameraData data(link());
    data.saveCameraInfo();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(QelUtils::getFastString(jsonOf(sent[0])), "{\"cameraId\":0}\n");
}

TEST_F(CameraDataTest, TheAlertTypeIsTheRecordsAlarmMode) {
    CameraData data(link());
    EXPECT_EQ(data.getAlertType(), 0);
    data.setCameraData(R"({"id":5,"parameters":"{\"alarm_mode\":3}"})");
    EXPECT_EQ(data.getAlertType(), 3);
    data.setGoogleDrive(true);
    EXPECT_TRUE(data.getGoogleDrive());
}

TEST_F(CameraDataTest, TheRtspPortGoesOutWithoutChangingTheStoredText) {
    CameraData data(link());
    data.setCameraInfo(modeInfo(camera("pw", "{}")));
    const std::string before = data.getCameraData();
    sent.clear();
    data.setRtspPort(8554);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(jsonOf(sent[0])["rtsp_port"].asInt(), 8554);
    EXPECT_EQ(data.getCameraData(), before);
}

} // namespace
