#include "app/video/FfmpegLog.h"

#include "app/net/LogMask.h"
#include "engine/base/Log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cctype>
#include <mutex>
#include <vector>

namespace {

// Longest fragment formatted at once; FFmpeg's own printer uses 1 KB lines.
constexpr int kMaxFragmentBytes = 4096;
// A line that grows past this without ending is logged as it stands.
constexpr size_t kMaxPendingBytes = 16 * 1024;

struct PendingLine {
    std::string text;
    int printPrefix = 1;
};

thread_local PendingLine pendingLine;

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

bool isValueEnd(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '&' || c == ';' || c == ',' ||
           c == '"' || c == '\'';
}

bool isSecretName(std::string name) {
    static const char* const secretWords[] = {"password", "pin", "key", "token", "secret", "auth"};
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* word : secretWords) {
        if (name.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void logLine(const std::string& line) {
    tess::log("%s", maskFfmpegLogLine(line).c_str());
}

} // namespace

std::string maskFfmpegLogLine(const std::string& line) {
    const std::string masked = maskSecretsForLog(line);
    std::string out;
    out.reserve(masked.size());
    size_t i = 0;
    while (i < masked.size()) {
        if (!isNameChar(masked[i]) || (i > 0 && isNameChar(masked[i - 1]))) {
            out += masked[i++];
            continue;
        }
        size_t nameEnd = i;
        while (nameEnd < masked.size() && isNameChar(masked[nameEnd])) {
            nameEnd++;
        }
        out.append(masked, i, nameEnd - i);
        if (nameEnd < masked.size() && masked[nameEnd] == '=' &&
            isSecretName(masked.substr(i, nameEnd - i))) {
            size_t valueEnd = nameEnd + 1;
            while (valueEnd < masked.size() && !isValueEnd(masked[valueEnd])) {
                valueEnd++;
            }
            out += valueEnd > nameEnd + 1 ? "=***" : "=";
            i = valueEnd;
        } else {
            i = nameEnd;
        }
    }
    return out;
}

std::string formatFfmpegLogFragment(void* avcl, int level, const char* fmt, va_list vl,
                                 int* printPrefix) {
    std::vector<char> buffer(kMaxFragmentBytes);
    va_list copy;
    va_copy(copy, vl);
    int written =
        av_log_format_line2(avcl, level, fmt, copy, buffer.data(), kMaxFragmentBytes, printPrefix);
    va_end(copy);
    if (written < 0) {
        return {};
    }
    return buffer.data();
}

int ffmpegLogLevelOf(int level) {
    return level >= 0 ? (level & 0xff) : level;
}

extern "C" void ffmpeg_log_callback(void* avcl, int level, const char* fmt, va_list vl) {
    if (ffmpegLogLevelOf(level) > av_log_get_level() || fmt == nullptr) {
        return;
    }
    PendingLine& pending = pendingLine;
    pending.text += formatFfmpegLogFragment(avcl, level, fmt, vl, &pending.printPrefix);
    // Masking works on whole lines, so a URL or member split over fragments is
    // seen entire before it is logged.
    size_t start = 0;
    for (size_t end; (end = pending.text.find('\n', start)) != std::string::npos; start = end + 1) {
        logLine(pending.text.substr(start, end - start));
    }
    pending.text.erase(0, start);
    if (pending.text.size() > kMaxPendingBytes) {
        logLine(pending.text);
        pending.text.clear();
    }
}

void installFfmpegLogCallback() {
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(ffmpeg_log_callback); });
}
