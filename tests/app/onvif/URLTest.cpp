// The address splitter, row by row from its table of cases.
#include "app/onvif/URL.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* text;
    const char* protocol;
    const char* host;
    uint16_t port;
    const char* path;
    const char* query;
};

const Row kRows[] = {
    {"rtsp://10.0.0.5/live/ch0?subtype=1&x=2", "rtsp", "10.0.0.5", 554, "/live/ch0", "subtype=1&x=2"},
    {"http://CAM1:8080", "http", "cam1", 8080, "/", ""},
    {"https://cam1/a/b", "https", "cam1", 443, "/a/b", ""},
    {"rtsp://cam1:/x", "rtsp", "cam1", 554, "/x", ""},
    {"http://cam1/a?x=1#top", "http", "cam1", 80, "/a", "x=1"},
    {"http://cam1/a#top?x=1", "http", "cam1", 80, "/a", ""},
    {"rtsp://cam1:99999/x", "rtsp", "cam1", 34463, "/x", ""},
    {"rtsp://cam1:-1/x", "rtsp", "cam1", 65535, "/x", ""},
    {"rtsp://cam1:80abc/x", "rtsp", "cam1", 80, "/x", ""},
    {"rtsp://cam1:abc/x", "rtsp", "cam1", 0, "/x", ""},
    {"HTTP://Cam1/x", "", "http", 80, "//Cam1/x", ""},
    {"ftp://cam1:21/a", "", "ftp", 80, "//cam1:21/a", ""},
    {"cam1:8000/onvif", "", "cam1", 8000, "/onvif", ""},
    {"http:///x", "http", "/x", 80, "/", ""},
    {"http://", "http", "", 80, "/", ""},
    {"", "", "", 80, "/", ""},
    // Blanks around an address change none of its parts.
    {" \t\r\nrtsp://10.0.0.5/live/ch0?subtype=1&x=2\n\r\t ", "rtsp", "10.0.0.5", 554, "/live/ch0", "subtype=1&x=2"},
    // A text of blanks only stays as it is and becomes the host.
    {"   ", "", "   ", 80, "/", ""},
    // User information is not recognised: the user name becomes the host,
    // the port is what the password begins with.
    {"rtsp://admin:secret@10.0.0.5/ch1", "rtsp", "admin", 0, "/ch1", ""},
    {"rtsp://admin:12ab@10.0.0.5/ch1", "rtsp", "admin", 12, "/ch1", ""},
    // A port far beyond the C library's long range is clamped like atoi.
    {"rtsp://cam1:99999999999999999999999/x", "rtsp", "cam1", 65535, "/x", ""},
};

TEST(URL, SplitsEveryRowOfTheTable) {
    for (const Row& row : kRows) {
        const URL url(row.text);
        SCOPED_TRACE(row.text);
        EXPECT_EQ(url.protocol, row.protocol);
        EXPECT_EQ(url.host, row.host);
        EXPECT_EQ(url.port, row.port);
        EXPECT_EQ(url.path, row.path);
        EXPECT_EQ(url.query, row.query);
    }
}

TEST(URL, ACopyReadsItsOwnParts) {
    const URL* original = new URL("rtsp://cam1:8554/a?b=c");
    const URL copy(*original);
    delete original;
    EXPECT_EQ(copy.protocol, "rtsp");
    EXPECT_EQ(copy.host, "cam1");
    EXPECT_EQ(copy.port, 8554);
    EXPECT_EQ(copy.path, "/a");
    EXPECT_EQ(copy.query, "b=c");
}

TEST(URL, TrimAndLowerCaseHelpers) {
    EXPECT_EQ(URL::_trim("\t a b \r\n"), "a b");
    EXPECT_EQ(URL::_trim(" \t\r\n"), " \t\r\n");
    EXPECT_EQ(URL::_trim(""), "");
    EXPECT_EQ(URL::st_tolower("AbC-\xC3\x89"), "abc-\xC3\x89");
}

} // namespace
