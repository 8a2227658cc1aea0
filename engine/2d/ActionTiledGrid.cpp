#include "engine/2d/ActionTiledGrid.h"

#include "engine/2d/Grid.h"
#include "engine/2d/NodeGrid.h"
#include "engine/base/Director.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

namespace tess {

namespace {

// A whole random offset in [-range, range); nothing for a range of 0 or
// less, without drawing.
float randomOffset(int range) {
    if (range <= 0) {
        return 0.0f;
    }
    return static_cast<float>((std::rand() % (range * 2)) - range);
}

// Two-phase construction of an effect made by its own create.
template <typename T, typename... Args>
T* make(T* action, Args&&... args) {
    if (action && action->initWithDuration(std::forward<Args>(args)...)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

// Columns i outer, rows j inner, compared against the float grid size.
template <typename F>
void forEachTile(const Size& gridSize, F&& f) {
    for (int i = 0; i < gridSize.width; ++i) {
        for (int j = 0; j < gridSize.height; ++j) {
            f(i, j);
        }
    }
}

void shake(TiledGrid3DAction* action, const Size& gridSize, int range, bool withZ) {
    forEachTile(gridSize, [&](int i, int j) {
        Quad3 coords = action->getOriginalTile(Vec2(i, j));
        for (Vec3* corner : {&coords.bl, &coords.br, &coords.tl, &coords.tr}) {
            corner->x += randomOffset(range);
        }
        for (Vec3* corner : {&coords.bl, &coords.br, &coords.tl, &coords.tr}) {
            corner->y += randomOffset(range);
        }
        if (withZ) {
            for (Vec3* corner : {&coords.bl, &coords.br, &coords.tl, &coords.tr}) {
                corner->z += randomOffset(range);
            }
        }
        action->setTile(Vec2(i, j), coords);
    });
}

void shuffleOrder(unsigned int* array, unsigned int len) {
    for (int i = static_cast<int>(len) - 1; i >= 0; --i) {
        const unsigned int j = static_cast<unsigned int>(std::rand()) % static_cast<unsigned int>(i + 1);
        const unsigned int v = array[i];
        array[i] = array[j];
        array[j] = v;
    }
}

} // namespace

// ---- shaky ----

ShakyTiles3D* ShakyTiles3D::create(float duration, const Size& gridSize, int range, bool shakeZ) {
    return make(new (std::nothrow) ShakyTiles3D(), duration, gridSize, range, shakeZ);
}

bool ShakyTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ) {
    const bool ok = TiledGrid3DAction::initWithDuration(duration, gridSize);
    _randrange = range;
    _shakeZ = shakeZ;
    return ok;
}

ShakyTiles3D* ShakyTiles3D::clone() const {
    return create(_duration, _gridSize, _randrange, _shakeZ);
}

void ShakyTiles3D::update(float /*time*/) {
    shake(this, _gridSize, _randrange, _shakeZ);
}

// ---- shattered ----

ShatteredTiles3D* ShatteredTiles3D::create(float duration, const Size& gridSize, int range, bool shatterZ) {
    return make(new (std::nothrow) ShatteredTiles3D(), duration, gridSize, range, shatterZ);
}

bool ShatteredTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ) {
    const bool ok = TiledGrid3DAction::initWithDuration(duration, gridSize);
    _once = false;
    _randrange = range;
    _shatterZ = shatterZ;
    return ok;
}

ShatteredTiles3D* ShatteredTiles3D::clone() const {
    return create(_duration, _gridSize, _randrange, _shatterZ);
}

void ShatteredTiles3D::update(float /*time*/) {
    if (_once) {
        return;
    }
    shake(this, _gridSize, _randrange, _shatterZ);
    _once = true;
}

// ---- shuffle ----

ShuffleTiles* ShuffleTiles::create(float duration, const Size& gridSize, unsigned int seed) {
    return make(new (std::nothrow) ShuffleTiles(), duration, gridSize, seed);
}

ShuffleTiles::~ShuffleTiles() {
    delete[] _tilesOrder;
    delete[] _tiles;
}

bool ShuffleTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed) {
    const bool ok = TiledGrid3DAction::initWithDuration(duration, gridSize);
    _seed = seed;
    _tilesOrder = nullptr;
    _tiles = nullptr;
    return ok;
}

ShuffleTiles* ShuffleTiles::clone() const {
    return create(_duration, _gridSize, _seed);
}

void ShuffleTiles::shuffle(unsigned int* array, unsigned int len) {
    shuffleOrder(array, len);
}

Size ShuffleTiles::getDelta(const Size& pos) const {
    const auto rows = static_cast<unsigned int>(_gridSize.height);
    const auto idx = static_cast<unsigned int>(pos.width * _gridSize.height + pos.height);
    const unsigned int e = _tilesOrder[idx];
    const float column = static_cast<float>(e / rows);
    const float row = static_cast<float>(e % rows);
    return Size(std::trunc(column - pos.width), std::trunc(row - pos.height));
}

void ShuffleTiles::placeTile(const Vec2& pos, Tile* t) {
    Quad3 coords = getOriginalTile(pos);
    const Vec2 step = _gridNodeTarget && _gridNodeTarget->getGrid() ? _gridNodeTarget->getGrid()->getStep() : Vec2();
    const float dx = static_cast<float>(static_cast<int>(t->position.x * step.x));
    const float dy = static_cast<float>(static_cast<int>(t->position.y * step.y));
    for (Vec3* corner : {&coords.bl, &coords.br, &coords.tl, &coords.tr}) {
        corner->x += dx;
        corner->y += dy;
    }
    setTile(pos, coords);
}

void ShuffleTiles::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    if (_seed != kNoReseed) {
        std::srand(_seed);
    }
    _tilesCount = static_cast<unsigned int>(_gridSize.width * _gridSize.height);
    delete[] _tilesOrder;
    delete[] _tiles;
    _tilesOrder = new unsigned int[_tilesCount];
    for (unsigned int k = 0; k < _tilesCount; ++k) {
        _tilesOrder[k] = k;
    }
    shuffle(_tilesOrder, _tilesCount);
    _tiles = new Tile[_tilesCount]();
    Tile* tile = _tiles;
    forEachTile(_gridSize, [&](int i, int j) {
        tile->position = Vec2(i, j);
        tile->startPosition = Vec2(i, j);
        tile->delta = getDelta(Size(i, j));
        ++tile;
    });
}

void ShuffleTiles::update(float time) {
    if (!_tiles) {
        return;
    }
    Tile* tile = _tiles;
    forEachTile(_gridSize, [&](int i, int j) {
        tile->position = Vec2(tile->delta.width, tile->delta.height) * time;
        placeTile(Vec2(i, j), tile);
        ++tile;
    });
}

// ---- fade-outs ----

FadeOutTRTiles* FadeOutTRTiles::create(float duration, const Size& gridSize) {
    return make(new (std::nothrow) FadeOutTRTiles(), duration, gridSize);
}
FadeOutBLTiles* FadeOutBLTiles::create(float duration, const Size& gridSize) {
    return make(new (std::nothrow) FadeOutBLTiles(), duration, gridSize);
}
FadeOutUpTiles* FadeOutUpTiles::create(float duration, const Size& gridSize) {
    return make(new (std::nothrow) FadeOutUpTiles(), duration, gridSize);
}
FadeOutDownTiles* FadeOutDownTiles::create(float duration, const Size& gridSize) {
    return make(new (std::nothrow) FadeOutDownTiles(), duration, gridSize);
}

FadeOutTRTiles* FadeOutTRTiles::clone() const {
    return create(_duration, _gridSize);
}
FadeOutBLTiles* FadeOutBLTiles::clone() const {
    return create(_duration, _gridSize);
}
FadeOutUpTiles* FadeOutUpTiles::clone() const {
    return create(_duration, _gridSize);
}
FadeOutDownTiles* FadeOutDownTiles::clone() const {
    return create(_duration, _gridSize);
}

float FadeOutTRTiles::testFunc(const Size& pos, float time) {
    const Vec2 n = Vec2(_gridSize.width, _gridSize.height) * time;
    if ((n.x + n.y) == 0.0f) {
        return 1.0f;
    }
    return std::pow((pos.width + pos.height) / (n.x + n.y), 6.0f);
}

float FadeOutBLTiles::testFunc(const Size& pos, float time) {
    const Vec2 n = Vec2(_gridSize.width, _gridSize.height) * (1.0f - time);
    if ((pos.width + pos.height) == 0.0f) {
        return 1.0f;
    }
    return std::pow((n.x + n.y) / (pos.width + pos.height), 6.0f);
}

float FadeOutUpTiles::testFunc(const Size& pos, float time) {
    const Vec2 n = Vec2(_gridSize.width, _gridSize.height) * time;
    if (n.y == 0.0f) {
        return 1.0f;
    }
    return std::pow(pos.height / n.y, 6.0f);
}

float FadeOutDownTiles::testFunc(const Size& pos, float time) {
    const Vec2 n = Vec2(_gridSize.width, _gridSize.height) * (1.0f - time);
    if (pos.height == 0.0f) {
        return 1.0f;
    }
    return std::pow(n.y / pos.height, 6.0f);
}

void FadeOutTRTiles::turnOnTile(const Vec2& pos) {
    setTile(pos, getOriginalTile(pos));
}

void FadeOutTRTiles::turnOffTile(const Vec2& pos) {
    setTile(pos, Quad3());
}

void FadeOutTRTiles::transformTile(const Vec2& pos, float distance) {
    Quad3 coords = getOriginalTile(pos);
    const Vec2 step = _gridNodeTarget && _gridNodeTarget->getGrid() ? _gridNodeTarget->getGrid()->getStep() : Vec2();
    const float dx = (step.x / 2) * (1.0f - distance);
    const float dy = (step.y / 2) * (1.0f - distance);
    coords.bl.x += dx;
    coords.bl.y += dy;
    coords.br.x -= dx;
    coords.br.y += dy;
    coords.tl.x += dx;
    coords.tl.y -= dy;
    coords.tr.x -= dx;
    coords.tr.y -= dy;
    setTile(pos, coords);
}

void FadeOutUpTiles::transformTile(const Vec2& pos, float distance) {
    Quad3 coords = getOriginalTile(pos);
    const Vec2 step = _gridNodeTarget && _gridNodeTarget->getGrid() ? _gridNodeTarget->getGrid()->getStep() : Vec2();
    const float dy = (step.y / 2) * (1.0f - distance);
    coords.bl.y += dy;
    coords.br.y += dy;
    coords.tl.y -= dy;
    coords.tr.y -= dy;
    setTile(pos, coords);
}

void FadeOutTRTiles::update(float time) {
    forEachTile(_gridSize, [&](int i, int j) {
        const float distance = testFunc(Size(i, j), time);
        if (distance == 0.0f) {
            turnOffTile(Vec2(i, j));
        } else if (distance < 1.0f) {
            transformTile(Vec2(i, j), distance);
        } else {
            turnOnTile(Vec2(i, j));
        }
    });
}

// ---- turn off ----

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize) {
    return create(duration, gridSize, 0);
}

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize, unsigned int seed) {
    return make(new (std::nothrow) TurnOffTiles(), duration, gridSize, seed);
}

TurnOffTiles::~TurnOffTiles() {
    delete[] _tilesOrder;
}

bool TurnOffTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed) {
    const bool ok = TiledGrid3DAction::initWithDuration(duration, gridSize);
    _seed = seed;
    _tilesOrder = nullptr;
    return ok;
}

TurnOffTiles* TurnOffTiles::clone() const {
    return create(_duration, _gridSize, _seed);
}

void TurnOffTiles::shuffle(unsigned int* array, unsigned int len) {
    shuffleOrder(array, len);
}

void TurnOffTiles::turnOnTile(const Vec2& pos) {
    setTile(pos, getOriginalTile(pos));
}

void TurnOffTiles::turnOffTile(const Vec2& pos) {
    setTile(pos, Quad3());
}

void TurnOffTiles::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    if (_seed != ShuffleTiles::kNoReseed) {
        std::srand(_seed);
    }
    _tilesCount = static_cast<unsigned int>(_gridSize.width * _gridSize.height);
    delete[] _tilesOrder;
    _tilesOrder = new unsigned int[_tilesCount];
    for (unsigned int k = 0; k < _tilesCount; ++k) {
        _tilesOrder[k] = k;
    }
    shuffle(_tilesOrder, _tilesCount);
}

void TurnOffTiles::update(float time) {
    if (!_tilesOrder) {
        return;
    }
    const auto l = static_cast<unsigned int>(time * static_cast<float>(_tilesCount));
    const auto rows = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int k = 0; k < _tilesCount; ++k) {
        const unsigned int e = _tilesOrder[k];
        const Vec2 pos(static_cast<float>(static_cast<unsigned int>(static_cast<float>(e) / _gridSize.height)),
                       static_cast<float>(e % rows));
        if (k < l) {
            turnOffTile(pos);
        } else {
            turnOnTile(pos);
        }
    }
}

// ---- waves and jumps ----

WavesTiles3D* WavesTiles3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    return make(new (std::nothrow) WavesTiles3D(), duration, gridSize, waves, amplitude);
}

bool WavesTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    const bool ok = TiledGrid3DAction::initWithDuration(duration, gridSize);
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return ok;
}

WavesTiles3D* WavesTiles3D::clone() const {
    return create(_duration, _gridSize, _waves, _amplitude);
}

void WavesTiles3D::update(float time) {
    forEachTile(_gridSize, [&](int i, int j) {
        Quad3 coords = getOriginalTile(Vec2(i, j));
        const float z = std::sin(time * 3.1415927f * static_cast<float>(_waves) * 2 +
                                 (coords.bl.y + coords.bl.x) * 0.01f) *
                        _amplitude * _amplitudeRate;
        coords.bl.z = z;
        coords.br.z = z;
        coords.tl.z = z;
        coords.tr.z = z;
        setTile(Vec2(i, j), coords);
    });
}

JumpTiles3D* JumpTiles3D::create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude) {
    return make(new (std::nothrow) JumpTiles3D(), duration, gridSize, numberOfJumps, amplitude);
}

bool JumpTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int numberOfJumps,
                                   float amplitude) {
    const bool ok = TiledGrid3DAction::initWithDuration(duration, gridSize);
    _jumps = numberOfJumps;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return ok;
}

JumpTiles3D* JumpTiles3D::clone() const {
    return create(_duration, _gridSize, _jumps, _amplitude);
}

void JumpTiles3D::update(float time) {
    const float jumps = static_cast<float>(_jumps);
    const float sinz = std::sin(time * 3.1415927f * jumps * 2) * _amplitude * _amplitudeRate;
    const float sinz2 = std::sin(3.1415927f * (time * jumps * 2 + 1)) * _amplitude * _amplitudeRate;
    forEachTile(_gridSize, [&](int i, int j) {
        Quad3 coords = getOriginalTile(Vec2(i, j));
        const float dz = ((i + j) % 2 == 0) ? sinz : sinz2;
        coords.bl.z += dz;
        coords.br.z += dz;
        coords.tl.z += dz;
        coords.tr.z += dz;
        setTile(Vec2(i, j), coords);
    });
}

// ---- splits ----

SplitRows* SplitRows::create(float duration, unsigned int rows) {
    return make(new (std::nothrow) SplitRows(), duration, rows);
}

bool SplitRows::initWithDuration(float duration, unsigned int rows) {
    _rows = rows;
    return TiledGrid3DAction::initWithDuration(duration, Size(1, static_cast<float>(rows)));
}

SplitRows* SplitRows::clone() const {
    return create(_duration, _rows);
}

void SplitRows::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitRows::update(float time) {
    for (unsigned int j = 0; j < _gridSize.height; ++j) {
        Quad3 coords = getOriginalTile(Vec2(0, static_cast<float>(j)));
        const float direction = (j % 2 == 0) ? -1.0f : 1.0f;
        const float dx = direction * _winSize.width * time;
        coords.bl.x += dx;
        coords.br.x += dx;
        coords.tl.x += dx;
        coords.tr.x += dx;
        setTile(Vec2(0, static_cast<float>(j)), coords);
    }
}

SplitCols* SplitCols::create(float duration, unsigned int cols) {
    return make(new (std::nothrow) SplitCols(), duration, cols);
}

bool SplitCols::initWithDuration(float duration, unsigned int cols) {
    _cols = cols;
    return TiledGrid3DAction::initWithDuration(duration, Size(static_cast<float>(cols), 1));
}

SplitCols* SplitCols::clone() const {
    return create(_duration, _cols);
}

void SplitCols::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitCols::update(float time) {
    for (unsigned int i = 0; i < _gridSize.width; ++i) {
        Quad3 coords = getOriginalTile(Vec2(static_cast<float>(i), 0));
        const float direction = (i % 2 == 0) ? -1.0f : 1.0f;
        const float dy = direction * _winSize.height * time;
        coords.bl.y += dy;
        coords.br.y += dy;
        coords.tl.y += dy;
        coords.tr.y += dy;
        setTile(Vec2(static_cast<float>(i), 0), coords);
    }
}

} // namespace tess
