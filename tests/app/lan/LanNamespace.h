// Tests that bind the fixed ports of the local network (6161, 1900, 80,
// 18080) run in a network namespace of their own: the test program is
// started again inside `unshare -rn` (a user namespace whose root may set
// up links, addresses, routes and nftables), running only that test.
//
//     TEST(Suite, Name) {
//         LAN_TEST_IN_NAMESPACE(); // outside: ran it inside, and returns
//         ... the test proper, with lo up ...
//     }
//
// A second namespace for a peer on the far side of a veth pair is made
// with PeerNamespace; commands run there through nsenter.
#pragma once

#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace lantest {

enum class Place {
    Inside,      // in the test's namespace, lo up: go on
    RanInside,   // outside: the test ran in a namespace, its result reported
    Unavailable, // namespaces cannot be made here (or the run inside skipped)
};

#define LAN_TEST_IN_NAMESPACE()                                                        \
    do {                                                                               \
        const ::lantest::Place place = ::lantest::enterNamespace();                    \
        if (place == ::lantest::Place::Unavailable) {                                  \
            GTEST_SKIP() << "network namespaces cannot be made here (unshare -rn)";    \
        }                                                                              \
        if (place == ::lantest::Place::RanInside) {                                    \
            return;                                                                    \
        }                                                                              \
    } while (false)


// A network namespace held open by a sleeping process, for the peer side
// of a veth pair; ended with the object.
class PeerNamespace {
public:
    PeerNamespace();
    ~PeerNamespace();
    PeerNamespace(const PeerNamespace&) = delete;
    PeerNamespace& operator=(const PeerNamespace&) = delete;

    [[nodiscard]] bool ready() const { return holder > 0; }
    [[nodiscard]] std::string pid() const { return std::to_string(holder); }
    // argv prefixed so that it runs in the namespace.
    [[nodiscard]] std::vector<std::string> inside(const std::vector<std::string>& argv) const;
    // Adds the veth pair `local` (here) - `remote` (in the namespace), each
    // with its addresses (CIDR, IPv6 ones without duplicate detection),
    // and brings both up.
    void addLink(const std::string& local, const std::vector<std::string>& localAddresses, const std::string& remote,
                 const std::vector<std::string>& remoteAddresses);

    // Waits until IPv6 multicast can leave the device (its ff00::/8 route
    // is in place), here or, with remote set, in the namespace.
    void waitForMulticast(const std::string& device, bool remote) const;

private:
    pid_t holder = -1;
};

// Runs a program (argv) and expects it to exit with 0.
inline constexpr const char* kInsideVariable = "TESS_LAN_NAMESPACE";

inline void mustRun(const std::vector<std::string>& argv) {
    const tess::test::RunResult result = tess::test::runProgram(argv);
    std::string line;
    for (const std::string& arg : argv) {
        line += arg + " ";
    }
    ASSERT_EQ(result.exitCode, 0) << line << result.output;
}

inline Place enterNamespace() {
    if (getenv(kInsideVariable) != nullptr) {
        mustRun({"ip", "link", "set", "lo", "up"});
        return Place::Inside;
    }
    if (tess::test::runProgram({"unshare", "-rn", "true"}).exitCode != 0) {
        return Place::Unavailable;
    }
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        ADD_FAILURE() << "the test program's path is unknown";
        return Place::RanInside;
    }
    const tess::test::RunResult result =
        tess::test::runProgram({"unshare", "-rn", self, filter}, "", {std::string(kInsideVariable) + "=1"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    if (result.output.find("[  SKIPPED ]") != std::string::npos) {
        return Place::Unavailable;
    }
    EXPECT_NE(result.output.find("[  PASSED  ] 1 test."), std::string::npos) << result.output;
    return Place::RanInside;
}

inline PeerNamespace::PeerNamespace() {
    std::vector<std::string> argv = {"unshare", "-n", "sleep", "600"};
    std::vector<char*> raw;
    for (std::string& arg : argv) {
        raw.push_back(arg.data());
    }
    raw.push_back(nullptr);
    pid_t started = -1;
    if (posix_spawnp(&started, raw[0], nullptr, nullptr, raw.data(), environ) != 0) {
        return;
    }
    holder = started;
    // The namespace exists once the holder's network namespace differs
    // from ours (unshare makes it before it runs sleep).
    const std::string mine = tess::test::runProgram({"readlink", "/proc/self/ns/net"}).output;
    for (int attempt = 0; attempt < 2000; ++attempt) {
        const std::string theirs = tess::test::runProgram({"readlink", "/proc/" + pid() + "/ns/net"}).output;
        if (!theirs.empty() && theirs != mine) {
            mustRun(inside({"ip", "link", "set", "lo", "up"}));
            return;
        }
    }
    ADD_FAILURE() << "the peer namespace did not come up";
}

inline PeerNamespace::~PeerNamespace() {
    if (holder > 0) {
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }
}

inline void PeerNamespace::waitForMulticast(const std::string& device, bool remote) const {
    std::vector<std::string> argv = {"ip", "-6", "route", "show", "table", "local", "dev", device};
    if (remote) {
        argv = inside(argv);
    }
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (tess::test::runProgram(argv).output.find("ff00::/8") != std::string::npos) {
            return;
        }
        usleep(20000); // the kernel adds the route as the link comes up: nothing to wait on
    }
    ADD_FAILURE() << "no IPv6 multicast route on " << device;
}

inline std::vector<std::string> PeerNamespace::inside(const std::vector<std::string>& argv) const {
    std::vector<std::string> full = {"nsenter", "-t", pid(), "-n"};
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
}

inline void PeerNamespace::addLink(const std::string& local, const std::vector<std::string>& localAddresses,
                            const std::string& remote, const std::vector<std::string>& remoteAddresses) {
    mustRun({"ip", "link", "add", local, "type", "veth", "peer", "name", remote, "netns", pid()});
    const auto addAll = [](const std::vector<std::string>& prefix, const std::string& device,
                           const std::vector<std::string>& addresses) {
        // Only the test's own addresses: no link-local one of the kernel's.
        std::vector<std::string> quiet = prefix;
        for (const char* part : {"ip", "link", "set", "dev", device.c_str(), "addrgenmode", "none"}) {
            quiet.emplace_back(part);
        }
        mustRun(quiet);
        for (const std::string& address : addresses) {
            std::vector<std::string> argv = prefix;
            const bool six = address.find(':') != std::string::npos;
            std::vector<std::string> add = {"ip", "addr", "add", address, "dev", device};
            if (six) {
                add.push_back("nodad");
            }
            argv.insert(argv.end(), add.begin(), add.end());
            mustRun(argv);
        }
        std::vector<std::string> up = prefix;
        for (const char* part : {"ip", "link", "set", device.c_str(), "up"}) {
            up.emplace_back(part);
        }
        mustRun(up);
    };
    addAll({}, local, localAddresses);
    addAll(inside({}), remote, remoteAddresses);
}

} // namespace lantest
