#include "app/common/Utils.h"

#include "engine/platform/linux/UserDirectories.h"
#include "app/common/HexDigit.h"

#include "engine/base/JoiningThread.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/Application.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <netdb.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <list>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>

namespace {

const char kMachineIdPath[] = "/etc/machine-id";
// Keys the hash, so the identifier means nothing outside this program and
// the machine's own id cannot be read back from it.
const char kMachineIdHashKey[] = "Tessaview machine identifier 1";
constexpr size_t kIdentifierDigits = 32;
constexpr size_t kRandomIdentifierBytes = 16;
const char kRandomIdentifierKey[] = "MachineUUID";

const char kSupportUrlKey[] = "SupportURL";
const char kSupportUrlDefault[] = "https://www.tessaview.com/support";
const char kProbeHostKey[] = "ProbeHost";
const char kProbeHostDefault[] = "example.com";

const char kZoneInfoMarker[] = "zoneinfo/";
const char kZoneDatabase[] = "/usr/share/zoneinfo/tzdata.zi";
const char kZoneTable[] = "/usr/share/zoneinfo/zone1970.tab";
const char kLocalTimeLink[] = "/etc/localtime";
const char kTimeZoneFile[] = "/etc/timezone";
const char kDefaultZone[] = "UTC";

const char kVideosKey[] = "XDG_VIDEOS_DIR";
const char kDefaultVideosFolder[] = "Videos";
constexpr int kMaxAlbumNameTries = 1000;
constexpr size_t kCopyChunkBytes = 64 * 1024;

const char kEmptyText[] = "";

std::string upperHex(const unsigned char* bytes, size_t count) {
    std::string text;
    appendHex(text, bytes, count, true);
    return text;
}

std::string trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) {
        ++first;
    }
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) {
        --last;
    }
    return text.substr(first, last - first);
}

std::string firstLineOf(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return trimmed(line);
}

bool isMachineId(const std::string& id) {
    if (id.size() != kIdentifierDigits) {
        return false;
    }
    for (char c : id) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::string hashedMachineId(const std::string& machineId) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!HMAC(EVP_sha256(), kMachineIdHashKey, static_cast<int>(sizeof kMachineIdHashKey - 1),
              reinterpret_cast<const unsigned char*>(machineId.data()), machineId.size(), digest,
              &digestLength) ||
        digestLength * 2 < kIdentifierDigits) {
        return std::string();
    }
    return upperHex(digest, kIdentifierDigits / 2);
}

// The identifier of a computer without a machine id: drawn once, then kept.
std::string keptRandomIdentifier() {
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    std::string kept = settings->getStringForKey(kRandomIdentifierKey, "");
    if (isMachineId(kept)) {
        return kept;
    }
    unsigned char bytes[kRandomIdentifierBytes];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        tess::log("No random source for the machine identifier");
        return std::string();
    }
    std::string made = upperHex(bytes, sizeof bytes);
    settings->setStringForKey(kRandomIdentifierKey, made);
    settings->flush();
    return made;
}

// The part of a zone file's path after ".../zoneinfo/", or "".
std::string zoneNameFromPath(const std::string& path) {
    std::string::size_type found = path.rfind(kZoneInfoMarker);
    if (found == std::string::npos) {
        return std::string();
    }
    return path.substr(found + sizeof kZoneInfoMarker - 1);
}

// XDG_VIDEOS_DIR from user-dirs.dirs ("$HOME/Videos" or an absolute path).
std::string videosFolder() {
    std::string home = tess::linuxdirs::homeDirectory();
    std::string config = tess::linuxdirs::baseDirectory("XDG_CONFIG_HOME", ".config") + "user-dirs.dirs";
    std::ifstream file(config);
    for (std::string line; std::getline(file, line);) {
        line = trimmed(line);
        if (line.compare(0, sizeof kVideosKey - 1, kVideosKey) != 0) {
            continue;
        }
        std::string::size_type open = line.find('"');
        std::string::size_type close = line.rfind('"');
        if (open == std::string::npos || close <= open) {
            continue;
        }
        std::string value = line.substr(open + 1, close - open - 1);
        if (value.compare(0, 6, "$HOME/") == 0) {
            value = home + value.substr(5);
        }
        if (!value.empty() && value[0] == '/' && value != home && value != home + "/") {
            return value;
        }
    }
    return home + "/" + kDefaultVideosFolder;
}

bool makeFolders(const std::string& path) {
    for (std::string::size_type slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Opens a new file in folder under name, or "stem (n).ext" where taken.
int createUniqueFile(const std::string& folder, const std::string& name, std::string* chosen) {
    std::string::size_type point = name.rfind('.');
    std::string stem = point == std::string::npos || point == 0 ? name : name.substr(0, point);
    std::string extension = stem.size() == name.size() ? "" : name.substr(point);
    for (int attempt = 0; attempt < kMaxAlbumNameTries; ++attempt) {
        std::string candidate = attempt == 0
                                    ? name
                                    : stem + " (" + std::to_string(attempt) + ")" + extension;
        std::string path = folder + "/" + candidate;
        int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            *chosen = path;
            return descriptor;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// Copies the rest of `from` into `to`; false on a failed read or write,
// and when a stop is asked for (the stop flag, if any) before the end.
bool copyAll(int from, int to, const std::atomic<bool>* stop = nullptr) {
    char buffer[kCopyChunkBytes];
    for (;;) {
        if (stop != nullptr && stop->load()) {
            return false;
        }
        ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        for (ssize_t sent = 0; sent < got;) {
            ssize_t wrote = write(to, buffer + sent, static_cast<size_t>(got - sent));
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote <= 0) {
                return false;
            }
            sent += wrote;
        }
    }
}

// A clip on its way into the album: the source open, the album's name
// reserved (an empty file made under it), both closed by the end.
struct AlbumTransfer {
    int from = -1;
    int to = -1;
    std::string folder;
    std::string destination;
    std::string source;
    dev_t sourceDevice = 0;
    ino_t sourceInode = 0;
    bool dropSourceWhenCopied = false; // a whole copy takes the clip away from `source`
};

// The copied clip leaves where it was, unless another file took its path.
void removeCopiedSource(const AlbumTransfer& transfer) {
    struct stat info {};
    if (stat(transfer.source.c_str(), &info) == 0 && info.st_dev == transfer.sourceDevice &&
        info.st_ino == transfer.sourceInode) {
        unlink(transfer.source.c_str());
    }
}

// Ends a copy: closes both files, and on a failure removes what was
// written under the reserved name, so no partial clip stays in the album.
bool endAlbumCopy(AlbumTransfer& transfer, bool copied) {
    if (transfer.to >= 0 && close(transfer.to) != 0) {
        copied = false;
    }
    if (transfer.from >= 0) {
        close(transfer.from);
    }
    transfer.from = -1;
    transfer.to = -1;
    if (!copied) {
        if (!transfer.destination.empty()) {
            unlink(transfer.destination.c_str());
        }
        tess::log("saveToAlbum: the clip could not be copied into %s", transfer.folder.c_str());
        return false;
    }
    if (transfer.dropSourceWhenCopied) {
        removeCopiedSource(transfer);
    }
    tess::log("saveToAlbum: saved as %s", transfer.destination.c_str());
    return true;
}

// Reserves the album's name for the clip at `source` and moves the clip
// onto it where the two share a file system. Saved or Failed when that
// settled it; Copying when the file must be copied (`transfer` then holds
// both open files).
Utils::AlbumSave beginAlbumSave(const char* path, AlbumTransfer& transfer, const std::string& albumName = "") {
    std::string source = path;
    std::string::size_type slash = source.rfind('/');
    std::string name = !albumName.empty() ? albumName : slash == std::string::npos ? source : source.substr(slash + 1);
    std::string::size_type point = name.rfind('.');
    std::string extension = point == std::string::npos ? "" : name.substr(point + 1);
    tess::log("%s", extension.c_str());
    tess::log("%s", extension == "mp4" ? "MP4" : "Other");

    transfer.from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (transfer.from < 0 || fstat(transfer.from, &info) != 0 || !S_ISREG(info.st_mode) || name.empty() ||
        name.find('/') != std::string::npos) {
        if (transfer.from >= 0) {
            close(transfer.from);
        }
        transfer.from = -1;
        tess::log("saveToAlbum: %s is not a readable file", source.c_str());
        return Utils::AlbumSave::Failed;
    }
    transfer.source = source;
    transfer.sourceDevice = info.st_dev;
    transfer.sourceInode = info.st_ino;
    transfer.folder = videosFolder();
    transfer.to = makeFolders(transfer.folder) ? createUniqueFile(transfer.folder, name, &transfer.destination) : -1;
    if (transfer.to < 0) {
        (void)endAlbumCopy(transfer, false);
        return Utils::AlbumSave::Failed;
    }
    // The rename puts the whole clip under the reserved name at once; only
    // between two file systems must its bytes be copied. Either way the
    // album's file has the reserved file's mode (a recording's own file
    // is its owner's alone).
    struct stat reserved {};
    const bool reservedKnown = fstat(transfer.to, &reserved) == 0;
    if (rename(source.c_str(), transfer.destination.c_str()) == 0) {
        if (reservedKnown) {
            (void)chmod(transfer.destination.c_str(), reserved.st_mode & 07777);
        }
        return endAlbumCopy(transfer, true) ? Utils::AlbumSave::Saved : Utils::AlbumSave::Failed;
    }
    if (errno != EXDEV) {
        (void)endAlbumCopy(transfer, false);
        return Utils::AlbumSave::Failed;
    }
    return Utils::AlbumSave::Copying;
}

// One copy's worker; `finished` is set as its last step.
struct AlbumCopy {
    std::atomic<bool> finished{false};
    tess::JoiningThread thread; // last: joined before the flag goes
};

// The album's copies. A finished one is joined when the next starts; the
// rest are asked to stop and joined at exit (a stopped copy leaves no
// partial file, and its source stays where it was).
struct AlbumCopies {
    std::mutex lock;
    std::list<std::unique_ptr<AlbumCopy>> copies; // lock
    ~AlbumCopies() {
        std::lock_guard<std::mutex> hold(lock);
        copies.clear();
    }
};

AlbumCopies& albumCopies() {
    static AlbumCopies copies;
    return copies;
}

} // namespace

// ---------------------------------------------------------------------------
// Machine identifier

std::string Utils::getUUID() {
    return getUUIDFromMachineIdFile(kMachineIdPath);
}

std::string Utils::getUUIDFromMachineIdFile(const std::string& machineIdPath) {
    std::string machineId = firstLineOf(machineIdPath);
    if (isMachineId(machineId)) {
        std::string hashed = hashedMachineId(machineId);
        if (!hashed.empty()) {
            return hashed;
        }
    }
    return keptRandomIdentifier();
}

// ---------------------------------------------------------------------------
// Time zones

std::string Utils::getTimeZone() {
    if (const char* zone = std::getenv("TZ")) {
        std::string name = zone;
        if (!name.empty() && name[0] == ':') {
            name.erase(0, 1);
        }
        if (name.empty()) {
            return kDefaultZone; // an empty TZ is UTC
        }
        if (name[0] == '/') {
            std::string fromPath = zoneNameFromPath(name);
            return fromPath.empty() ? name : fromPath;
        }
        return name;
    }
    char target[PATH_MAX];
    ssize_t length = readlink(kLocalTimeLink, target, sizeof target - 1);
    if (length > 0) {
        target[length] = '\0';
        std::string fromLink = zoneNameFromPath(target);
        if (!fromLink.empty()) {
            return fromLink;
        }
    }
    std::string fromFile = firstLineOf(kTimeZoneFile);
    return fromFile.empty() ? kDefaultZone : fromFile;
}

std::vector<std::string> Utils::getTimeZoneList() {
    std::vector<std::string> names;
    // Zones ("Z name ...") and links ("L target name") of the compact
    // database, in its order.
    std::ifstream database(kZoneDatabase);
    for (std::string line; std::getline(database, line);) {
        std::istringstream fields(line);
        std::string kind;
        std::string first;
        std::string second;
        fields >> kind >> first >> second;
        if (kind == "Z" && !first.empty()) {
            names.push_back(first);
        } else if (kind == "L" && !second.empty()) {
            names.push_back(second);
        }
    }
    if (!names.empty()) {
        return names;
    }
    // Older installations: the zone table (country, coordinates, name).
    std::ifstream table(kZoneTable);
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string codes;
        std::string coordinates;
        std::string name;
        fields >> codes >> coordinates >> name;
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

// ---------------------------------------------------------------------------
// Browser, reachability, torch

void Utils::openURL(const char* url) {
    TESS_CHECK(url, "Utils::openURL needs an address");
    (void)tess::Application::openWebAddress(url);
}

void Utils::showSupport() {
    openURL(tess::UserDefault::getInstance()
                ->getStringForKey(kSupportUrlKey, kSupportUrlDefault)
                .c_str());
}

bool Utils::hasConnection() {
    std::string host =
        tess::UserDefault::getInstance()->getStringForKey(kProbeHostKey, kProbeHostDefault);
    if (host.empty()) {
        return false;
    }
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) {
        return false;
    }
    freeaddrinfo(found);
    return true;
}

bool Utils::checkSupportLight() { return false; }

void Utils::setLightOn(bool) {}

// ---------------------------------------------------------------------------
// Album

bool Utils::saveToAlbum(const char* path) {
    TESS_CHECK(path, "Utils::saveToAlbum needs a path", false);
    AlbumTransfer transfer;
    const AlbumSave begun = beginAlbumSave(path, transfer);
    if (begun != AlbumSave::Copying) {
        return begun == AlbumSave::Saved;
    }
    return endAlbumCopy(transfer, copyAll(transfer.from, transfer.to));
}

Utils::AlbumSave Utils::saveToAlbumInBackground(const char* path, AlbumCopied copied, const std::string& albumName) {
    TESS_CHECK(path, "Utils::saveToAlbumInBackground needs a path", AlbumSave::Failed);
    AlbumTransfer transfer;
    const AlbumSave begun = beginAlbumSave(path, transfer, albumName);
    if (begun != AlbumSave::Copying) {
        return begun;
    }
    transfer.dropSourceWhenCopied = true;
    AlbumCopies& copies = albumCopies();
    std::lock_guard<std::mutex> hold(copies.lock);
    copies.copies.remove_if([](const std::unique_ptr<AlbumCopy>& copy) { return copy->finished.load(); });
    auto copy = std::make_unique<AlbumCopy>();
    AlbumCopy* self = copy.get();
    try {
        self->thread.start([transfer, copied = std::move(copied), self](const std::atomic<bool>& stop) mutable {
            const bool saved = endAlbumCopy(transfer, copyAll(transfer.from, transfer.to, &stop));
            if (!stop.load() && copied) {
                copied(saved);
            }
            self->finished.store(true);
        });
    } catch (const std::system_error& error) {
        tess::log("saveToAlbum: the copy cannot start: %s", error.what());
        (void)endAlbumCopy(transfer, false);
        return AlbumSave::Failed;
    }
    copies.copies.push_back(std::move(copy));
    return AlbumSave::Copying;
}

// ---------------------------------------------------------------------------
// Fixed answers

std::vector<std::string> Utils::getSupportVideoSizes() { return {"144", "240", "360", "480", "720"}; }
std::vector<std::string> Utils::getBackSupportVideoSizes() { return getSupportVideoSizes(); }
std::vector<std::string> Utils::getFrontSupportVideoSizes() { return getSupportVideoSizes(); }

std::string Utils::itoa(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

const char* Utils::getOsVersion() { return kEmptyText; }
const char* Utils::getDiviceName() { return kEmptyText; }
const char* Utils::getSystemName() { return kEmptyText; }
const char* Utils::getRegId() { return kEmptyText; }
const char* Utils::getMessageStr() { return kEmptyText; }
std::string Utils::getDeviceName() { return std::string(); }
std::string Utils::getDeviceModel() { return std::string(); }
std::string Utils::getDeviceSystemName() { return std::string(); }
std::string Utils::getDeviceSystemVersion() { return std::string(); }
std::string Utils::getWifiName() { return std::string(); }
int Utils::getMessageCount(bool) { return 0; }
float Utils::getSystemStatusBarHeigth() { return 0.0f; }
double Utils::getScreenLight() { return 0.0; }
float Utils::getVersionIOS() { return 0.0f; }
bool Utils::IsIphoneX() { return false; }
bool Utils::checkAlbumPermission() { return true; }
bool Utils::checkCameraPermission() { return true; }
bool Utils::checkMicrophonePermission() { return true; }
void Utils::alert(const char*) {}
void Utils::confirm(const char*) {}
void Utils::serverRegister(const char*) {}
void Utils::setCrittercismUsername(const char*) {}
void Utils::callTheNumber(const char*) {}
void Utils::oauthLogin(const char*) {}
void Utils::hideSystemStatusBar(bool) {}
void Utils::setScreenLight(double) {}
void Utils::lpBeginChat() {}
void Utils::PerformEndCallAction() {}
void Utils::initSupport(std::string) {}
void Utils::tappedToShowDropIn(std::string) {}
void Utils::buyProductIOS(std::string) {}
void Utils::RestorePurchase() {}
void Utils::startCrashService() {}
void Utils::stopCrashService() {}
