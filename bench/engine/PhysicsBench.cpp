// The 2-D world's step with 1,000 bodies against the physics library
// stepped directly: the same circles falling in a 40 x 25 grid into an open
// box for 120 frames of 1/60 s, built afresh (untimed) for each episode.
// The engine's side runs through PhysicsWorld::update with every body on a
// node of a physics scene (contacts dispatched, no listener); each episode
// times both sides back to back (thread CPU time) and reports the ratio to
// the library. The scene needs a window: run under xvfb-run.
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/RefPtr.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/linux/GLViewImpl.h"

#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <ctime>
#include <vector>

namespace tess {
namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kFrames = 120;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kRadius = 4.0f;
constexpr float kSpacing = 10.0f;
const PhysicsMaterial kMaterial(0.1f, 0.5f, 0.5f);

Vec2 circlePosition(int i) {
    return Vec2(-200.0f + static_cast<float>(i % kColumns) * kSpacing + static_cast<float>((i / kColumns) % 2) * 2.0f,
                20.0f + static_cast<float>(i / kColumns) * kSpacing);
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool haveDirector() {
    static bool made = [] {
        GLViewImpl* view = GLViewImpl::createWithRect("physics", Rect(0, 0, 64, 64));
        if (view == nullptr) {
            return false;
        }
        Director::getInstance()->setOpenGLView(view);
        return true;
    }();
    return made;
}

// The library alone, with the same bodies, shapes and materials.
struct RawEpisode {
    RawEpisode() {
        cpSpaceSetGravity(space, cpv(0, -98));
        const cpVect walls[4] = {cpv(-250, 400), cpv(-250, 0), cpv(250, 0), cpv(250, 400)};
        for (int i = 0; i < 3; ++i) {
            addShape(cpSegmentShapeNew(ground, walls[i], walls[i + 1], 1));
        }
        const float area = static_cast<float>(cpAreaForCircle(0, kRadius));
        const float mass = kMaterial.density * area;
        const float moment = static_cast<float>(cpMomentForCircle(mass, 0, kRadius, cpvzero));
        for (int i = 0; i < kColumns * kRows; ++i) {
            cpBody* body = cpSpaceAddBody(space, cpBodyNew(mass, moment));
            const Vec2 p = circlePosition(i);
            cpBodySetPosition(body, cpv(p.x, p.y));
            bodies.push_back(body);
            addShape(cpCircleShapeNew(body, kRadius, cpvzero));
        }
    }
    ~RawEpisode() {
        for (cpShape* shape : shapes) {
            cpSpaceRemoveShape(space, shape);
            cpShapeFree(shape);
        }
        for (cpBody* body : bodies) {
            cpSpaceRemoveBody(space, body);
            cpBodyFree(body);
        }
        cpBodyFree(ground);
        cpSpaceFree(space);
    }
    void addShape(cpShape* shape) {
        cpShapeSetElasticity(shape, kMaterial.restitution);
        cpShapeSetFriction(shape, kMaterial.friction);
        cpSpaceAddShape(space, shape);
        shapes.push_back(shape);
    }
    void run() {
        for (int frame = 0; frame < kFrames; ++frame) {
            cpSpaceStep(space, kFrame);
        }
    }

    cpSpace* space = cpSpaceNew();
    cpBody* ground = cpBodyNewStatic();
    std::vector<cpBody*> bodies;
    std::vector<cpShape*> shapes;
};

// The engine: a physics scene with a node per body.
struct EngineEpisode {
    EngineEpisode() : scene(Scene::createWithPhysics()) {
        world = scene->getPhysicsWorld();
        const Vec2 walls[4] = {Vec2(-250, 400), Vec2(-250, 0), Vec2(250, 0), Vec2(250, 400)};
        place(PhysicsBody::createEdgeChain(walls, 4, kMaterial, 1), Vec2::ZERO);
        for (int i = 0; i < kColumns * kRows; ++i) {
            place(PhysicsBody::createCircle(kRadius, kMaterial), circlePosition(i));
        }
        world->update(0); // the bodies enter the space
    }
    void place(PhysicsBody* body, const Vec2& at) {
        Node* node = Node::create();
        node->setPosition(at);
        node->setPhysicsBody(body);
        scene->addChild(node);
    }
    void run() {
        for (int frame = 0; frame < kFrames; ++frame) {
            world->update(kFrame);
        }
    }

    RefPtr<Scene> scene;
    PhysicsWorld* world = nullptr;
};

void BM_PhysicsWorldStep1000Bodies(benchmark::State& state) {
    if (!haveDirector()) {
        state.SkipWithError("no window (run under xvfb-run)");
        return;
    }
    double engineSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* engine = new EngineEpisode();
        auto* raw = new RawEpisode();
        state.ResumeTiming();
        const double start = threadSeconds();
        engine->run();
        const double middle = threadSeconds();
        raw->run();
        const double end = threadSeconds();
        state.PauseTiming();
        engineSeconds += middle - start;
        rawSeconds += end - middle;
        delete raw;
        delete engine;
        PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    const double episodes = static_cast<double>(state.iterations());
    state.counters["engine_ms_per_frame"] = engineSeconds / episodes / kFrames * 1e3;
    state.counters["library_ms_per_frame"] = rawSeconds / episodes / kFrames * 1e3;
    state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0;
}
BENCHMARK(BM_PhysicsWorldStep1000Bodies)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace tess
