// TextButton: a button that carries its own title text (a child text
// centred on it) and sizes itself to that title when it enters a scene:
// made without images it becomes exactly the title's size; made with
// images it becomes the title's width plus BUTTON_MARGIN by BUTTON_HIGHT.
// A button made without images marks its title node with the name
// "NoImage", which the sizing reads back. An empty title leaves the size.
//
// The eight title functions work on the child title and hide the button
// base's own title functions (which are not virtual). create returns an
// autoreleased button, or null when the button cannot be initialised.
// Main thread only.
#pragma once

#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"

#include <string>

class TextButton : public tess::ui::Button {
public:
    [[nodiscard]] static TextButton* create();
    [[nodiscard]] static TextButton* create(const std::string& normalImage, const std::string& selectedImage,
                                            const std::string& disableImage,
                                            TextureResType texType = TextureResType::LOCAL);

    ~TextButton() override = default;
    void onEnter() override;
    bool init() override;
    bool init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
              TextureResType texType) override;

    virtual void setTitleText(const std::string& text);
    virtual const std::string& getTitleText() const;
    virtual void setTitleColor(const tess::Color3B& color);
    virtual tess::Color3B getTitleColor() const;
    virtual void setTitleFontSize(float size);
    virtual float getTitleFontSize() const;
    virtual void setTitleFontName(const std::string& name);
    virtual const std::string& getTitleFontName() const;

    void updateButtonContentSize();
    void setTitlePosition(const tess::Vec2& position);
    tess::ui::Text* getTitle() const { return m_titleText; }

protected:
    TextButton() = default;

    tess::ui::Text* m_titleText = nullptr; // non-owning, a child
};
