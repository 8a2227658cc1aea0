#include "app/onvif/URL.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr const char* kTrimmed = " \t\n\r";
constexpr uint16_t kHttpPort = 80;
constexpr uint16_t kHttpsPort = 443;
constexpr uint16_t kRtspPort = 554;

// What atoi reads from the text (white space, a sign, digits), as glibc
// reads it (through strtol, clamped, then cut to int), kept to 16 bits.
uint16_t portFromText(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<uint16_t>(static_cast<unsigned long>(value));
}

} // namespace

URL::URL(const std::string& text)
    : protocol(_protocol), host(_host), port(_port), path(_path), query(_query) {
    // "https://" is tried before "http://"; null ends the table.
    static const char* const allowed[] = {"https://", "http://", "rtsp://", nullptr};
    const std::string trimmed = _trim(text);
    size_t offset = 0;
    for (size_t i = 0; allowed[i] != nullptr && _protocol.empty(); ++i) {
        const std::string prefix = allowed[i];
        if (trimmed.compare(0, prefix.size(), prefix) == 0) {
            offset = prefix.size();
            _protocol = prefix.substr(0, prefix.size() - 3);
        }
    }
    uint16_t defaultPort = kHttpPort;
    if (_protocol == "https") {
        defaultPort = kHttpsPort;
    } else if (_protocol == "rtsp") {
        defaultPort = kRtspPort;
    }
    // A "/" right after the prefix belongs to the host.
    const size_t slash = trimmed.find('/', offset + 1);
    std::string pathPart = slash == std::string::npos ? "/" : trimmed.substr(slash);
    std::string authority =
        slash == std::string::npos ? trimmed.substr(offset) : trimmed.substr(offset, slash - offset);
    const size_t hash = pathPart.find('#');
    if (hash != std::string::npos) {
        pathPart.erase(hash);
    }
    std::string portText;
    const size_t colon = authority.find(':');
    if (colon != std::string::npos) {
        portText = authority.substr(colon + 1);
        authority.erase(colon);
    }
    _host = st_tolower(authority);
    const size_t question = pathPart.find('?');
    if (question != std::string::npos) {
        _query = pathPart.substr(question + 1);
        _path = pathPart.substr(0, question);
    } else {
        _path = pathPart;
    }
    _port = portText.empty() ? defaultPort : portFromText(portText);
}

URL::URL(const URL& other)
    : _protocol(other._protocol), _host(other._host), _port(other._port), _path(other._path),
      _query(other._query), protocol(_protocol), host(_host), port(_port), path(_path), query(_query) {}

URL::~URL() = default;

std::string URL::_trim(const std::string& text) {
    std::string copy = text;
    const size_t last = copy.find_last_not_of(kTrimmed);
    if (last != std::string::npos) {
        copy.erase(last + 1);
    }
    const size_t first = copy.find_first_not_of(kTrimmed);
    if (first != std::string::npos) {
        copy.erase(0, first);
    }
    return copy;
}

std::string URL::st_tolower(const std::string& text) {
    std::string copy = text;
    for (char& c : copy) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return copy;
}
