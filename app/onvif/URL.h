// One address text (a stream or snapshot address a camera reports) split
// into protocol, host, port, path and query. Never refuses a text: every
// input yields five parts, however malformed, and nothing is logged.
//
// Only "https://", "http://" and "rtsp://" are recognised, by a
// case-sensitive prefix; user information, IPv6 brackets and
// percent-encoding are not. The host is lower-cased; a port written in the
// text is kept modulo 65536, else the scheme's default (443, 554, or 80).
// Immutable once built: any number of threads may read it.
#pragma once

#include <cstdint>
#include <string>

class URL {
    std::string _protocol;
    std::string _host;
    uint16_t _port = 0;
    std::string _path;
    std::string _query;

public:
    // Read-only views of the parts, bound to this object's own values.
    const std::string& protocol;
    const std::string& host;
    const uint16_t& port;
    const std::string& path;  // "/" when the text has no path part
    const std::string& query; // without its "?"

    explicit URL(const std::string& text);
    // A copy binds its views to its own parts, never to the original's.
    URL(const URL& other);
    URL& operator=(const URL&) = delete;
    ~URL();

    // The text without leading and trailing blanks, tabs, line feeds and
    // carriage returns; a text made only of those is returned unchanged.
    static std::string _trim(const std::string& text);
    // Every byte through the C library's tolower.
    static std::string st_tolower(const std::string& text);
};
