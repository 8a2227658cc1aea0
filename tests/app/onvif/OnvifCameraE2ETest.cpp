// The SOAP exchange, the media chain and the moves against the python3
// camera on loopback.
#include "app/onvif/ONVIFHelper.h"
#include "app/onvif/ONVIFEnvelopes.h"
#include "app/onvif/ONVIFText.h"
#include "tests/app/onvif/OnvifCamera.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

using onviftest::OnvifE2E;
using onviftest::Request;
using Actions = std::vector<std::string>;

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kDeviceService = "/onvif/device_service";
constexpr const char* kMedia = "/onvif/Media";
constexpr const char* kPtz = "/onvif/ptz_service";
constexpr const char* kPassword = "pa55&<word>";

bool wellFormed(const std::string& xml) {
    return tess::test::runProgram({"xmllint", "--noout", "-"}, xml).exitCode == 0;
}

std::string first(const std::string& xml, const std::string& name) {
    const std::vector<ONVIFUtil::XMLElement> found = onvif::findElements(xml, name);
    return found.empty() ? "<none>" : found.front().value;
}

bool logged(const tess::test::LogCapture& log, const std::string& part) {
    const std::vector<std::string> lines = log.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

std::string bareCapabilities() {
    return onvif::envelope::actionGetCapabilitiesFmtStr2;
}

// --- the exchange ----------------------------------------------------------

TEST_F(OnvifE2E, HttpDigestIsAnsweredOnlyWithAUserName) {
    ASSERT_TRUE(camera.start({"--user", "admin", "--password", kPassword, "--digest", kDeviceService}));
    // No user name: no HTTP authentication, even with a password.
    EXPECT_EQ(ONVIFUtil::unicastExcuteAction(kHost, camera.port, bareCapabilities(), kDeviceService, "", kPassword), "");
    EXPECT_TRUE(logged(log, "unicastExcuteAction curl_easy_perform http code: 401, request: <s:Envelope"));
    EXPECT_EQ(camera.challenges(), 1u);
    EXPECT_TRUE(camera.requests().empty());

    const std::string reply =
        ONVIFUtil::unicastExcuteAction(kHost, camera.port, bareCapabilities(), kDeviceService, "admin", kPassword);
    EXPECT_NE(reply.find("GetCapabilitiesResponse"), std::string::npos) << reply;
    const std::vector<Request> requests = camera.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].auth, "digest");
    EXPECT_EQ(requests[0].path, kDeviceService);
    EXPECT_EQ(requests[0].type, "application/soap+xml;charset=utf-8");
    EXPECT_EQ(requests[0].body, bareCapabilities());
    expectCleanLog({kPassword});
}

TEST_F(OnvifE2E, BasicOnlyCamerasStillWorkAndAnEmptyPasswordIsSent) {
    ASSERT_TRUE(camera.start({"--user", "admin", "--password", "", "--basic", kDeviceService}));
    EXPECT_NE(ONVIFUtil::unicastExcuteAction(kHost, camera.port, bareCapabilities(), kDeviceService, "admin", ""), "");
    ASSERT_EQ(camera.requests().size(), 1u);
    EXPECT_EQ(camera.requests()[0].auth, "basic");
    expectCleanLog();
}

TEST_F(OnvifE2E, FaultsAndEmptyRepliesGiveAnEmptyResult) {
    ASSERT_TRUE(camera.start({"--fail", "GetCapabilities", "--fail", "GetProfiles=empty"}));
    EXPECT_EQ(ONVIFUtil::unicastExcuteAction(kHost, camera.port, bareCapabilities(), kDeviceService, "", ""), "");
    EXPECT_TRUE(logged(log, "unicastExcuteAction curl_easy_perform http code: 500, request: "));

    log.clear();
    EXPECT_EQ(ONVIFUtil::unicastExcuteAction(kHost, camera.port, onvif::envelope::actionGetProfileFmtStr2,
                                             kDeviceService, "", ""),
              "");
    // A 200 reply with no body: only the reply's own line.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"onvif unicastExcuteAction response:  \n"});
    expectCleanLog();
}

TEST_F(OnvifE2E, ACameraThatNeverAnswersEndsAfterTheTimeOut) {
    // A listening socket nobody accepts on: the connection completes in the
    // kernel, the reply never comes.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t length = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ONVIFUtil::unicastExcuteAction(kHost, port, bareCapabilities(), kDeviceService, "", ""), "");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LT(took, std::chrono::seconds(6));
    EXPECT_TRUE(logged(log, "unicastExcuteAction curl_easy_perform ret: 28, request: "));
    close(silent);
}

// --- the media chain -------------------------------------------------------

TEST_F(OnvifE2E, HttpAuthenticationTakesFourExchangesAndTheLeastHeight) {
    ASSERT_TRUE(camera.start({"--user", "admin", "--password", kPassword, "--digest", kDeviceService, "--digest", kMedia,
                              "--profiles", "p1080:H264:1080,p360:H264:360,p720:H264:720,j240:JPEG:240",
                              "--stream-uri", "rtsp://10.0.0.5/ch1?subtype=1", "--snapshot-uri",
                              "http://admin:secret@10.0.0.5:8080/snap.jpg?size=2"}));
    const ONVIFHelper::MediaInfo info = ONVIFHelper::getMediaUri(kHost, camera.port, kDeviceService, "admin", kPassword);
    EXPECT_EQ(info.protocol, "rtsp");
    EXPECT_EQ(info.host, "10.0.0.5");
    EXPECT_EQ(info.port, "554");
    EXPECT_EQ(info.mediaPath, "/ch1?subtype=1");
    EXPECT_EQ(info.onvifUrl, kMedia);
    EXPECT_EQ(info.snapshotPath, "/snap.jpg?size=2");
    // The user part is not recognised: the port is what "secret@..." begins with.
    EXPECT_EQ(info.snapshotPort, "0");
    EXPECT_FALSE(info.flag);

    const std::vector<Request> requests = camera.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(camera.actions(), (Actions{"GetCapabilities", "GetProfiles", "GetStreamUri", "GetSnapshotUri"}));
    EXPECT_EQ(requests[0].path, kDeviceService);
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].auth, "digest");
        EXPECT_EQ(requests[i].wsse, "none");
        EXPECT_EQ(requests[i].body.find("s:Header"), std::string::npos);
        if (i > 0) {
            EXPECT_EQ(requests[i].path, kMedia); // the media service's path, on our host and port
        }
    }
    EXPECT_EQ(first(requests[2].body, "ProfileToken"), "p360");
    EXPECT_EQ(first(requests[3].body, "ProfileToken"), "p360");
    EXPECT_TRUE(log.contains("GetProfilesResponse token: p360"));
    EXPECT_TRUE(log.contains("mediaPath: /ch1?subtype=1 onvifUrl: /onvif/Media"));
    EXPECT_TRUE(log.contains("snapshotUri http://10.0.0.5:8080/snap.jpg?size=2, path /snap.jpg?size=2, port 0"));
    expectCleanLog({kPassword});
}

TEST_F(OnvifE2E, OnlyHeightsOf2160AndMoreAskForNoStream) {
    ASSERT_TRUE(camera.start({"--profiles", "p4k:H264:2160,p5k:H264:2880,h:H265:360"}));
    const ONVIFHelper::MediaInfo info = ONVIFHelper::getMediaUri(kHost, camera.port, kDeviceService, "", "");
    EXPECT_EQ(info.host, "");
    // Both runs stop after the profiles.
    EXPECT_EQ(camera.actions(), (Actions{"GetCapabilities", "GetProfiles", "GetCapabilities", "GetProfiles"}));
    expectCleanLog();
}

TEST_F(OnvifE2E, ProfilesWithoutTokenOrHeightAreSkippedAndTheFirstOfEqualHeightsWins) {
    ASSERT_TRUE(camera.start({"--profiles=-:H264:240,nores:H264:-,a480:H264:480,b480:H264:480"}));
    const ONVIFHelper::MediaInfo info = ONVIFHelper::getMediaUri2(kHost, camera.port, kDeviceService, "", "");
    EXPECT_EQ(info.host, "127.0.0.1");
    ASSERT_EQ(camera.requests().size(), 4u);
    EXPECT_EQ(first(camera.requests()[2].body, "ProfileToken"), "a480");
    expectCleanLog();
}

TEST_F(OnvifE2E, OnlyTheFirstTenCandidatesCount) {
    std::string profiles;
    for (int i = 0; i < 12; ++i) {
        profiles += "t" + std::to_string(i) + ":H264:" + std::to_string(i < 10 ? 1000 - i : 100) + ",";
    }
    ASSERT_TRUE(camera.start({"--profiles", profiles}));
    ONVIFHelper::getMediaUri2(kHost, camera.port, kDeviceService, "", "");
    ASSERT_EQ(camera.requests().size(), 4u);
    EXPECT_EQ(first(camera.requests()[2].body, "ProfileToken"), "t9");
    expectCleanLog();
}

TEST_F(OnvifE2E, ACameraThatWantsATokenGetsTheHeaderRun) {
    const std::string user = "ad<m>in&\"'";
    ASSERT_TRUE(camera.start({"--user", user, "--password", kPassword, "--wsse", kDeviceService, "--wsse", kMedia,
                              "--profiles", "tok<&\"'>:H264:720", "--stream-uri",
                              "rtsp://admin:secret@10.0.0.5/ch1?a=1&b=2"}));
    const ONVIFHelper::MediaInfo info = ONVIFHelper::getMediaUri(kHost, camera.port, kDeviceService, user, kPassword);
    // The user part is not recognised: the user name becomes the host.
    EXPECT_EQ(info.host, "admin");
    EXPECT_EQ(info.mediaPath, "/ch1?a=1&b=2");
    EXPECT_EQ(info.onvifUrl, kMedia);

    const std::vector<Request> requests = camera.requests();
    // The bare run fails at the device service (its media path stays the
    // default), then the header run goes through.
    ASSERT_EQ(camera.actions(), (Actions{"GetCapabilities", "GetProfiles", "GetCapabilities", "GetProfiles",
                                         "GetStreamUri", "GetSnapshotUri"}));
    EXPECT_EQ(requests[1].path, kDeviceService);
    std::vector<std::string> ids;
    for (size_t i = 2; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].wsse, "ok") << i;
        EXPECT_EQ(requests[i].auth, "none") << i;
        ids.push_back(first(requests[i].body, "MessageID"));
        EXPECT_EQ(ids.back().rfind("urn:uuid:", 0), 0u);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(first(requests[4].body, "ProfileToken"), "tok<&\"'>");
    for (const Request& request : requests) {
        EXPECT_TRUE(wellFormed(request.body)) << request.body;
    }
    expectCleanLog({kPassword});
}

TEST_F(OnvifE2E, AFailedSnapshotKeepsTheStreamFields) {
    ASSERT_TRUE(camera.start({"--fail", "GetSnapshotUri", "--stream-uri", "rtsp://10.0.0.5:8554/ch1"}));
    const ONVIFHelper::MediaInfo info = ONVIFHelper::getMediaUri(kHost, camera.port, kDeviceService, "", "");
    EXPECT_EQ(info.host, "10.0.0.5");
    EXPECT_EQ(info.port, "8554");
    EXPECT_EQ(info.mediaPath, "/ch1");
    EXPECT_EQ(info.snapshotPath, "");
    EXPECT_EQ(info.snapshotPort, "");
    EXPECT_EQ(camera.requests().size(), 4u);
    expectCleanLog();
}

// --- the moves -------------------------------------------------------------

TEST_F(OnvifE2E, ARelativeStepFindsThePtzPathAndSendsTheFixedProfile) {
    ASSERT_TRUE(camera.start({"--user", "admin", "--password", kPassword}));
    ONVIFHelper::moveCamera(kHost, camera.port, "admin", kPassword, 3, "");
    const std::vector<Request> requests = camera.requests();
    ASSERT_EQ(camera.actions(), (Actions{"GetCapabilities", "GetProfiles", "RelativeMove"}));
    EXPECT_EQ(requests[0].path, kDeviceService);
    EXPECT_EQ(requests[1].path, kPtz);
    EXPECT_EQ(requests[2].path, kPtz);
    EXPECT_EQ(requests[0].wsse, "ok");
    EXPECT_EQ(requests[1].wsse, "ok");
    EXPECT_EQ(first(requests[0].body, "MessageID").rfind("urn:uuid:", 0), 0u);
    EXPECT_EQ(first(requests[1].body, "MessageID").rfind("uuid:", 0), 0u);
    // The step itself has no header and no credentials.
    EXPECT_EQ(requests[2].wsse, "none");
    EXPECT_EQ(requests[2].body.find("Header"), std::string::npos);
    EXPECT_NE(requests[2].body.find("<tptz:ProfileToken>prof0</tptz:ProfileToken>"
                                    "<tptz:Translation><tt:PanTilt x=\"-0.2\" /></tptz:Translation>"),
              std::string::npos)
        << requests[2].body;
    for (const Request& request : requests) {
        EXPECT_EQ(request.auth, "none");
        EXPECT_TRUE(wellFormed(request.body)) << request.body;
    }
    // The move's reply is logged as it came.
    const std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("<?xml", 0) == 0 && line.find("<tptz:RelativeMoveResponse/>") != std::string::npos;
    }));
    expectCleanLog({kPassword});
}

TEST_F(OnvifE2E, EachDirectionMovesOneAxis) {
    ASSERT_TRUE(camera.start({}));
    const char* const expected[] = {"<tt:PanTilt y=\"0.2\" />", "<tt:PanTilt y=\"-0.2\" />",
                                    "<tt:PanTilt x=\"-0.2\" />", "<tt:PanTilt x=\"0.2\" />"};
    for (int direction = 1; direction <= 4; ++direction) {
        ONVIFHelper::moveCamera(kHost, camera.port, "admin", "", direction, kPtz);
    }
    const std::vector<Request> requests = camera.requests();
    // With a PTZ path given, two exchanges each, both to that path.
    ASSERT_EQ(requests.size(), 8u);
    for (int direction = 1; direction <= 4; ++direction) {
        const Request& move = requests[static_cast<size_t>(direction * 2 - 1)];
        EXPECT_EQ(move.action, "RelativeMove");
        EXPECT_EQ(move.path, kPtz);
        EXPECT_NE(move.body.find(std::string("<tptz:Translation>") + expected[direction - 1] + "</tptz:Translation>"),
                  std::string::npos)
            << move.body;
    }
    expectCleanLog();
}

TEST_F(OnvifE2E, AContinuousMoveUsesTheFirstProfileAndZooms) {
    ASSERT_TRUE(camera.start({"--profiles", "MainStream:H264:1080,Sub:H264:360"}));
    ONVIFHelper::moveCamera2(kHost, camera.port, 1, kPtz);
    const std::vector<Request> requests = camera.requests();
    ASSERT_EQ(camera.actions(), (Actions{"GetProfiles", "ContinuousMove"}));
    EXPECT_EQ(requests[0].path, kPtz);
    EXPECT_EQ(requests[1].path, kPtz);
    EXPECT_NE(requests[1].body.find("<tptz:ProfileToken>MainStream</tptz:ProfileToken><tptz:Velocity>"
                                    "<tt:PanTilt y=\"0.2\" /><tt:Zoom x=\"0.5\" /></tptz:Velocity>"),
              std::string::npos)
        << requests[1].body;
    for (const Request& request : requests) {
        EXPECT_EQ(request.auth, "none");
        EXPECT_EQ(request.body.find("Header"), std::string::npos);
    }
    expectCleanLog();
}

TEST_F(OnvifE2E, AContinuousMoveWithoutATokenSendsItEmpty) {
    ASSERT_TRUE(camera.start({"--profiles=-:H264:1080"}));
    ONVIFHelper::moveCamera2(kHost, camera.port, 4, "");
    ASSERT_EQ(camera.actions(), (Actions{"GetCapabilities", "GetProfiles", "ContinuousMove"}));
    EXPECT_EQ(camera.requests()[1].path, kPtz);
    EXPECT_NE(camera.requests()[2].body.find("<tptz:ProfileToken></tptz:ProfileToken>"), std::string::npos);
    expectCleanLog();
}

TEST_F(OnvifE2E, AContinuousMoveEscapesTheCamerasToken) {
    ASSERT_TRUE(camera.start({"--profiles", "a<b&\"c'd:H264:1080"}));
    ONVIFHelper::moveCamera2(kHost, camera.port, 2, kPtz);
    ASSERT_EQ(camera.actions(), (Actions{"GetProfiles", "ContinuousMove"}));
    const Request move = camera.requests()[1];
    EXPECT_TRUE(wellFormed(move.body)) << move.body;
    EXPECT_EQ(first(move.body, "ProfileToken"), "a<b&\"c'd");
    expectCleanLog();
}

TEST_F(OnvifE2E, NoMoveWithoutProfilesOrWithAnUnknownDirection) {
    ASSERT_TRUE(camera.start({"--fail", "GetProfiles=empty"}));
    ONVIFHelper::moveCamera(kHost, camera.port, "admin", "", 1, kPtz);
    ONVIFHelper::moveCamera2(kHost, camera.port, 1, kPtz);
    EXPECT_EQ(camera.actions(), (Actions{"GetProfiles", "GetProfiles"}));
    // A direction outside 1 to 4 sends nothing at all.
    ONVIFHelper::moveCamera(kHost, camera.port, "admin", "", 0, "");
    ONVIFHelper::moveCamera2(kHost, camera.port, 5, "");
    EXPECT_EQ(camera.requests().size(), 2u);
    EXPECT_TRUE(log.contains("moveCamera: no direction 0, nothing sent"));
    expectCleanLog();
}

} // namespace
