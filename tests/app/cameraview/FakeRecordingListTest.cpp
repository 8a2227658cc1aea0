// The fake back end's recording list (command 82) answers as the service's
// servers query their table: the camera's items whose start lies in the
// range, in the order asked, at most the limit of them, with the key of the
// last one given when the limit stopped the query.
#include "tests/app/cameraview/ArchiveStore.h"

#include <gtest/gtest.h>

#include <vector>

namespace tess::test {
namespace {

constexpr uint32_t kCamera = 501;
constexpr int64_t kBase = 1'700'000'000'000; // ms

Json::Value request(int64_t start, int64_t end, int limit, bool forward) {
    Json::Value r;
    r["cameraId"] = kCamera;
    r["start"] = static_cast<Json::Int64>(start);
    r["end"] = static_cast<Json::Int64>(end);
    if (limit >= 0) {
        r["Limit"] = limit;
    }
    r["ScanIndexForward"] = forward;
    r["tag"] = "updateRecording";
    return r;
}

std::vector<int64_t> starts(const Json::Value& items) {
    std::vector<int64_t> out;
    for (const Json::Value& item : items) {
        out.push_back(item["start_time"].asInt64());
    }
    return out;
}

TEST(FakeRecordingList, AnswersAsATableQueryWithATimeBoundALimitAndAnOrder) {
    // Ten recordings of the camera a second apart, kept newer half first
    // (the answer is sorted, not the store's order), and one of another
    // camera among them.
    const Json::Value other = evenRecordings(kCamera + 1, kBase + 500, kBase + 600, 1, 900, kBase);
    const Json::Value store = joined(evenRecordings(kCamera, kBase + 5000, kBase + 10000, 5, 900, kBase),
                                     joined(evenRecordings(kCamera, kBase, kBase + 5000, 5, 900, kBase), other));
    struct Case {
        const char* what;
        Json::Value request;
        std::vector<int64_t> starts;
        bool lastKey;
    };
    const Case cases[] = {
        {"all, oldest first", request(kBase, kBase + 9000, 0, true),
         {kBase, kBase + 1000, kBase + 2000, kBase + 3000, kBase + 4000, kBase + 5000, kBase + 6000, kBase + 7000,
          kBase + 8000, kBase + 9000},
         false},
        {"no limit given", request(kBase + 8000, kBase + 9000, -1, true), {kBase + 8000, kBase + 9000}, false},
        {"both bounds included", request(kBase + 2000, kBase + 4000, 10, true),
         {kBase + 2000, kBase + 3000, kBase + 4000}, false},
        {"the limit cuts: the oldest", request(kBase, kBase + 9000, 3, true), {kBase, kBase + 1000, kBase + 2000},
         true},
        {"the limit cuts: the newest", request(kBase, kBase + 9000, 3, false),
         {kBase + 9000, kBase + 8000, kBase + 7000}, true},
        {"a page as long as the limit, nothing after it", request(kBase + 7001, kBase + 9000, 2, true),
         {kBase + 8000, kBase + 9000}, true},
        {"on from after the last item given", request(kBase + 2001, kBase + 9000, 3, true),
         {kBase + 3000, kBase + 4000, kBase + 5000}, true},
        {"nothing in the range", request(kBase + 9001, kBase + 20000, 3, true), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json::Value answer = fakeserver::recordingListAnswer(store, c.request);
        EXPECT_EQ(answer["status"].asInt(), 1);
        for (const char* echoed : {"cameraId", "start", "end", "tag", "ScanIndexForward"}) {
            EXPECT_EQ(answer[echoed], c.request[echoed]) << echoed;
        }
        const Json::Value& data = answer["data"];
        EXPECT_EQ(starts(data["Items"]), c.starts);
        EXPECT_EQ(data["Count"].asUInt(), c.starts.size());
        EXPECT_EQ(data.isMember("LastEvaluatedKey"), c.lastKey);
        if (c.lastKey) {
            EXPECT_EQ(data["LastEvaluatedKey"]["start_time"].asInt64(), c.starts.back());
            EXPECT_EQ(data["LastEvaluatedKey"]["camera_id"].asUInt(), kCamera);
        }
    }
}

} // namespace
} // namespace tess::test
