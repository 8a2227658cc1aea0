// The link's registry: the do-nothing defaults while a member is null, the
// registered hooks and makers once an area fills it, and the defaults again
// when a member is cleared.
#include "app/net/NetHooks.h"

#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Overrides just the two account hooks the tests read; any other hook keeps the body of the base
// class.
class KeyAccount : public netlink::AccountHooks {
public:
    std::string getAESKey() override { return "registered key"; }
    int getContactNbr() override { return 7; }
};

class NamedShell : public netlink::ShellHooks {
public:
    std::string getCurPartName() override { return "Main"; }
};

// The tests only ask whether a maker returned a link, so these bodies do nothing.
class FixedLan : public netlink::LanUdpLink {
public:
    bool init() override { return true; }
    void disConnect() override {}
    bool getIsIpv6() override { return false; }
    void sendFrame(uint8_t, uint8_t, uint8_t, const std::string&) override {}
    void sendFrame(uint8_t, uint8_t, uint8_t, const std::string&, const std::string&) override {}
};

TEST(NetRegistry, NullMembersReadAsTheDefaultsAndMakeNothing) {
    // The registry outlives the test, so it is handed to saved before the next line overwrites it.
    tess::test::ScopedRegistration saved(netlink::registry());
    netlink::registry() = netlink::NetRegistry();
    EXPECT_EQ(netlink::account().getAESKey(), "");
    EXPECT_EQ(netlink::account().getContactNbr(), 0);
    EXPECT_EQ(netlink::shell().getCurPartName(), "");
    // These two return nothing to compare; passing means they come back with no hooks registered.
    netlink::storage().setGoogleToken("ignored");
    netlink::ftpControl().checkFtpConnect();
    EXPECT_EQ(netlink::makeP2PClient("127.0.0.1", 1, 0), nullptr);
    EXPECT_EQ(netlink::makeVideoConnection(), nullptr);
    EXPECT_EQ(netlink::makeLanUdp(), nullptr);
}

TEST(NetRegistry, RegisteredHooksAndMakersAreWhatTheLinkReachesUntilCleared) {
    tess::test::ScopedRegistration saved(netlink::registry());
    KeyAccount account;
    NamedShell shell;
    int lanMade = 0;
    netlink::NetRegistry& hooks = netlink::registry();
    // The registry holds plain pointers to these locals and does not own them, so they must live
    // as long as the hooks are called.
    hooks.account = &account;
    hooks.shell = &shell;
    // Counts its calls through the captured reference, so the test can tell a maker that ran from
    // one that did not.
    hooks.lanUdpFactory = [&lanMade] {
        ++lanMade;
        return std::make_unique<FixedLan>();
    };
    // Comparing addresses shows that the link reaches the registered object itself, not a copy.
    EXPECT_EQ(&netlink::account(), &account);
    EXPECT_EQ(netlink::account().getAESKey(), "registered key");
    EXPECT_EQ(netlink::shell().getCurPartName(), "Main");
    EXPECT_NE(netlink::makeLanUdp(), nullptr);
    EXPECT_EQ(lanMade, 1);

    // hooks refers to the live registry, so clearing a member shows at the next call. The shell
    // stays set, which proves that the members are independent.
    hooks.account = nullptr;
    hooks.lanUdpFactory = nullptr;
    EXPECT_EQ(netlink::account().getAESKey(), "");
    EXPECT_EQ(netlink::shell().getCurPartName(), "Main");
    EXPECT_EQ(netlink::makeLanUdp(), nullptr);
    // Still one: the null result came without running the old maker.
    EXPECT_EQ(lanMade, 1);
}

} // namespace
