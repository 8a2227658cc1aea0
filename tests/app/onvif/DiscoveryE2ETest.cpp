// Camera search in a network namespace of the test's own, against the
// python3 WS-Discovery responder (tests/support/onvif/wsd_responder.py)
// on multicast over lo.
#include "app/onvif/ONVIFHelper.h"
#include "tests/app/lan/LanNamespace.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

namespace {

using Clock = std::chrono::steady_clock;
using Cameras = std::vector<ONVIFUtil::CameraAddress>;

// Multicast over lo: the group route leads there, so the search's socket
// and the responder join the group on it.
void enableMulticastOnLoopback() {
    lantest::mustRun({"ip", "link", "set", "lo", "multicast", "on"});
    lantest::mustRun({"ip", "route", "add", "224.0.0.0/4", "dev", "lo"});
}

bool startResponder(tess::test::ProgramRunner& responder, const std::vector<std::string>& options) {
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     tess::test::sourceRoot() + "/tests/support/onvif/wsd_responder.py"};
    argv.insert(argv.end(), options.begin(), options.end());
    return responder.start(argv, tess::test::artifactPath("wsd-responder.log")) && responder.waitFor("listening");
}

std::string described(const Cameras& cameras) {
    std::string text;
    for (const ONVIFUtil::CameraAddress& camera : cameras) {
        text += camera.address + " " + camera.port + " " + camera.serviceUrl + "; ";
    }
    return text;
}

// Nothing the search logs carries an address's user part.
void expectCleanLog(const tess::test::LogCapture& log) {
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("secret@"), std::string::npos) << line;
    }
}

TEST(OnvifDiscovery, FindsEachAnsweringCameraOnceAndIgnoresStrangers) {
    LAN_TEST_IN_NAMESPACE();
    enableMulticastOnLoopback();
    tess::test::ProgramRunner responder;
    ASSERT_TRUE(startResponder(responder,
                               {"--answer", "from=127.0.0.5,xaddrs=http://127.0.0.5:8899/onvif/device_service",
                                "--answer", "from=127.0.0.6,xaddrs=http://127.0.0.6/onvif/device_service http://[fe80::6]/x",
                                // an answer to another probe, and one naming another host than its sender
                                "--answer", "from=127.0.0.7,xaddrs=http://127.0.0.7/onvif/a,relates=urn:uuid:other",
                                "--answer", "from=127.0.0.8,xaddrs=http://127.0.0.9/onvif/b",
                                // the user part of an address never reaches the log
                                "--answer", "from=127.0.0.8,xaddrs=http://admin:secret@127.0.0.8/onvif/c"}))
        << responder.output();
    tess::test::LogCapture log;
    const Cameras cameras = ONVIFHelper::search();
    ASSERT_EQ(cameras.size(), 2u) << described(cameras);
    EXPECT_EQ(cameras[0].address, "127.0.0.5");
    EXPECT_EQ(cameras[0].port, "8899");
    EXPECT_EQ(cameras[0].serviceUrl, "/onvif/device_service");
    EXPECT_EQ(cameras[1].address, "127.0.0.6");
    EXPECT_EQ(cameras[1].port, "80");
    EXPECT_EQ(cameras[1].serviceUrl, "/onvif/device_service");

    // Two copies of one probe for network video transmitters.
    EXPECT_GE(responder.count("probe id=urn:uuid:"), 2u);
    EXPECT_EQ(responder.count("types=-"), 0u);
    EXPECT_TRUE(responder.waitFor("types=dn:NetworkVideoTransmitter"));
    const std::string output = responder.output();
    std::smatch id;
    ASSERT_TRUE(std::regex_search(output, id, std::regex("probe id=(urn:uuid:[0-9a-f-]{36})")));
    EXPECT_EQ(responder.count("probe id=" + id[1].str()), responder.count("probe id="));
    EXPECT_TRUE(log.contains("found camera - address: 127.0.0.5, port: 8899, service url: /onvif/device_service"));
    EXPECT_TRUE(log.contains("onvif discovery: an answer to another probe from 127.0.0.7 ignored"));
    EXPECT_TRUE(log.contains("onvif discovery: an answer from 127.0.0.8 naming another host ignored"));
    expectCleanLog(log);
}

TEST(OnvifDiscovery, AnyDeviceSearchReadsLongDatagramsByTheirLength) {
    LAN_TEST_IN_NAMESPACE();
    enableMulticastOnLoopback();
    tess::test::ProgramRunner responder;
    // One answer exactly as long as the receive buffer, one far longer (cut
    // to the buffer; its address comes early enough to be read).
    ASSERT_TRUE(startResponder(responder,
                               {"--answer", "from=127.0.0.5,xaddrs=http://127.0.0.5:81/onvif/device_service,pad=10240",
                                "--answer", "from=127.0.0.6,xaddrs=http://127.0.0.6:82/onvif/device_service,pad=30000"}))
        << responder.output();
    const Cameras first = ONVIFHelper::search2();
    ASSERT_EQ(first.size(), 2u) << described(first);
    EXPECT_EQ(first[0].port, "81");
    EXPECT_EQ(first[1].port, "82");
    EXPECT_EQ(responder.count("types=-"), responder.count("probe id="));
    // Every search has a new message id.
    EXPECT_EQ(ONVIFHelper::search2().size(), 2u);
    std::set<std::string> ids;
    const std::regex idPattern("probe id=(\\S+)");
    const std::string output = responder.output();
    for (std::sregex_iterator at(output.begin(), output.end(), idPattern), end; at != end; ++at) {
        ids.insert((*at)[1].str());
    }
    EXPECT_EQ(ids.size(), 2u);
}

TEST(OnvifDiscovery, SilenceEndsAfterFourTimeOuts) {
    LAN_TEST_IN_NAMESPACE();
    enableMulticastOnLoopback();
    tess::test::ProgramRunner responder;
    ASSERT_TRUE(startResponder(responder, {})) << responder.output();
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(ONVIFHelper::search().empty());
    const Clock::duration took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(7900));
    EXPECT_LT(took, std::chrono::milliseconds(9500));
    EXPECT_GE(responder.count("probe id="), 2u);
}

TEST(OnvifDiscovery, AChattyNetworkIsCutOffByTheDeadline) {
    LAN_TEST_IN_NAMESPACE();
    enableMulticastOnLoopback();
    tess::test::ProgramRunner responder;
    ASSERT_TRUE(startResponder(responder, {"--chatty", "from=127.0.0.5,xaddrs=http://127.0.0.5/onvif/device_service"}))
        << responder.output();
    const Clock::time_point start = Clock::now();
    const Cameras cameras = ONVIFHelper::search();
    const Clock::duration took = Clock::now() - start;
    ASSERT_EQ(cameras.size(), 1u) << described(cameras);
    EXPECT_EQ(cameras[0].address, "127.0.0.5");
    EXPECT_GE(took, std::chrono::milliseconds(9900));
    EXPECT_LT(took, std::chrono::milliseconds(11500));
}

TEST(OnvifDiscovery, NoRouteToTheGroupEndsAtOnce) {
    LAN_TEST_IN_NAMESPACE();
    // lo is up without multicast and no route leads to the group.
    tess::test::LogCapture log;
    EXPECT_TRUE(ONVIFHelper::search2().empty());
    const std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("multicastExcuteAction err1 : ", 0), 0u) << lines.back();
}

} // namespace
