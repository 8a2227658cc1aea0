// The navigation mesh's path walk over the generated door level (from one
// corner, through the door, to the far corner; and over the off-mesh
// connection to the island) beside Detour's own corridor and straight path
// for the same end points, asked of the same Detour objects directly.
#include "engine/base/AutoreleasePool.h"
#include "engine/navmesh/NavMesh.h"
#include "tests/engine/navmesh/NavMeshFixture.h"

#include <benchmark/benchmark.h>

#include <recastnavigation/DetourNavMeshQuery.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace tess {
namespace {

namespace fx = test::navfixture;

// The level written once to a folder of its own; the mesh loaded from it.
NavMesh* benchMesh() {
    static NavMesh* mesh = [] {
        const std::string dir = fx::scratchFolder("tess_navmesh_bench");
        fx::writeLevel(dir + "/level.bin", dir + "/level.gset");
        AutoreleasePool pool;
        NavMesh* made = NavMesh::create(dir + "/level.bin", dir + "/level.gset");
        if (!made) {
            std::abort();
        }
        made->retain();
        return made;
    }();
    return mesh;
}

const Vec3 kRoutes[][2] = {{Vec3(2, 0, 2), Vec3(18, 0, 2)}, {Vec3(2, 0, 10), Vec3(25, 0, 10)}};

void BM_NavMeshFindPath(benchmark::State& state) {
    NavMesh* mesh = benchMesh();
    const Vec3* route = kRoutes[state.range(0)];
    std::vector<Vec3> points;
    points.reserve(2048);
    for (auto _ : state) {
        points.clear();
        mesh->findPath(route[0], route[1], points);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = static_cast<double>(points.size());
}
BENCHMARK(BM_NavMeshFindPath)->Arg(0)->Arg(1);

void BM_DetourStraightPath(benchmark::State& state) {
    dtNavMeshQuery* query = benchMesh()->getNavMeshQuery();
    const Vec3* route = kRoutes[state.range(0)];
    const float s[3] = {route[0].x, route[0].y, route[0].z}, e[3] = {route[1].x, route[1].y, route[1].z};
    const float ext[3] = {2, 4, 2};
    const dtQueryFilter filter;
    dtPolyRef corridor[256];
    float straight[256 * 3];
    int ns = 0;
    for (auto _ : state) {
        dtPolyRef sr = 0, er = 0;
        float sp[3], ep[3];
        query->findNearestPoly(s, ext, &filter, &sr, sp);
        query->findNearestPoly(e, ext, &filter, &er, ep);
        int n = 0;
        query->findPath(sr, er, sp, ep, &filter, corridor, &n, 256);
        query->findStraightPath(sp, ep, corridor, n, straight, nullptr, nullptr, &ns, 256, 0);
        benchmark::DoNotOptimize(straight);
    }
    state.counters["points"] = ns;
}
BENCHMARK(BM_DetourStraightPath)->Arg(0)->Arg(1);

} // namespace
} // namespace tess
