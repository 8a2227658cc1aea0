// Tiled grid effects: each frame every tile's corners are computed from its
// undeformed corners and the action time t, and written back.
//
// Shaky and shattered tiles jitter by random whole offsets (shattered only
// once); a range of 0 moves nothing. Shuffle moves tiles to a random
// permutation, turn-off switches them off in random order (both reseed the
// C generator with their seed, unless it is all bits set). The fade-outs
// shrink tiles in a sweep; waves and jumps move tiles in depth, their
// amplitude scaled by an amplitude rate; split rows and columns slide the
// picture apart by the window size. Every effect reverses to itself run
// backwards in time.
//
// Main thread only (the action manager's frame step).
#pragma once

#include "engine/2d/ActionGrid.h"

#include <cstdint>

namespace tess {

struct Tile {
    Vec2 position;
    Vec2 startPosition;
    Size delta;
};

class ShakyTiles3D : public TiledGrid3DAction {
public:
    static ShakyTiles3D* create(float duration, const Size& gridSize, int range, bool shakeZ);
    [[nodiscard]] bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ);
    ShakyTiles3D* clone() const override;
    void update(float time) override;

protected:
    ShakyTiles3D() = default;
    int _randrange = 0;
    bool _shakeZ = false;
};

class ShatteredTiles3D : public TiledGrid3DAction {
public:
    static ShatteredTiles3D* create(float duration, const Size& gridSize, int range, bool shatterZ);
    [[nodiscard]] bool initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ);
    ShatteredTiles3D* clone() const override;
    void update(float time) override;

protected:
    ShatteredTiles3D() = default;
    int _randrange = 0;
    bool _once = false;
    bool _shatterZ = false;
};

class ShuffleTiles : public TiledGrid3DAction {
public:
    // This seed leaves the generator as it is.
    static constexpr unsigned int kNoReseed = 0xFFFFFFFFu;

    static ShuffleTiles* create(float duration, const Size& gridSize, unsigned int seed);
    ~ShuffleTiles() override;
    [[nodiscard]] bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);
    void shuffle(unsigned int* array, unsigned int len);
    Size getDelta(const Size& pos) const;
    void placeTile(const Vec2& pos, Tile* t);
    ShuffleTiles* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ShuffleTiles() = default;
    unsigned int _seed = 0;
    unsigned int _tilesCount = 0;
    unsigned int* _tilesOrder = nullptr; // owned
    Tile* _tiles = nullptr;              // owned
};

class FadeOutTRTiles : public TiledGrid3DAction {
public:
    static FadeOutTRTiles* create(float duration, const Size& gridSize);
    virtual float testFunc(const Size& pos, float time);
    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);
    virtual void transformTile(const Vec2& pos, float distance);
    FadeOutTRTiles* clone() const override;
    void update(float time) override;

protected:
    FadeOutTRTiles() = default;
};

class FadeOutBLTiles : public FadeOutTRTiles {
public:
    static FadeOutBLTiles* create(float duration, const Size& gridSize);
    float testFunc(const Size& pos, float time) override;
    FadeOutBLTiles* clone() const override;

protected:
    FadeOutBLTiles() = default;
};

class FadeOutUpTiles : public FadeOutTRTiles {
public:
    static FadeOutUpTiles* create(float duration, const Size& gridSize);
    float testFunc(const Size& pos, float time) override;
    void transformTile(const Vec2& pos, float distance) override;
    FadeOutUpTiles* clone() const override;

protected:
    FadeOutUpTiles() = default;
};

class FadeOutDownTiles : public FadeOutUpTiles {
public:
    static FadeOutDownTiles* create(float duration, const Size& gridSize);
    float testFunc(const Size& pos, float time) override;
    FadeOutDownTiles* clone() const override;

protected:
    FadeOutDownTiles() = default;
};

class TurnOffTiles : public TiledGrid3DAction {
public:
    static TurnOffTiles* create(float duration, const Size& gridSize);
    static TurnOffTiles* create(float duration, const Size& gridSize, unsigned int seed);
    ~TurnOffTiles() override;
    [[nodiscard]] bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);
    void shuffle(unsigned int* array, unsigned int len);
    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);
    TurnOffTiles* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    TurnOffTiles() = default;
    unsigned int _seed = 0;
    unsigned int _tilesCount = 0;
    unsigned int* _tilesOrder = nullptr; // owned
};

class WavesTiles3D : public TiledGrid3DAction {
public:
    static WavesTiles3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    [[nodiscard]] bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }
    WavesTiles3D* clone() const override;
    void update(float time) override;

protected:
    WavesTiles3D() = default;
    unsigned int _waves = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

class JumpTiles3D : public TiledGrid3DAction {
public:
    static JumpTiles3D* create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude);
    [[nodiscard]] bool initWithDuration(float duration, const Size& gridSize, unsigned int numberOfJumps,
                                        float amplitude);
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }
    JumpTiles3D* clone() const override;
    void update(float time) override;

protected:
    JumpTiles3D() = default;
    unsigned int _jumps = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

class SplitRows : public TiledGrid3DAction {
public:
    static SplitRows* create(float duration, unsigned int rows);
    [[nodiscard]] bool initWithDuration(float duration, unsigned int rows);
    SplitRows* clone() const override;
    void update(float time) override;
    void startWithTarget(Node* target) override;

protected:
    SplitRows() = default;
    unsigned int _rows = 0;
    Size _winSize;
};

class SplitCols : public TiledGrid3DAction {
public:
    static SplitCols* create(float duration, unsigned int cols);
    [[nodiscard]] bool initWithDuration(float duration, unsigned int cols);
    SplitCols* clone() const override;
    void update(float time) override;
    void startWithTarget(Node* target) override;

protected:
    SplitCols() = default;
    unsigned int _cols = 0;
    Size _winSize;
};

} // namespace tess
