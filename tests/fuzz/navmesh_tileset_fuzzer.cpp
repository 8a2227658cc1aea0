// The navigation mesh's tile-set loader. The first byte picks the mode:
// even, the rest is the whole file; odd, the rest is a list of edits
// (a 2-byte offset and a byte) applied to a generated level's file, then
// cut to a length from the next two bytes, so damage reaches the tile
// cache, the layer decoder and the tile builds. A mesh that loads is
// stepped with an agent and an obstacle and asked for a path.
#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/navmesh/NavMesh.h"
#include "engine/navmesh/NavMeshAgent.h"
#include "engine/navmesh/NavMeshObstacle.h"
#include "tests/engine/navmesh/NavMeshFixture.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_dir;
std::vector<unsigned char> g_level;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_dir = tess::test::navfixture::scratchFolder("fuzz_navmesh_tileset");
    g_level = tess::test::navfixture::tileSetBytes(
        tess::test::navfixture::buildTileSet(tess::test::navfixture::makeLevel(), 16));
    const std::string row = tess::test::navfixture::kLinkRow;
    tess::test::navfixture::writeFile(g_dir + "/level.gset", row);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    std::vector<unsigned char> file;
    if ((data[0] & 1) == 0) {
        file.assign(data + 1, data + size);
    } else {
        file = g_level;
        // The last two bytes: the length to cut to (0 keeps it whole).
        const size_t editsEnd = size >= 3 ? size - 2 : size;
        for (size_t i = 1; i + 3 <= editsEnd; i += 3) {
            const size_t offset = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % file.size();
            file[offset] = data[i + 2];
        }
        if (size >= 3) {
            const size_t keep = static_cast<size_t>(data[size - 2]) << 8 | data[size - 1];
            if (keep > 0 && keep < file.size()) {
                file.resize(keep);
            }
        }
    }
    const std::string path = g_dir + "/level.bin";
    tess::test::navfixture::writeFile(path, file);

    tess::NavMesh* mesh = tess::NavMesh::create(path, g_dir + "/level.gset");
    if (mesh) {
        tess::Node* node = tess::Node::create();
        node->setPosition3D(tess::Vec3(3, 0, 3));
        tess::NavMeshAgent* agent = tess::NavMeshAgent::create(tess::NavMeshAgentParam());
        node->addComponent(agent);
        tess::Node* block = tess::Node::create();
        block->setPosition3D(tess::Vec3(10, 0, 9.5f));
        tess::NavMeshObstacle* obstacle = tess::NavMeshObstacle::create(1.0f, 2.0f);
        block->addComponent(obstacle);
        mesh->addNavMeshAgent(agent);
        mesh->addNavMeshObstacle(obstacle);
        agent->move(tess::Vec3(25, 0, 10));
        for (int i = 0; i < 4; ++i) {
            mesh->update(0.1f);
        }
        std::vector<tess::Vec3> points;
        mesh->findPath(tess::Vec3(2, 0, 2), tess::Vec3(25, 0, 10), points);
    }
    tess::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
