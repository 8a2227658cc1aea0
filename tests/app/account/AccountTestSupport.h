// The account store's test bench: a recording session that keeps every
// frame the store sends (direct, queued and local-network), a private home whose
// secrets go to the owner-only file store, a manual engine clock in UTC, and
// a store of the test's own that is ticked by hand.
#pragma once

#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "app/common/Globals.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "engine/base/Clock.h"
#include "engine/base/SecretStore.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace accounttest {

// 2027-01-13 12:00:00 UTC, a Wednesday.
constexpr int64_t kWednesdayNoon = 1799841600;

using SentFrame = tess::test::RecordingSession::Frame;
using Road = tess::test::RecordingSession::Road;

// The link's per-tick work and the peer-to-peer role as the store drives
// them, and what the store sends, through the recording session it
// installs (direct, queued and local-network frames).
class RecordingLink : public account::AccountLink {
public:
    RecordingLink() { session.setHostIP("192.168.1.20"); }

    void process(float dt) override {
        std::lock_guard<std::mutex> lock(mutex);
        processed.push_back(dt);
    }
    void setP2PType(uint8_t type) override {
        std::lock_guard<std::mutex> lock(mutex);
        p2p.push_back("type " + std::to_string(type));
    }
    void stopP2P() override {
        std::lock_guard<std::mutex> lock(mutex);
        p2p.push_back("stop");
    }

    // The commands sent so far, in order; "q" marks a queued one.
    std::vector<std::string> commands() const {
        std::vector<std::string> list;
        for (const SentFrame& frame : frames()) {
            list.push_back((frame.road == Road::Queued ? "q" : "") + std::to_string(frame.cmd));
        }
        return list;
    }
    std::vector<SentFrame> frames() const {
        std::vector<SentFrame> list;
        for (const tess::test::RecordingSession::Frame& frame : session.frames()) {
            if (frame.road == Road::Sent || frame.road == Road::Queued) {
                list.push_back(frame);
            }
        }
        return list;
    }
    std::vector<SentFrame> datagrams() const {
        std::vector<SentFrame> list;
        for (const tess::test::RecordingSession::Frame& frame : session.frames()) {
            if (frame.road == Road::Udp) {
                list.push_back(frame);
            }
        }
        return list;
    }
    void clear() {
        session.clear();
        std::lock_guard<std::mutex> lock(mutex);
        p2p.clear();
        processed.clear();
    }
    // This computer's address on the server connection, as the session gives it.
    void setHostIP(const std::string& address) { session.setHostIP(address); }
    std::string hostIP() { return session.hostIP(); }

    tess::test::RecordingSession session;
    std::mutex mutex; // guards everything below
    std::vector<float> processed;
    std::vector<std::string> p2p;
};

// The alarm-system state as the store drives it.
class RecordingSecurity : public account::SecurityDataLink {
public:
    explicit RecordingSecurity(std::vector<std::string>* calls) : calls(calls) {}
    bool init() override {
        calls->push_back("init");
        return true;
    }
    void clearData() override { calls->push_back("clearData"); }
    void updateSecurityStatus(int level, int status) override {
        calls->push_back("status " + std::to_string(level) + " " + std::to_string(status));
    }

private:
    std::vector<std::string>* calls;
};

class AccountStoreTest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "TZ"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        const std::string runtime = home.file("runtime");
        mkdir(runtime.c_str(), 0700);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("TZ", "UTC", 1);
        tzset();
        resetStores();
        tess::UserDefault::getInstance()->setStringForKey(tess::SecretStore::kBackendSettingKey,
                                                          tess::SecretStore::kBackendFile);
        writable = home.file("writable/");
        mkdir(writable.c_str(), 0700);
        tess::FileUtils::getInstance()->setWritablePath(writable);
        setClock(kWednesdayNoon);
        ACCOUNT_ID.clear();
        FTPSERVERIP.clear();
        FTPSERVERPORT = 0;
        Current_Firmware = MYJson::Value("");
        SHOW_DOORBELL = false;
        CAMERAID = 0;
    }
    void TearDown() override {
        store.reset();
        resetStores();
        tess::FileUtils::destroyInstance();
        tess::Clock::useSystem();
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        tzset();
    }
    static void resetStores() {
        tess::SecretStore::destroyInstance();
        tess::UserDefault::destroyInstance();
    }
    // Both engine clocks stand at the given Unix second.
    static void setClock(int64_t unixSeconds) {
        tess::Clock::setManual(unixSeconds * 1000000LL, unixSeconds * 1000000LL);
    }
    static void advanceSeconds(double seconds) {
        tess::Clock::advance(static_cast<int64_t>(seconds * 1000000.0));
    }

    // A new store on the recording link, started without a scheduler.
    AccountData& makeStore() {
        store.reset();
        store = std::make_unique<AccountData>(&link);
        store->init(nullptr);
        return *store;
    }
    // Ticks the store as the scheduler would, stepping the clock along.
    void tick(int count, float dt = 0.1f) {
        for (int i = 0; i < count; ++i) {
            advanceSeconds(dt);
            store->update(dt);
        }
    }
    static MYJson::Value parse(const std::string& text) { return QelUtils::getJsonFromString(text); }
    static std::string secret(const std::string& key) {
        std::string value;
        if (!tess::SecretStore::getInstance()->get(key, &value)) {
            return "";
        }
        return value;
    }
    static std::string plainSetting(const char* key) {
        return tess::UserDefault::getInstance()->getStringForKey(key, "");
    }
    static int intSetting(const char* key) { return tess::UserDefault::getInstance()->getIntegerForKey(key, 0); }

    // Put back after the store that reads it is gone.
    tess::test::ScopedRegistration<account::AccountRegistry> savedRegistry{account::registry()};
    RecordingLink link;
    std::unique_ptr<AccountData> store;
    std::string writable;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

} // namespace accounttest
