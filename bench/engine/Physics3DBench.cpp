// The 3D world's step with 500 rigid bodies against Bullet stepped
// directly: the same boxes falling in a 10 x 10 x 5 grid onto a slab for
// 240 frames of 1/60 s, built afresh (untimed) for each episode. The
// engine's side runs through Physics3DWorld, once with bare bodies and
// once with a node and component per body (both copies every step); each
// episode times both sides back to back (thread CPU time) and reports the
// ratio to Bullet.
#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/physics3d/Physics3DComponent.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DShape.h"
#include "engine/physics3d/Physics3DWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <ctime>
#include <memory>
#include <vector>

namespace tess {
namespace {

// Two episode types hold the same simulation, one built through the engine and one on Bullet
// itself, and boxPosition gives both their starting grid. An episode builds its world in the
// constructor, steps it in run(), which returns the CPU seconds spent, and takes it apart in the
// destructor. stepFiveHundredBodies makes a fresh pair per iteration, adds up both sides' seconds
// and turns them into counters. A change to mass, shape, gravity or step on one side has to be
// matched on the other, or the ratio compares different work.
constexpr int kColumns = 10;
constexpr int kRows = 10;
constexpr int kLayers = 5;
constexpr int kFrames = 240;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSpacing = 1.5f;

// Unpacks i as column, then row, then layer. For i = 237 the column is 7, the row 3 and the layer
// 2, giving (3, 4, -3). Boxes one unit wide at a spacing of 1.5 start half a unit apart, so none
// overlap at the first step.
Vec3 boxPosition(int i) {
    const int column = i % kColumns;
    const int row = (i / kColumns) % kRows;
    const int layer = i / (kColumns * kRows);
    return Vec3((column - kColumns / 2) * kSpacing, 1.0f + layer * kSpacing, (row - kRows / 2) * kSpacing);
}

// The calling thread's CPU time: the machine may be shared, and both sides
// run on this thread alone.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Bullet alone, built as Physics3DWorld builds its pipeline.
struct RawEpisode {
    RawEpisode()
        : configuration(btDefaultCollisionConstructionInfo()), dispatcher(&configuration),
          world(&dispatcher, &broadphase, &solver, &configuration), ground(btVector3(30, 0.5f, 30)),
          box(btVector3(0.5f, 0.5f, 0.5f)) {
        world.setGravity(btVector3(0, -9.8f, 0));
        // Mass 0 makes the slab static in Bullet. Its centre at -0.5 puts its top face at y = 0,
        // half a unit below the lowest boxes.
        add(&ground, 0.0f, btVector3(0, -0.5f, 0));
        for (int i = 0; i < kColumns * kRows * kLayers; ++i) {
            const Vec3 p = boxPosition(i);
            add(&box, 1.0f, btVector3(p.x, p.y, p.z));
        }
    }
    // The members die in reverse order, bodies before world, so the bodies are taken out here
    // while both still exist. Otherwise the world's destructor would walk pointers to freed
    // bodies.
    ~RawEpisode() {
        for (auto& body : bodies) {
            world.removeRigidBody(body.get());
        }
    }
    void add(btCollisionShape* shape, float mass, const btVector3& at) {
        btVector3 inertia(0, 0, 0);
        if (mass != 0.0f) {
            shape->calculateLocalInertia(mass, inertia);
        }
        btTransform start;
        start.setIdentity();
        start.setOrigin(at);
        // The body keeps a bare pointer to its motion state. Holding each state by unique_ptr
        // keeps its address fixed while the vector grows.
        states.push_back(std::make_unique<btDefaultMotionState>(start));
        bodies.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, states.back().get(), shape, inertia)));
        world.addRigidBody(bodies.back().get());
    }
    double run() {
        const double start = threadSeconds();
        for (int frame = 0; frame < kFrames; ++frame) {
            // The fixed step equals the frame time, so each call makes exactly one substep and
            // leaves no remainder. The limit of 3 is not reached, and 240 calls simulate 4
            // seconds.
            world.stepSimulation(kFrame, 3, kFrame);
        }
        return threadSeconds() - start;
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape ground;
    btBoxShape box;
    // Declared before bodies, and so destroyed after them, because the bodies point at these
    // states.
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

struct EngineEpisode {
    explicit EngineEpisode(bool withNodes) {
        Physics3DWorldDes des;
        world = Physics3DWorld::create(&des);
        world->retain();
        Physics3DShape* groundShape = Physics3DShape::createBox(Vec3(60, 1, 60));
        Physics3DShape* boxShape = Physics3DShape::createBox(Vec3(1, 1, 1));
        // The slab gets no node even in the run with nodes, so that run has 500 nodes, one per
        // falling box.
        add(groundShape, 0.0f, Vec3(0, -0.5f, 0), false);
        for (int i = 0; i < kColumns * kRows * kLayers; ++i) {
            add(boxShape, 1.0f, boxPosition(i), withNodes);
        }
    }
    ~EngineEpisode() {
        for (Node* node : nodes) {
            node->release();
        }
        world->release();
        // Clears the current autorelease pool between episodes, after this episode's own
        // references to the nodes and the world are released.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    void add(Physics3DShape* shape, float mass, const Vec3& at, bool withNode) {
        Physics3DRigidBodyDes des;
        des.mass = mass;
        des.shape = shape;
        Mat4::createTranslation(at.x, at.y, at.z, &des.startTransform);
        Physics3DRigidBody* body = Physics3DRigidBody::create(&des);
        if (!withNode) {
            world->addPhysics3DObject(body);
            return;
        }
        Node* node = Node::create();
        node->setPosition3D(at);
        Physics3DComponent* component = Physics3DComponent::create(body);
        node->addComponent(component);
        component->addToPhysicsWorld(world);
        // This reference belongs to the episode and is given back in the destructor. No scene
        // holds these nodes.
        node->retain();
        nodes.push_back(node);
    }
    double run() {
        const double start = threadSeconds();
        for (int frame = 0; frame < kFrames; ++frame) {
            world->stepSimulate(kFrame);
        }
        return threadSeconds() - start;
    }

    Physics3DWorld* world = nullptr;
    std::vector<Node*> nodes;
};

void stepFiveHundredBodies(benchmark::State& state, bool withNodes) {
    double engineSeconds = 0.0;
    double bulletSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<EngineEpisode>(withNodes);
        auto raw = std::make_unique<RawEpisode>();
        state.ResumeTiming();
        engineSeconds += engine->run();
        // Bullet's run falls in the paused stretch, so the benchmark's own time column covers the
        // engine alone. Bullet's cost shows only through bulletSeconds.
        state.PauseTiming();
        bulletSeconds += raw->run();
        engine.reset();
        raw.reset();
        state.ResumeTiming();
    }
    // Three iterations of 240 frames make 720 steps, so 0.72 s in total would read as 1000 us per
    // frame.
    const double steps = static_cast<double>(state.iterations()) * kFrames;
    state.counters["engine_us_per_frame"] = engineSeconds / steps * 1e6;
    state.counters["bullet_us_per_frame"] = bulletSeconds / steps * 1e6;
    state.counters["ratio_to_bullet"] = bulletSeconds > 0.0 ? engineSeconds / bulletSeconds : 0.0;
}

void BM_Physics3DStep500Bodies(benchmark::State& state) {
    stepFiveHundredBodies(state, false);
}
BENCHMARK(BM_Physics3DStep500Bodies)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Physics3DStep500BodiesWithNodes(benchmark::State& state) {
    stepFiveHundredBodies(state, true);
}
BENCHMARK(BM_Physics3DStep500BodiesWithNodes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace tess
