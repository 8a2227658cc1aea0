// The renderer without a GL context: which group of a queue a command goes
// to, the order sorting gives, group queues and their ids, and the refused
// calls. Nothing here draws: render before initGLView only discards.
#include "engine/renderer/Renderer.h"

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/MeshCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

// A command with a settable order, 3D flag, transparency and depth.
class ProbeCommand : public CustomCommand {
public:
    // init works out a depth itself for a 3D command, so the depth asked for is stored afterwards;
    // stored earlier, it could be overwritten.
    ProbeCommand(float order, bool is3D = false, bool transparent = true, float depth = 0.0f) {
        init(order, Mat4::IDENTITY, is3D ? RenderCommand::FLAGS_RENDER_AS_3D : 0u);
        setTransparent(transparent);
        _depth = depth;
    }
};

std::vector<float> orders(const std::vector<RenderCommand*>& commands) {
    std::vector<float> result;
    for (RenderCommand* command : commands) {
        result.push_back(command->getGlobalOrder());
    }
    return result;
}

// Each case uses a queue of its own. A count of 1 in the expected group together with a total of 1
// shows that the command landed there and in no other group.
TEST(RenderQueueTest, CommandsGoToTheGroupTheirOrderAndFlagsChoose) {
    struct Case {
        const char* what;
        float order;
        bool is3D;
        bool transparent;
        RenderQueue::QUEUE_GROUP expected;
    };
    // NaN is neither below nor above zero, so a choice by sign leaves it with the zero groups; its
    // 3D flag and opaque setting then pick OPAQUE_3D.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"negative 2D", -1.0f, false, true, RenderQueue::GLOBAL_ORDER_NEGATIVE},
        {"negative 3D goes by sign alone", -1.0f, true, false, RenderQueue::GLOBAL_ORDER_NEGATIVE},
        {"zero opaque 3D", 0.0f, true, false, RenderQueue::OPAQUE_3D},
        {"zero 3D never marked opaque", 0.0f, true, true, RenderQueue::TRANSPARENT_3D},
        {"zero 2D", 0.0f, false, true, RenderQueue::GLOBAL_ORDER_ZERO},
        {"NaN counts as zero", nan, true, false, RenderQueue::OPAQUE_3D},
        {"positive 3D goes by sign alone", 1.0f, true, true, RenderQueue::GLOBAL_ORDER_POSITIVE},
    };
    for (const Case& c : cases) {
        RenderQueue queue;
        ProbeCommand command(c.order, c.is3D, c.transparent);
        queue.push_back(&command);
        EXPECT_EQ(queue.getSubQueueSize(c.expected), 1) << c.what;
        EXPECT_EQ(queue.size(), 1) << c.what;
    }
}

TEST(RenderQueueTest, SortingOrdersByGlobalOrderAndTransparentDepth) {
    RenderQueue queue;
    // The queue stores bare pointers. A deque keeps its elements in place as it grows at the end,
    // while a growing vector would move them and leave the queue with dangling pointers.
    std::deque<ProbeCommand> commands;
    for (float order : {-2.0f, 3.0f, 0.0f, -5.0f, 1.0f}) {
        commands.emplace_back(order);
        queue.push_back(&commands.back());
    }
    // Order zero, 3D and transparent: these three share one group and one order, so depth alone
    // decides their places.
    for (float depth : {5.0f, 20.0f, 10.0f}) {
        commands.emplace_back(0.0f, true, true, depth);
        queue.push_back(&commands.back());
    }
    queue.sort();
    EXPECT_EQ(orders(queue.getSubQueue(RenderQueue::GLOBAL_ORDER_NEGATIVE)), (std::vector<float>{-5.0f, -2.0f}));
    EXPECT_EQ(orders(queue.getSubQueue(RenderQueue::GLOBAL_ORDER_POSITIVE)), (std::vector<float>{1.0f, 3.0f}));
    std::vector<float> depths;
    for (RenderCommand* command : queue.getSubQueue(RenderQueue::TRANSPARENT_3D)) {
        depths.push_back(command->getDepth());
    }
    // Farthest first, so that nearer transparent surfaces blend over those behind them.
    EXPECT_EQ(depths, (std::vector<float>{20.0f, 10.0f, 5.0f}));

    // Laid end to end in processing order: negative, opaque 3D, transparent
    // 3D, zero, positive.
    ASSERT_EQ(queue.size(), 8);
    // The index runs on across the groups: 0 and 1 are the negatives, the opaque group is empty, 2
    // to 4 are the transparent ones, 5 is the 2D zero command, and 6 and 7 are the positives.
    EXPECT_EQ(queue[0]->getGlobalOrder(), -5.0f);
    EXPECT_EQ(queue[2]->getDepth(), 20.0f);
    EXPECT_EQ(queue[5]->getGlobalOrder(), 0.0f);
    // The transparent commands have order 0 as well, so the order by itself would not prove that
    // index 5 is the 2D command.
    EXPECT_FALSE(queue[5]->is3D());
    EXPECT_EQ(queue[7]->getGlobalOrder(), 3.0f);

    test::LogCapture capture;
    // One past the last of the 8 commands: the queue answers null and logs the assertion.
    EXPECT_EQ(queue[8], nullptr);
    EXPECT_TRUE(capture.contains("Assert failed: invalid index"));

    queue.clear();
    EXPECT_EQ(queue.size(), 0);
}

// All 50 commands have equal orders, so a sort that is not stable could shuffle them. A handful
// would prove little, since common sort implementations use insertion sort, which is stable, on
// short ranges.
TEST(RenderQueueTest, TheZeroGroupKeepsSubmissionOrder) {
    RenderQueue queue;
    std::deque<ProbeCommand> commands;
    for (int i = 0; i < 50; ++i) {
        commands.emplace_back(0.0f);
        queue.push_back(&commands.back());
    }
    queue.sort();
    for (int i = 0; i < 50; ++i) {
        // Compared by address, because the commands hold equal values.
        EXPECT_EQ(queue[i], &commands[static_cast<size_t>(i)]);
    }
}

TEST(RendererTest, RefusedCallsChangeNothing) {
    test::LogCapture::expectBrokenPrecondition("Invalid render queue");
    test::LogCapture::expectBrokenPrecondition("Invalid Command Type");
    test::LogCapture::expectBrokenPrecondition("popGroup without a matching pushGroup");
    Renderer renderer;
    // Started after the renderer is built, so that the exact list below holds just what the
    // refused calls log.
    test::LogCapture capture;
    CustomCommand custom;
    QuadCommand emptyQuad; // quad type, never initialised: still a known type

    renderer.addCommand(&custom, -1);
    renderer.addCommand(&custom, 7); // no such queue
    renderer.addCommand(nullptr);
    renderer.popGroup(); // the default queue stays
    // The whole list is compared: four refused calls give four lines, in call order, and a null
    // command is reported as an invalid type.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "Assert failed: Invalid render queue",
                                   "Assert failed: Invalid render queue",
                                   "Assert failed: Invalid Command Type",
                                   "Assert failed: popGroup without a matching pushGroup",
                               }));
    EXPECT_EQ(renderer.getRenderQueue(0)->size(), 0);

    // Without a queue id the command goes to the group on top of the stack. Both reaching queue 0
    // shows that the unmatched popGroup left the default group there.
    renderer.addCommand(&custom);
    renderer.addCommand(&emptyQuad);
    EXPECT_EQ(renderer.getRenderQueue(0)->size(), 2);
}

TEST(RendererTest, RenderBeforeInitGLViewOnlyDiscards) {
    Renderer renderer;
    int calls = 0;
    CustomCommand custom;
    custom.func = [&calls]() { ++calls; };
    GroupCommand group(&renderer);
    group.init(0.0f);
    // The group command goes to queue 0 and the custom command to the group's own queue, so the
    // discard has to reach both.
    renderer.addCommand(&group);
    renderer.pushGroup(group.getRenderQueueID());
    renderer.addCommand(&custom);
    renderer.popGroup();
    // Proves that the queue was filled; otherwise the zero sizes after render would say nothing.
    ASSERT_EQ(renderer.getRenderQueue(group.getRenderQueueID())->size(), 1);

    renderer.render();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(renderer.isRendering());
    for (int id = 0; id < renderer.getRenderQueueCount(); ++id) {
        EXPECT_EQ(renderer.getRenderQueue(id)->size(), 0) << id;
    }
}

TEST(RendererTest, GroupCommandsRouteTheirSubtreeIntoTheirQueue) {
    Renderer renderer;
    GroupCommand outer(&renderer);
    GroupCommand inner(&renderer);
    CustomCommand a, b, c;
    // A group command is added before its queue is pushed. In the other order it would land in the
    // very queue it stands for.
    renderer.addCommand(&outer);
    renderer.pushGroup(outer.getRenderQueueID());
    renderer.addCommand(&a);
    renderer.addCommand(&inner);
    renderer.pushGroup(inner.getRenderQueueID());
    renderer.addCommand(&b);
    renderer.popGroup();
    // Popping inner makes outer's queue current again, so c follows inner there. The result is
    // outer in queue 0; a, inner, c in outer's queue; b in inner's.
    renderer.addCommand(&c);
    renderer.popGroup();

    EXPECT_EQ(renderer.getRenderQueue(0)->size(), 1);
    const RenderQueue* outerQueue = renderer.getRenderQueue(outer.getRenderQueueID());
    ASSERT_EQ(outerQueue->size(), 3);
    EXPECT_EQ((*outerQueue)[0], &a);
    EXPECT_EQ((*outerQueue)[1], &inner);
    EXPECT_EQ((*outerQueue)[2], &c);
    EXPECT_EQ(renderer.getRenderQueue(inner.getRenderQueueID())->size(), 1);
    // The queues point at local commands that are declared after the renderer and so are destroyed
    // before it.
    renderer.clean();
}

TEST(RendererTest, ReleasedGroupIdsComeBackLastInFirstOut) {
    Renderer renderer;
    // Held by pointer so that the test chooses when each group is destroyed and its id released.
    auto first = std::make_unique<GroupCommand>(&renderer);
    auto second = std::make_unique<GroupCommand>(&renderer);
    auto third = std::make_unique<GroupCommand>(&renderer);
    // Ids start at 1 because queue 0 is the renderer's default queue.
    EXPECT_EQ(first->getRenderQueueID(), 1);
    EXPECT_EQ(second->getRenderQueueID(), 2);
    EXPECT_EQ(third->getRenderQueueID(), 3);

    // init gives the id back and takes it again.
    second->init(4.0f);
    EXPECT_EQ(second->getRenderQueueID(), 2);
    EXPECT_EQ(second->getGlobalOrder(), 4.0f);

    // Id 2 is released first and 3 second, so 3 is handed out first. Once both are taken again,
    // the sixth group needs a new queue, number 4.
    second.reset();
    third.reset();
    GroupCommand fourth(&renderer);
    GroupCommand fifth(&renderer);
    EXPECT_EQ(fourth.getRenderQueueID(), 3);
    EXPECT_EQ(fifth.getRenderQueueID(), 2);
    GroupCommand sixth(&renderer);
    EXPECT_EQ(sixth.getRenderQueueID(), 4);
    // Queues are never removed.
    EXPECT_EQ(renderer.getRenderQueueCount(), 5);
}

TEST(RendererTest, AGroupCommandMayOutliveItsRenderer) {
    auto renderer = std::make_unique<Renderer>();
    GroupCommand group(renderer.get());
    EXPECT_EQ(group.getRenderQueueID(), 1);
    // The group still holds id 1 here. Both its init and its destructor at the end of the test run
    // with the renderer gone.
    renderer.reset();
    test::LogCapture capture;
    group.init(0.0f); // takes back its own id, needs no renderer
    EXPECT_EQ(group.getRenderQueueID(), 1);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(RendererTest, DrawStatisticsAddUpUntilCleared) {
    Renderer renderer;
    renderer.addDrawnBatches(2);
    renderer.addDrawnVertices(60);
    renderer.addDrawnBatches(1);
    EXPECT_EQ(renderer.getDrawnBatches(), 3);
    EXPECT_EQ(renderer.getDrawnVertices(), 60);
    renderer.clearDrawStats();
    EXPECT_EQ(renderer.getDrawnBatches(), 0);
    EXPECT_EQ(renderer.getDrawnVertices(), 0);
    // A new renderer clears to an opaque colour.
    EXPECT_EQ(renderer.getClearColor().a, 1.0f);
    EXPECT_EQ(renderer.getClearColor().r, 0.0f);
}

} // namespace
} // namespace tess
