// Reading one WS-Discovery answer into the list of cameras.
#include "app/onvif/ONVIFDiscovery.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using onvif::DiscoveryReply;

constexpr const char* kProbeId = "urn:uuid:0b6c3a52-8f0e-4d56-9a43-2e1a4cb0f3d1";

std::string answer(const std::string& addresses, const std::string& relatesTo = kProbeId) {
    return "<SOAP-ENV:Envelope><SOAP-ENV:Header><wsa:RelatesTo>" + relatesTo +
           "</wsa:RelatesTo></SOAP-ENV:Header><SOAP-ENV:Body><d:ProbeMatches><d:ProbeMatch>"
           "<d:Types>dn:NetworkVideoTransmitter</d:Types><d:XAddrs>" +
           addresses + "</d:XAddrs></d:ProbeMatch></d:ProbeMatches></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

struct Row {
    const char* what;
    std::string reply;
    const char* source;
    DiscoveryReply outcome;
    ONVIFUtil::CameraAddress camera;
};

TEST(DiscoveryReply, ReadsTheFirstHttpAddressOfTheFirstXAddrs) {
    const std::vector<Row> rows = {
        {"no port", answer("http://192.168.1.20/onvif/device_service"), "192.168.1.20", DiscoveryReply::Added,
         {"192.168.1.20", "80", "/onvif/device_service"}},
        {"a port", answer("http://192.168.1.20:8899/onvif/device_service"), "192.168.1.20", DiscoveryReply::Added,
         {"192.168.1.20", "8899", "/onvif/device_service"}},
        {"two addresses", answer("http://192.168.1.20/onvif/a http://[fe80::1]/onvif/b"), "192.168.1.20",
         DiscoveryReply::Added, {"192.168.1.20", "80", "/onvif/a"}},
        {"no XAddrs", "<wsa:RelatesTo>" + std::string(kProbeId) + "</wsa:RelatesTo><Hello/>", "192.168.1.20",
         DiscoveryReply::Unreadable, {}},
        {"an https address only", answer("https://192.168.1.20/onvif/device_service"), "192.168.1.20",
         DiscoveryReply::Unreadable, {}},
        // Without a path the host runs into the end tag, which is then no
        // host the answer came from.
        {"no path", answer("http://192.168.1.20"), "192.168.1.20", DiscoveryReply::ForgedSender, {}},
        {"no end tag after the path", "<wsa:RelatesTo>x</wsa:RelatesTo><d:XAddrs>http://h/p", "192.168.1.20",
         DiscoveryReply::Unreadable, {}},
        {"an answer to another probe", answer("http://192.168.1.20/onvif/device_service", "urn:uuid:other"),
         "192.168.1.20", DiscoveryReply::NotOurs, {}},
        {"no RelatesTo", "<d:XAddrs>http://192.168.1.20/onvif/device_service</d:XAddrs>", "192.168.1.20",
         DiscoveryReply::NotOurs, {}},
        {"a forged host", answer("http://10.9.9.9/onvif/device_service"), "192.168.1.20",
         DiscoveryReply::ForgedSender, {}},
    };
    for (const Row& row : rows) {
        std::vector<ONVIFUtil::CameraAddress> cameras;
        EXPECT_EQ(onvif::readDiscoveryReply(row.reply, row.source, kProbeId, cameras), row.outcome) << row.what;
        if (row.outcome == DiscoveryReply::Added) {
            ASSERT_EQ(cameras.size(), 1u) << row.what;
            EXPECT_EQ(cameras[0].address, row.camera.address) << row.what;
            EXPECT_EQ(cameras[0].port, row.camera.port) << row.what;
            EXPECT_EQ(cameras[0].serviceUrl, row.camera.serviceUrl) << row.what;
        } else {
            EXPECT_TRUE(cameras.empty()) << row.what;
        }
    }
}

TEST(DiscoveryReply, EachHostIsListedOnceFirstAnswerWins) {
    tess::test::LogCapture log;
    std::vector<ONVIFUtil::CameraAddress> cameras;
    EXPECT_EQ(onvif::readDiscoveryReply(answer("http://10.0.0.7:8000/a"), "10.0.0.7", kProbeId, cameras),
              DiscoveryReply::Added);
    EXPECT_EQ(onvif::readDiscoveryReply(answer("http://10.0.0.7:9000/b"), "10.0.0.7", kProbeId, cameras),
              DiscoveryReply::Known);
    EXPECT_EQ(onvif::readDiscoveryReply(answer("http://10.0.0.8/c"), "10.0.0.8", kProbeId, cameras),
              DiscoveryReply::Added);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].port, "8000");
    EXPECT_EQ(cameras[1].address, "10.0.0.8");
    EXPECT_TRUE(log.contains("found camera - address: 10.0.0.7, port: 8000, service url: /a"));
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(DiscoveryReply, AnEmptyProbeIdMatchesNothing) {
    std::vector<ONVIFUtil::CameraAddress> cameras;
    EXPECT_EQ(onvif::readDiscoveryReply(answer("http://10.0.0.7/a", ""), "10.0.0.7", "", cameras),
              DiscoveryReply::NotOurs);
}

} // namespace
