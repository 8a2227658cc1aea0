// The navigation mesh's geometry loader: any bytes as the geometry file
// beside a generated level's tile-set, so every connection row it accepts
// goes into the tile builds; a mesh that loads is asked for a path over
// the connection.
#include "engine/base/AutoreleasePool.h"
#include "engine/navmesh/NavMesh.h"
#include "engine/navmesh/NavMeshUtils.h"
#include "tests/engine/navmesh/NavMeshFixture.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_dir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_dir = tess::test::navfixture::scratchFolder("fuzz_navmesh_geometry");
    const std::vector<unsigned char> level = tess::test::navfixture::tileSetBytes(
        tess::test::navfixture::buildTileSet(tess::test::navfixture::makeLevel(), 4));
    tess::test::navfixture::writeFile(g_dir + "/level.bin", level);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string path = g_dir + "/level.gset";
    tess::test::navfixture::writeFile(path, std::string(reinterpret_cast<const char*>(data), size));
    tess::NavMesh* mesh = tess::NavMesh::create(g_dir + "/level.bin", path);
    if (mesh) {
        const tess::GeomData* links = mesh->getGeomData();
        if (!links || links->linkCount < 0 || links->linkCount > tess::kMaxOffMeshLinks) {
            std::abort();
        }
        std::vector<tess::Vec3> points;
        mesh->findPath(tess::Vec3(2, 0, 10), tess::Vec3(25, 0, 10), points);
        if (points.size() > 2048) {
            std::abort();
        }
    }
    tess::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
