// Devices of the maker's own kinds on the local network: announcements and
// set-up answers from the LAN receive thread, the list that ages out silent
// devices (m_norvaleLock) and the two set-up steps (m_lanStatusLock).
#include "app/account/AccountData.h"

#include "app/account/AccountJson.h"
#include "app/account/AccountLists.h"
#include "app/common/QelUtils.h"
#include "app/net/Session.h"
#include "engine/base/Log.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace account;

namespace {

// Commands and types are separate number spaces that overlap: 2 is the announcement command and
// also the answer type. recvUDPData therefore tests both numbers of a datagram before acting on
// it.
constexpr uint8_t kLanHandOverAnswer = 1;
constexpr uint8_t kLanAnnouncement = 2;
constexpr uint8_t kLanWifiAnswer = 3;
constexpr uint8_t kLanWifiDone = 4;
constexpr uint8_t kLanTypeAnswer = 2;
constexpr uint8_t kLanTypeAnnouncement = 3;
constexpr int kLanRepeatedAnswers = 3;

// Pairs the name a device announces with the kind stored for it.
struct KindTag {
    const char* tag;
    int32_t kind;
};
// Names are compared whole, so the order of rows doesn't matter and a shared prefix is harmless.
// Mind the first two rows: the bare "norvale_camera" is KIND_CAMERA_MODE, while
// "norvale_camera-mode_3" is KIND_CAMERA.
constexpr KindTag kKindTags[] = {
    {"norvale_camera", NorvaleHubData::KIND_CAMERA_MODE},
    {"norvale_camera-mode_3", NorvaleHubData::KIND_CAMERA},
    {"norvale_camera-ring", NorvaleHubData::KIND_RING},
    {"norvale_appletv", NorvaleHubData::KIND_APPLE_TV},
    {"norvale_googletv", NorvaleHubData::KIND_GOOGLE_TV},
};

// An announced key is usable only when it parses as an RSA public key in
// the form the hand-over encryption reads (SubjectPublicKeyInfo PEM). An
// absent key is no key.
bool keyParsesOrIsAbsent(const std::string& pem) {
    if (pem.empty()) {
        return true;
    }
    // The memory BIO reads the string's own bytes without copying them, so pem has to stay
    // unchanged until BIO_free.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr) {
        return false;
    }
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    // A key that parses but is of another type, such as an EC key, is refused too.
    const bool usable = key != nullptr && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA;
    // EVP_PKEY_free accepts null, so the failed parse needs no branch of its own.
    EVP_PKEY_free(key);
    BIO_free(bio);
    ERR_clear_error(); // a refused key leaves nothing for the next OpenSSL caller to find
    return usable;
}

// The returned predicate refers to the caller's string rather than a copy, so use it only while
// that string lives, as the list walks below do within one call.
auto atAddress(const std::string& address) {
    return [&address](const NorvaleHubData& entry) { return entry.address == address; };
}

// Fills only what the payload and the sender's address give. Absent keys read as empty or false,
// and the caller still has to set deviceKind before storing the record.
NorvaleHubData deviceFrom(const MYJson::Value& payload, const std::string& address) {
    NorvaleHubData device;
    device.address = address;
    device.publicKey = json::text(payload, "publickey");
    device.association = json::flag(payload, "association");
    device.serialNumber = json::text(payload, "serial_number");
    return device;
}

} // namespace

// Sends the same empty JSON object, unencrypted, the given number of times. UDP gives no delivery
// guarantee, so repeats raise the chance that one arrives.
void AccountData::sendLanAnswer(uint8_t cmd, const std::string& address, int times) {
    for (int i = 0; i < times; ++i) {
        netlink::session().sendUDPFrame(cmd, kLanTypeAnswer, kCryptoNone, "{}", address);
    }
}

// Sorts one datagram by command and type; combinations without a branch fall through unanswered.
// Two answers move the set-up steps forward: the hand-over answer takes the add-camera step from 1
// to 2, and the Wi-Fi answer takes the Wi-Fi step from 1 or 4 to 2. Since each checks the current
// step first, a device repeating its answer has no further effect.
void AccountData::recvUDPData(uint8_t cmd, uint8_t type, uint8_t /*crypto*/, const std::string& payload,
                              const std::string& address) {
    // With receiving switched off, announcements still pass, so the device list keeps filling
    // while set-up answers are dropped.
    if (!m_recvUDPData && cmd != kLanAnnouncement) {
        return;
    }
    // This computer's own datagrams can come back to it and must not be listed as a device.
    if (address == netlink::session().hostIP() || payload.empty()) {
        return;
    }
    const MYJson::Value root = QelUtils::getJsonFromWire(payload);
    if (!root.isObject()) {
        return;
    }
    const bool accepted = json::integer(root, "status") == 1;
    if (cmd == kLanHandOverAnswer && type == kLanTypeAnswer) {
        // Once a camera address is known, only that address can complete the hand-over; while it
        // is empty, any sender can.
        if (accepted && getAddCameraStatus() == 1 && (getCameraIP().empty() || address == getCameraIP())) {
            sendLanAnswer(kLanHandOverAnswer, address, kLanRepeatedAnswers);
            setAddCameraStatus(2);
        }
    } else if (cmd == kLanWifiAnswer && type == kLanTypeAnswer) {
        const uint8_t step = getSettingWifiStatus();
        // Steps 1 and 4 are the ones that accept this answer. In step 2 or 3 it is ignored,
        // without a reply.
        if (!accepted || (step != 1 && step != 4)) {
            return;
        }
        NorvaleHubData device = deviceFrom(root, address);
        if (!keyParsesOrIsAbsent(device.publicKey)) {
            tess::log("AccountData: a Wi-Fi set-up answer with an unreadable key is ignored");
            return;
        }
        // The kind is fixed here because this branch reads no name from the answer.
        device.deviceKind = NorvaleHubData::KIND_CAMERA;
        updateNorvaleData(device);
        setSettingWifiStatus(2);
        size_t count = 0;
        {
            // The lock covers just the size read and is released before logging and sending.
            // updateNorvaleData takes the same lock itself, so it has to be called outside this
            // block.
            AutoLinuxLock lock(&m_norvaleLock);
            count = m_listNorvaleData.size();
        }
        tess::log("setSettingWifiStatus(2);m_listNorvaleData.size %lu", static_cast<unsigned long>(count));
        sendLanAnswer(kLanWifiAnswer, address, kLanRepeatedAnswers);
        // Remembers who answered; the hand-over branch above compares later senders with this
        // address.
        setCameraIP(address);
    } else if (cmd == kLanAnnouncement && type == kLanTypeAnnouncement) {
        // Announcements from the address held in m_lanSetupAddress are left out of the list.
        if (address == m_lanSetupAddress) {
            return;
        }
        NorvaleHubData device = deviceFrom(root, address);
        const std::string name = json::text(root, "name");
        // A name outside the table ends the loop without a match and the announcement is dropped.
        // The key is parsed only after a name matches.
        for (const KindTag& tag : kKindTags) {
            if (name == tag.tag) {
                if (!keyParsesOrIsAbsent(device.publicKey)) {
                    return; // an announcement whose key cannot be read is not trusted at all
                }
                device.deviceKind = tag.kind;
                updateNorvaleData(device);
                return;
            }
        }
    } else if (cmd == kLanWifiDone && type == kLanTypeAnswer) {
        // An accepted answer is acknowledged once whatever the current step, but the step moves
        // only from 1 to 3, so a late one cannot overwrite step 2.
        if (accepted) {
            sendLanAnswer(kLanWifiDone, address, 1);
            if (getSettingWifiStatus() == 1) {
                setSettingWifiStatus(3);
            }
        }
    }
}

// Refreshes the matching entry or appends a new one, and stamps the caller's record as seen now.
// The two flags are raised for a new device or one that has lost its association; a plain refresh
// leaves them alone, so regular announcements don't signal a change each time.
void AccountData::updateNorvaleData(NorvaleHubData& device) {
    device.lastSeenMs = static_cast<uint64_t>(QelUtils::getMillTimestmap());
    device.seen = true;
    AutoLinuxLock lock(&m_norvaleLock);
    for (NorvaleHubData& entry : m_listNorvaleData) {
        // A serial number decides alone when the device sends one; the address is compared only
        // when it is empty.
        const bool match = device.serialNumber.empty() ? entry.address == device.address
                                                       : entry.serialNumber == device.serialNumber;
        if (!match) {
            continue;
        }
        // Has to run before the copy below overwrites the old association.
        if (entry.association && !device.association) {
            setCheckNewDevice(true);
            setUpdateDevice(true);
        }
        entry.association = device.association;
        entry.deviceKind = device.deviceKind;
        entry.publicKey = device.publicKey;
        entry.serialNumber = device.serialNumber;
        entry.lastSeenMs = device.lastSeenMs;
        entry.seen = device.seen;
        return;
    }
    m_listNorvaleData.push_back(device);
    setCheckNewDevice(true);
    setUpdateDevice(true);
}

void AccountData::pushNorvaleData(NorvaleHubData& device) {
    AutoLinuxLock lock(&m_norvaleLock);
    m_listNorvaleData.push_back(device);
}

// Ages entries in two stages: a silent device is first marked unseen, then removed. One call does
// at most one stage per entry, so even a very old entry that is still marked seen survives until
// the next call.
void AccountData::ageNorvaleData() {
    const uint64_t now = static_cast<uint64_t>(QelUtils::getMillTimestmap());
    AutoLinuxLock lock(&m_norvaleLock);
    for (auto it = m_listNorvaleData.begin(); it != m_listNorvaleData.end();) {
        // The subtraction is unsigned: with now at 1000 and a stamp of 1005 it wraps to 2^64 - 5,
        // which exceeds both limits.
        const uint64_t age = now - it->lastSeenMs; // a stamp ahead of the clock counts as very old
        if (it->seen && age > kLanUnseenAfterMs) {
            it->seen = false;
            ++it;
        } else if (!it->seen && age > kLanDropAfterMs) {
            setUpdateDevice(true);
            // erase returns the entry after the removed one, so this branch must not advance the
            // iterator again.
            it = m_listNorvaleData.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns a copy made under the lock, so callers can walk it while the receive thread changes the
// list.
std::vector<NorvaleHubData> AccountData::getNorvaleData() {
    AutoLinuxLock lock(&m_norvaleLock);
    return m_listNorvaleData;
}

// Without a match the result is a default-made record, not an error; checkNorvaleHub tells whether
// the address is listed.
NorvaleHubData AccountData::getNorvaleHubData(const std::string& address) {
    AutoLinuxLock lock(&m_norvaleLock);
    return lists::copyOfFirst(m_listNorvaleData, atAddress(address));
}

NorvaleHubData AccountData::getNorvaleHubDataBySerialNumber(const std::string& serialNumber) {
    AutoLinuxLock lock(&m_norvaleLock);
    return lists::copyOfFirst(m_listNorvaleData,
                              [&serialNumber](const NorvaleHubData& entry) { return entry.serialNumber == serialNumber; });
}

bool AccountData::checkNorvaleHub(const std::string& address) {
    AutoLinuxLock lock(&m_norvaleLock);
    return lists::any(m_listNorvaleData, atAddress(address));
}

bool AccountData::checkNorvaleRing(const std::string& address) {
    AutoLinuxLock lock(&m_norvaleLock);
    return lists::any(m_listNorvaleData, [&address](const NorvaleHubData& entry) {
        return entry.address == address && entry.deviceKind == NorvaleHubData::KIND_RING;
    });
}

bool AccountData::checkNorvaleTV() {
    AutoLinuxLock lock(&m_norvaleLock);
    return lists::any(m_listNorvaleData, [](const NorvaleHubData& entry) {
        return entry.deviceKind == NorvaleHubData::KIND_APPLE_TV || entry.deviceKind == NorvaleHubData::KIND_GOOGLE_TV;
    });
}

// True when a camera or ring is waiting to be added: still seen and not associated.
// KIND_CAMERA_MODE entries don't count.
bool AccountData::checkNorvaleCamera() {
    AutoLinuxLock lock(&m_norvaleLock);
    return lists::any(m_listNorvaleData, [](const NorvaleHubData& entry) {
        const bool camera = entry.deviceKind == NorvaleHubData::KIND_CAMERA || entry.deviceKind == NorvaleHubData::KIND_RING;
        return camera && entry.seen && !entry.association;
    });
}

void AccountData::setRecvUDPData(bool on) {
    // exchange returns the previous value, so the list is emptied only on the change from on to
    // off; switching off twice cleans once.
    if (m_recvUDPData.exchange(on) != on && !on) {
        cleanNorvaleHubList();
    }
}

void AccountData::setAddCameraStatus(int step) {
    AutoLinuxLock lock(&m_lanStatusLock);
    m_addCameraStatus = step;
}

int AccountData::getAddCameraStatus() {
    AutoLinuxLock lock(&m_lanStatusLock);
    return m_addCameraStatus;
}

void AccountData::setSettingWifiStatus(int step) {
    AutoLinuxLock lock(&m_lanStatusLock);
    // Keeps the low eight bits: 258 would be stored as 2.
    m_settingWifiStatus = static_cast<uint8_t>(step & 0xFF);
}

uint8_t AccountData::getSettingWifiStatus() {
    AutoLinuxLock lock(&m_lanStatusLock);
    return m_settingWifiStatus;
}
