// The fake back end's cloud recordings: a stored clip made from a live clip
// and read back by tests/support/clips/clip_reader.py (the file format read
// apart from both the back end and the program, ciphers by openssl's
// command line); the clip store's ranged answers and kept connections as
// curl sees them; and the default account's recent history about any hour.
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakeserver/FakeClipStore.h"
#include "tests/support/fakeserver/FakeRecentHistory.h"
#include "tests/support/fakeserver/FakeWire.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// A namespace of its own: the file is compiled in a batch with others.
namespace clipstoretest {

using fakeserver::ClipStore;
using fakeserver::LiveClip;

constexpr const char* kServerKey = "clip-server-key!"; // 16 bytes
constexpr const char* kCameraKey = "clip-camera-key!"; // 16 bytes, as the account's keys are
constexpr int kFps = 15;

// An Annex B access unit: the delimiter, then the units given.
std::string accessUnit(const std::vector<std::string>& units) {
    const std::string start("\0\0\0\1", 4);
    std::string out = start + std::string("\x09\xF0", 2);
    for (const std::string& unit : units) {
        out += start + unit;
    }
    return out;
}

// One ADTS frame of 16 kHz mono AAC around the payload.
std::string adtsFrame(const std::string& payload) {
    const size_t length = 7 + payload.size();
    std::string frame = {'\xFF', '\xF1', static_cast<char>((1 << 6) | (8 << 2)),
                         static_cast<char>((1 << 6) | ((length >> 11) & 3)), static_cast<char>((length >> 3) & 0xFF),
                         static_cast<char>(((length & 7) << 5) | 0x1F), '\xFC'};
    return frame + payload;
}

// A two-second clip of 15 pictures a second: key frames at pictures 0 and
// 15 (the seconds' starts) and 22 (inside the second second), and a second
// of sound, every payload its own.
std::shared_ptr<const LiveClip> twoSecondClip() {
    std::string video;
    for (int picture = 0; picture < 2 * kFps; ++picture) {
        const bool key = picture == 0 || picture == 15 || picture == 22;
        std::vector<std::string> units;
        if (picture == 0) {
            units = {std::string("\x67\x42\xC0\x1E", 4), std::string("\x68\xCE\x3C\x80", 4)};
        }
        units.push_back((key ? std::string("\x65") : std::string("\x41")) + "picture-" + std::to_string(picture));
        video += accessUnit(units);
    }
    std::string sound;
    for (int frame = 0; frame < 40; ++frame) {
        sound += adtsFrame("sound-" + std::to_string(frame));
    }
    return LiveClip::fromStreams(video, sound, kFps, 320, 240);
}

TEST(StoredClip, ReadsBackAsTheHubStoreLaysOutAFinishedClip) {
    tess::test::TempHome home;
    const auto clip = twoSecondClip();
    ASSERT_NE(clip, nullptr);
    std::string error;
    const std::string sealed = fakeserver::sealStoredClip(*clip, 5, kServerKey, kCameraKey, &error);
    ASSERT_FALSE(sealed.empty()) << error;
    const std::string path = home.file("clip.fm");
    ASSERT_TRUE(tess::test::writeFile(path, sealed));
    const tess::test::RunResult read = tess::test::runProgram(
        {"/usr/bin/python3", tess::test::sourceRoot() + "/tests/support/clips/clip_reader.py", path,
         fakeserver::toHex(kServerKey), fakeserver::toHex(kCameraKey)});
    ASSERT_EQ(read.exitCode, 0);
    const Json::Value out = fakeserver::parseJson(read.output);

    // A finished clip's lead; the header's fields and set-up data.
    EXPECT_EQ(out["lead"], fakeserver::parseJson("[242,0,2,0]"));
    EXPECT_EQ(out["header"]["width"].asInt(), 320);
    EXPECT_EQ(out["header"]["height"].asInt(), 240);
    EXPECT_EQ(out["header"]["timeScale"].asInt(), 1000);
    EXPECT_EQ(out["header"]["audioSampleRate"].asInt(), 16000);
    EXPECT_EQ(out["header"]["length"].asInt(), 4) << "the last second indexed";
    EXPECT_EQ(out["videoExtradata"].asString(), fakeserver::toHex(clip->videoSetup()));
    EXPECT_EQ(out["audioExtradata"].asString(), fakeserver::toHex(clip->audioSetup()));

    // Seconds 0 to 4 indexed, in file order, nothing after; every piece on
    // a block boundary.
    for (int s = 0; s < 70; ++s) {
        const uint32_t offset = out["offsets"][s].asUInt();
        const uint32_t size = out["keys"][s].asUInt();
        if (s <= 4) {
            EXPECT_GT(size, 0u) << s;
            EXPECT_EQ(size % 16, 0u) << s;
            EXPECT_EQ(offset % 16, 0u) << s;
            if (s > 0) {
                EXPECT_GT(offset, out["offsets"][s - 1].asUInt()) << s;
            }
        } else {
            EXPECT_EQ(offset, 0u) << s;
            EXPECT_EQ(size, 0u) << s;
        }
    }

    // Every record of the clip played on for five seconds, in order; a
    // second's first key frame alone in its key piece, the key frame inside
    // the second second (1466 ms, and 3466 in the loop after) in the chain.
    std::vector<std::string> expected;
    for (uint32_t loop = 0; loop < 3; ++loop) {
        for (const fakeserver::ClipRecord& record : clip->records()) {
            const uint32_t time = record.time + loop * clip->length();
            if (time < 5000) {
                expected.push_back(std::to_string(record.flags) + "@" + std::to_string(time) + ":" +
                                   fakeserver::toHex(record.payload));
            }
        }
    }
    std::vector<std::string> found;
    std::set<uint32_t> keyTimes;
    std::set<uint32_t> chainedKeyTimes;
    for (const Json::Value& record : out["records"]) {
        found.push_back(std::to_string(record["flags"].asUInt()) + "@" + std::to_string(record["time"].asUInt()) +
                        ":" + record["payload"].asString());
        if (record["key"].asBool()) {
            keyTimes.insert(record["time"].asUInt());
        } else if (record["flags"].asUInt() == LiveClip::kVideoKey) {
            chainedKeyTimes.insert(record["time"].asUInt());
        }
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(keyTimes, (std::set<uint32_t>{0, 1000, 2000, 3000, 4000}));
    EXPECT_EQ(chainedKeyTimes, (std::set<uint32_t>{1466, 3466}));
}

TEST(StoredClip, IsRefusedForKeysLengthsAndClipsItCannotSeal) {
    const auto clip = twoSecondClip();
    ASSERT_NE(clip, nullptr);
    struct Case {
        const char* what;
        const LiveClip* clip;
        int seconds;
        std::string serverKey;
        std::string cameraKey;
    };
    const Case cases[] = {
        {"a 15-byte server key", clip.get(), 5, "fifteen-bytes!!", kCameraKey},
        {"a 17-byte camera key", clip.get(), 5, kServerKey, "seventeen-bytes!!"},
        {"no second", clip.get(), 0, kServerKey, kCameraKey},
        {"61 seconds", clip.get(), 61, kServerKey, kCameraKey},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(fakeserver::sealStoredClip(*c.clip, c.seconds, c.serverKey, c.cameraKey, &error), "") << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_FALSE(fakeserver::sealStoredClip(*clip, 60, kServerKey, std::string(32, 'k'), &error).empty()) << error;
}

class ClipStoreE2E : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < 5000; ++i) {
            file.push_back(static_cast<char>((i * 7 + i / 251) & 0xFF));
        }
        store.setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log += line + "\n";
        });
        store.put("501_100.fm", std::make_shared<const std::string>(file));
        ASSERT_TRUE(store.start());
    }
    std::string url(const std::string& name) const { return "http://" + store.host() + "/" + name; }

    struct Answer {
        int code = 0;
        std::string headers;
        std::string body;
        std::vector<std::string> connects; // curl's new connections per transfer
    };
    // curl fetches the URLs in one run, with the extra arguments.
    Answer fetch(const std::vector<std::string>& urls, const std::vector<std::string>& extra) {
        Answer answer;
        std::vector<std::string> argv = {"curl", "-s", "-D", home.file("headers"), "-w",
                                         "%{http_code} %{num_connects}\\n"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        for (size_t i = 0; i < urls.size(); ++i) { // the first body is kept
            argv.insert(argv.end(), {"-o", i == 0 ? home.file("body") : std::string("/dev/null"), urls[i]});
        }
        const tess::test::RunResult run = tess::test::runProgram(argv);
        std::istringstream lines(run.output);
        std::string code;
        std::string connects;
        while (lines >> code >> connects) {
            answer.code = std::atoi(code.c_str());
            answer.connects.push_back(connects);
        }
        answer.headers = tess::test::readFile(home.file("headers"));
        answer.body = tess::test::readFile(home.file("body"));
        return answer;
    }
    std::string logged() {
        std::lock_guard<std::mutex> lock(logMutex);
        return log;
    }

    tess::test::TempHome home;
    std::string file;
    ClipStore store;
    std::mutex logMutex;
    std::string log;
};

TEST_F(ClipStoreE2E, AnswersRangesAsTheRecordingReadersAskThem) {
    const std::string size = std::to_string(file.size());
    struct Case {
        const char* range; // "" for none
        int code;
        const char* contentRange; // "" for none
        size_t first;
        size_t count;
    };
    const Case cases[] = {
        {"bytes=0-707", 206, "bytes 0-707/", 0, 708},       // the head
        {"bytes=808-907", 206, "bytes 808-907/", 808, 100}, // a chunk
        {"bytes=4990-", 206, "bytes 4990-4999/", 4990, 10},
        {"bytes=-16", 206, "bytes 4984-4999/", 4984, 16},
        {"bytes=4000-99999", 206, "bytes 4000-4999/", 4000, 1000}, // cut to the end
        {"bytes=5000-5010", 416, "bytes */", 0, 0},
        {"", 200, "", 0, 5000},
    };
    for (const Case& c : cases) {
        std::vector<std::string> extra;
        if (*c.range != '\0') {
            extra = {"-H", std::string("Range: ") + c.range};
        }
        const Answer answer = fetch({url("501_100.fm")}, extra);
        EXPECT_EQ(answer.code, c.code) << c.range;
        if (*c.contentRange != '\0') {
            EXPECT_NE(answer.headers.find(std::string("Content-Range: ") + c.contentRange + size + "\r\n"),
                      std::string::npos)
                << c.range << "\n" << answer.headers;
        } else {
            EXPECT_EQ(answer.headers.find("Content-Range"), std::string::npos) << answer.headers;
        }
        if (c.code != 416) {
            EXPECT_EQ(answer.body, file.substr(c.first, c.count)) << c.range;
        }
    }
    // The engine's request writes two blanks after the colon.
    const Answer spaced = fetch({url("501_100.fm")}, {"-H", "Range:  bytes=708-723"});
    EXPECT_EQ(spaced.code, 206);
    EXPECT_EQ(spaced.body, file.substr(708, 16));
    // A name the store does not hold, and one that leaves the store.
    EXPECT_EQ(fetch({url("501_999.fm")}, {}).code, 404);
    EXPECT_EQ(fetch({url("../501_100.fm")}, {"--path-as-is"}).code, 404);
    EXPECT_EQ(fetch({url("501_100.fm")}, {"-X", "DELETE"}).code, 405);
    EXPECT_NE(logged().find("clip store GET /501_100.fm bytes=0-707: 206\n"), std::string::npos) << logged();
    EXPECT_GE(store.requestsAnswered(), 11u);
}

TEST_F(ClipStoreE2E, KeepsTheConnectionOpenBetweenRequestsAsAKeptAliveClientAsks) {
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        std::vector<std::string> connects; // for two transfers
    };
    const Case cases[] = {
        {"HTTP/1.1", {"-r", "0-707"}, {"1", "0"}},
        {"HTTP/1.0 with keep-alive", {"--http1.0", "-H", "Connection: keep-alive", "-r", "0-707"}, {"1", "0"}},
        {"HTTP/1.0 alone", {"--http1.0", "-r", "0-707"}, {"1", "1"}},
        {"HTTP/1.1 closing", {"-H", "Connection: close", "-r", "0-707"}, {"1", "1"}},
    };
    for (const Case& c : cases) {
        const Answer answer = fetch({url("501_100.fm"), url("501_100.fm")}, c.extra);
        EXPECT_EQ(answer.code, 206) << c.what;
        EXPECT_EQ(answer.connects, c.connects) << c.what;
    }
}

TEST_F(ClipStoreE2E, ClosesAConnectionWhoseRequestNeverEnds) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(store.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string endless = "GET /501_100.fm HTTP/1.1\r\nX-Long: " + std::string(ClipStore::kMaxRequestBytes, 'a');
    ASSERT_EQ(send(fd, endless.data(), endless.size(), MSG_NOSIGNAL), static_cast<ssize_t>(endless.size()));
    pollfd readable{fd, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 10000), 1);
    char byte = 0;
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0) << "closed without an answer";
    close(fd);
    EXPECT_EQ(store.requestsAnswered(), 0u);
}

// The recent history at hours of a UTC day: at noon, an hour after
// midnight (the oldest of today's events, 66 minutes back, drawn into the
// day), ten minutes and four and a half after it (all of them drawn in
// before the newest, four minutes back), and two minutes after it, before
// the day has room for that (all of them drawn into those two minutes).
TEST(RecentHistory, PutsTodaysEventsBetweenMidnightAndNowAndYesterdaysADayBefore) {
    constexpr int64_t kDay = 86400;
    const int64_t midnight = 1765929600; // a UTC midnight
    for (const int64_t now : {midnight + 12 * 3600, midnight + 3600, midnight + 600, midnight + 270, midnight + 120}) {
        const fakeserver::RecentHistory history = fakeserver::recentHistory(now, "127.0.0.1:9");
        // Once the day has room for it, the newest event lies four minutes
        // back, and every recording has ended by now.
        const bool roomForTheNewest = now - midnight >= 240;
        if (roomForTheNewest) {
            ASSERT_FALSE(history.events.empty());
            EXPECT_EQ(history.events[0]["unixTimeStamp"].asInt64(), now - 240) << now;
            for (const Json::Value& item : history.recordings) {
                EXPECT_LE(item["end_time"].asInt64(), now * 1000) << now << " " << item["filename"].asString();
            }
        }
        std::map<int64_t, int> perDay; // events per day start
        std::map<std::string, int> kinds;
        int64_t previous = now + 1;
        for (const Json::Value& event : history.events) {
            const int64_t time = event["unixTimeStamp"].asInt64();
            EXPECT_LE(time, previous) << now << ": newest first";
            previous = time;
            ++perDay[time - (time % kDay)];
            ++kinds[event["type"].asString()];
            // As the service names them: the camera, then what happened.
            const std::string camera = event["camera_id"].asUInt() == 501 ? "Front door" : "Garage";
            EXPECT_EQ(event["name"].asString(), camera + " " + event["type"].asString());
            const bool recorded = event["type"].asString() == "motion" || event["type"].asString() == "sound";
            EXPECT_EQ(event["extra"].asString().find("\"files\"") != std::string::npos, recorded) << now;
            // A recorded event's two minutes begin ten seconds before it.
            int recordings = 0;
            for (const Json::Value& item : history.recordings) {
                const int64_t start = item["start_time"].asInt64();
                recordings += item["camera_id"] == event["camera_id"] &&
                              (start == (time - 10) * 1000 || start == (time + 50) * 1000);
            }
            EXPECT_EQ(recordings, recorded ? 2 : 0) << now << " " << event["name"].asString();
            EXPECT_LE(time, now) << now;
        }
        EXPECT_EQ(perDay, (std::map<int64_t, int>{{midnight, 7}, {midnight - kDay, 7}})) << now;
        EXPECT_EQ(kinds, (std::map<std::string, int>{
                             {"motion", 6}, {"sound", 4}, {"camera offline", 2}, {"camera online", 2}}));
        // Each camera's recordings are a minute long and do not overlap
        // (but when today's events are drawn into its first minutes); each
        // names a file of its own in the bucket given.
        std::map<uint32_t, std::vector<int64_t>> starts;
        std::set<std::string> files;
        for (const Json::Value& item : history.recordings) {
            EXPECT_EQ(item["end_time"].asInt64() - item["start_time"].asInt64(), 60000);
            EXPECT_EQ(item["bucket"].asString(), "127.0.0.1:9");
            starts[item["camera_id"].asUInt()].push_back(item["start_time"].asInt64());
            files.insert(item["filename"].asString());
        }
        EXPECT_EQ(files.size(), history.recordings.size());
        EXPECT_EQ(std::set<std::string>(history.files.begin(), history.files.end()), files);
        for (auto& [camera, list] : starts) {
            std::sort(list.begin(), list.end());
            for (size_t i = 1; i < list.size() && now - midnight >= 3600; ++i) {
                EXPECT_GE(list[i] - list[i - 1], 60000) << now << " camera " << camera;
            }
        }
        EXPECT_EQ(starts.size(), 2u) << "Front door and Garage";
    }
}

} // namespace clipstoretest
