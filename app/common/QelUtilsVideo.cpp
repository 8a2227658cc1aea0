// Video bit-rate tiers, H.264 start-code rewriting and the stream probe.
#include "app/common/QelUtils.h"

#include "engine/base/Log.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The seven rates (kbit/s) offered from each smallest picture side upward.
constexpr int lowTier[7] = {64, 128, 256, 384, 512, 768, 1024};
constexpr int middleTier[7] = {128, 256, 384, 512, 768, 1024, 1536};
constexpr int highTier[7] = {256, 384, 512, 768, 1024, 1536, 2048};
constexpr int middleTierFrom = 481;
constexpr int highTierFrom = 720;

// As atoi reads it, with values beyond int clamped.
int readNumber(const std::string& text) {
    errno = 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// The tier for a "W:H" text, or null when it has no ":".
const int* tierFor(const std::string& resolution) {
    std::vector<std::string> sides = QelUtils::split(resolution, ":");
    if (sides.size() < 2) {
        return nullptr;
    }
    const int width = readNumber(sides[0]);
    const int height = readNumber(sides[1]);
    const int smaller = height > width ? width : height;
    if (smaller >= highTierFrom) {
        return highTier;
    }
    if (smaller >= middleTierFrom) {
        return middleTier;
    }
    return lowTier;
}

constexpr const char* probeSize = "38000";
constexpr const char* probeTimeoutMicroseconds = "2000000";

// The address without "user:password@", for the log.
std::string withoutCredentials(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t authorityStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    const std::string authority = url.substr(
        authorityStart,
        authorityEnd == std::string::npos ? std::string::npos : authorityEnd - authorityStart);
    const size_t at = authority.rfind('@');
    if (at == std::string::npos) {
        return url;
    }
    return url.substr(0, authorityStart) + authority.substr(at + 1) +
           (authorityEnd == std::string::npos ? "" : url.substr(authorityEnd));
}

} // namespace

std::vector<std::string> QelUtils::getBitRateByResolution(std::string resolution) {
    std::vector<std::string> texts;
    if (const int* tier = tierFor(resolution)) {
        for (int i = 0; i < 7; ++i) {
            texts.push_back(std::to_string(tier[i]) + "k");
        }
    }
    return texts;
}

std::vector<int> QelUtils::getBitRateInt(std::string resolution) {
    std::vector<int> rates;
    if (const int* tier = tierFor(resolution)) {
        rates.assign(tier, tier + 7);
    }
    return rates;
}

std::string QelUtils::replaceH264StartCode(std::string data) {
    const std::string startCode = HexStringtoString("000001");
    size_t at = 0;
    for (;;) {
        const size_t found = data.find(startCode, at);
        if (found == std::string::npos) {
            return data;
        }
        if (found != 0 && data[found - 1] != '\0') {
            data.insert(found, 1, '\0');
            return data;
        }
        at = found + startCode.size();
    }
}

bool QelUtils::checkVideoUrl(std::string url) {
    const std::string shown = withoutCredentials(url);
    avformat_network_init();
    tess::log("check video url %s", shown.c_str());
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) {
        tess::log("checkVideoUrl: Failed to open URL %s,errorNumber:%d", shown.c_str(),
                  AVERROR(ENOMEM));
        return false;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "probesize", probeSize, 0);
    av_dict_set(&options, "timeout", probeTimeoutMicroseconds, 0);
    // On failure the library frees the context and clears the pointer.
    const int result = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    avformat_close_input(&context);
    if (result != 0) {
        tess::log("checkVideoUrl: Failed to open URL %s,errorNumber:%d", shown.c_str(), result);
        return false;
    }
    tess::log("Success to open URL %s,errorNumber:%d", shown.c_str(), 0);
    return true;
}
