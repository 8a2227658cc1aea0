// tess::LabelAtlas: one line of text drawn from a character map (one image
// cut into equal cells, one per character code, row by row from a first
// code on). Each byte of the text is one tile of the atlas node, laid side
// by side one cell width apart: no kerning, no line breaks, no multi-byte
// characters. The Director's frame statistics are three of these.
//
// A byte without a cell in the image (below the first code or past the last
// cell) keeps its place and draws nothing.
//
// Main thread only. Initialisation fails (false, or null from create) when
// the image cannot be loaded, the cells have no area, or a configuration
// file is not of version 1 (logged "Assert failed: Unsupported version.
// Upgrade the engine version").
#pragma once

#include "engine/2d/AtlasNode.h"
#include "engine/2d/Label.h"

#include <string>

namespace tess {

class Texture2D;

class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // Uninitialised: one of the initWithString forms must follow.
    static LabelAtlas* create();
    static LabelAtlas* create(const std::string& string, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startCharMap);
    // From a char-map configuration file.
    static LabelAtlas* create(const std::string& string, const std::string& fntFile);

    ~LabelAtlas() override = default;

    // "<LabelAtlas | Tag = %d, Label = '%s'>".
    std::string getDescription() const override;
    void updateColor() override;
    void updateAtlasValues() override;
    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }

    [[nodiscard]] bool initWithString(const std::string& string, const std::string& charMapFile,
                                      int itemWidth, int itemHeight, int startCharMap);
    [[nodiscard]] bool initWithString(const std::string& string, Texture2D* texture, int itemWidth,
                                      int itemHeight, int startCharMap);
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fntFile);

protected:
    LabelAtlas() = default;

    std::string _string;
    int _mapStartChar = 0;
};

} // namespace tess
