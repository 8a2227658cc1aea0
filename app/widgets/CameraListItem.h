// CameraListItem: a list row with a camera name and an arrow image at the
// right, on a white background that shows faintly while the row is
// selected. A tap on the row runs the select callback (given to create), a
// tap on the arrow the delete callback, each with the row. The owner sets
// the look: normal (0), disabled (1: no taps, dimmed), selected (2).
//
// create returns an autoreleased row, or null when the layout cannot be
// initialised. Main thread only.
#pragma once

#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>

class CameraListItem : public tess::ui::Layout {
public:
    enum ItemType : int { NORMAL = 0, DISABLED = 1, SELECTED = 2 };

    [[nodiscard]] static CameraListItem* create(tess::Size size, std::string name,
                                                const std::function<void(tess::Ref*)>& callback);
    ~CameraListItem() override = default;

    virtual bool init(tess::Size size, const std::function<void(tess::Ref*)>& callback);
    void loadLayout(const std::function<void(tess::Ref*)>& callback);
    void setItemType(ItemType type);
    int getItemType() const { return m_itemType; }
    void unSelectItem();
    void updateNameText(std::string name);
    std::string getNameText();
    void adddeleteClickCallback(const std::function<void(tess::Ref*)>& callback) { m_deleteCallback = callback; }
    void selectButtonCallback(tess::Ref* sender);
    void deletebuttonCallback(tess::Ref* sender);

    tess::ui::ImageView* getDeleteImage() const { return m_deleteImage; }
    tess::ui::Text* getNameWidget() const { return m_nameText; }

protected:
    CameraListItem() = default;
    using tess::ui::Layout::init;

    int m_itemType = -1;
    tess::ui::Text* m_nameText = nullptr;         // non-owning
    tess::ui::ImageView* m_deleteImage = nullptr; // non-owning
    std::string m_nameWhole;                      // the name given, whole
    std::function<void(tess::Ref*)> m_selectCallback;
    std::function<void(tess::Ref*)> m_deleteCallback;
};
