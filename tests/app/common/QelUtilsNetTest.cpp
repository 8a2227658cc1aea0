// Network address helpers of QelUtils.
#include "app/common/QelUtils.h"

#include "app/common/Globals.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

TEST(QelUtilsNetTest, NetworkPartIsTheTextBeforeTheLastDot) {
    struct Row {
        const char* address;
        const char* network;
    };
    for (const Row& row : std::vector<Row>{{"192.168.1.23", "192.168.1"},
                                           {"10.0.0.1", "10.0.0"},
                                           {"nodots", ""},
                                           {"", ""},
                                           {"10.1.", "10.1"},
                                           {".5", ""}}) {
        EXPECT_EQ(QelUtils::getHostIPNetWorkID(row.address), row.network) << row.address;
    }
}

TEST(QelUtilsNetTest, PrivateAddressesAreTestedAsTexts) {
    for (const char* address : {"10.1.2.3", "172.16.0.5", "192.168.0.1"}) {
        EXPECT_TRUE(QelUtils::checkInternalIP(address)) << address;
    }
    for (const char* address : {"172.20.0.1", "11.0.0.1", "192.169.0.1", "010.1.2.3", "10.1.2",
                                "10.1.2.3.", " 10.1.2.3", ""}) {
        EXPECT_FALSE(QelUtils::checkInternalIP(address)) << address;
    }
}

TEST(QelUtilsNetTest, HostAddressIsDottedIpv4OrNothing) {
    const std::string address = QelUtils::getHostIp();
    if (!address.empty()) {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
    }
}

TEST(QelUtilsNetTest, IdentityBytesAreTheAddressIdLeastSignificantFirst) {
    const uint32_t saved = SRCADDRID.load();
    SRCADDRID.store(0x01020304u);
    EXPECT_EQ(QelUtils::getMacAddr(), std::string("\x04\x03\x02\x01", 4));
    SRCADDRID.store(0);
    EXPECT_EQ(QelUtils::getMacAddr(), std::string(4, '\0'));
    SRCADDRID.store(saved);
}
