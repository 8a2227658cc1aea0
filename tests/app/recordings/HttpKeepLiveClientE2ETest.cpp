// One kept-alive client against a queue of the test's own: an idle worker
// sleeps until the queue says a request waits (or the client stops), and
// looks at the queue once per wake-up, once per answer, never in between:
// between them its thread is found asleep on the wake-up (a futex wait), not
// on a clock. Its one transfer goes to a loopback port nobody listens on.
#include "app/recordings/HttpKeepLiveClient.h"

#include "tests/support/FreePort.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <string>

namespace tess::test {
namespace {

using Request = HttpKeepLiveClient::t_Request;
using Response = HttpKeepLiveClient::t_ResponseData;

// The queue's side, counted: every look at it and every answer filed.
class CountingQueue : public RangedRequestSource {
public:
    struct Seen {
        int looks = 0;
        long worker = 0; // the thread that looked
        std::deque<Request> waiting;
        std::vector<Response> answers;
    };

    Request getRequest() override {
        Request taken;
        seen.change([&](Seen& s) {
            ++s.looks;
            s.worker = syscall(SYS_gettid);
            if (!s.waiting.empty()) {
                taken = s.waiting.front();
                s.waiting.pop_front();
            }
        });
        return taken;
    }
    void responseCallback(Response response) override {
        seen.change([&](Seen& s) { s.answers.push_back(std::move(response)); });
    }
    void add(Request request) {
        seen.change([&](Seen& s) { s.waiting.push_back(std::move(request)); });
    }
    bool waitForLooks(int count) {
        return seen.waitFor([count](const Seen& s) { return s.looks >= count; });
    }
    int looks() const {
        return seen.read([](const Seen& s) { return s.looks; });
    }

    // Whether the worker sleeps in a futex wait (a condition variable's),
    // read from the system call its thread is in.
    bool workerWaitsOnWakeUp() const {
        const long worker = seen.read([](const Seen& s) { return s.worker; });
        const std::string call = readFile("/proc/self/task/" + std::to_string(worker) + "/syscall");
        return !call.empty() && std::strtol(call.c_str(), nullptr, 10) == SYS_futex;
    }

    Awaited<Seen> seen;
};

TEST(HttpKeepLiveClientE2ETest, AnIdleWorkerLooksAtTheQueueOnlyWhenWokenOrAfterAnAnswer) {
    CountingQueue queue;
    HttpKeepLiveClient client("http://127.0.0.1:" + std::to_string(freePort()), queue);
    ASSERT_TRUE(queue.waitForLooks(1)) << "the first look as the worker starts";

    client.requestQueued(); // nothing queued after all: one more look
    ASSERT_TRUE(queue.waitForLooks(2));
    ASSERT_TRUE(waitUntil([&] { return queue.workerWaitsOnWakeUp(); })) << "asleep until told";
    EXPECT_EQ(2, queue.looks());

    Request request;
    request.strPath = "/clip.fm";
    request.requestId = 7;
    request.strTag = "refused";
    request.rangeEnd = 707;
    queue.add(request);
    client.requestQueued();
    ASSERT_TRUE(queue.seen.waitFor([](const CountingQueue::Seen& s) { return s.answers.size() == 1; }));
    ASSERT_TRUE(queue.waitForLooks(4)) << "the look that took it, and one after its answer";
    ASSERT_TRUE(waitUntil([&] { return queue.workerWaitsOnWakeUp(); })) << "asleep again";

    const Response answer = queue.seen.read([](const CountingQueue::Seen& s) { return s.answers.front(); });
    EXPECT_EQ(0, answer.code);
    EXPECT_EQ(7u, answer.requestId);
    EXPECT_EQ("refused", answer.strTag);

    // The stop wakes the sleeping worker, which ends without another look.
    client.stopRequest();
    EXPECT_FALSE(client.IsRunning());
    EXPECT_EQ(4, queue.looks());
}

} // namespace
} // namespace tess::test
