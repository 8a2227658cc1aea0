/*
 * Gives a damaged file a new timestamped name by making a hard link and then removing the old
 * name, so its bytes have a name at every step. Only a name already taken leads to another try;
 * any other error is logged and ends the move.
 */
#include "engine/platform/linux/DamagedFile.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tess {

namespace {
constexpr mode_t kOwnerOnly = 0600;
// Names tried after the plain one when several damaged files are kept
// within one second.
constexpr int kMaxNameAttempts = 100;

std::string timeStamp() {
    const std::time_t seconds = static_cast<std::time_t>(Clock::wallNow().seconds);
    std::tm parts{};
    ::localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}
} // namespace

bool moveDamagedFileAside(const std::string& path, const char* owner, std::string* movedTo) {
    const std::string base = path + ".damaged-" + timeStamp();
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        // The first try uses the bare stamp, the later ones add "-1" to "-99".
        const std::string target = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        // A hard link never replaces an existing file, so no earlier copy is lost.
        if (::link(path.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            tess::log("%s: %s is damaged and could not be kept aside (%s)", owner, path.c_str(),
                      std::strerror(errno));
            return false;
        }
        ::chmod(target.c_str(), kOwnerOnly);
        if (::unlink(path.c_str()) != 0) {
            // Kept for the log, since the unlink that follows may change errno. That unlink takes
            // the new name away again, leaving the file under its old path.
            const int error = errno;
            ::unlink(target.c_str());
            tess::log("%s: %s is damaged and could not be kept aside (%s)", owner, path.c_str(),
                      std::strerror(error));
            return false;
        }
        *movedTo = target;
        return true;
    }
    tess::log("%s: %s is damaged and could not be kept aside (no free name)", owner, path.c_str());
    return false;
}

} // namespace tess
