// HubListItem: one camera row of the hub screen's main page: the camera
// icon, the name, the kind right after it (this device, or the camera's
// address) and the status word at the right, over a separator line.
//
// create returns the row autoreleased, or null. The text pointers are
// non-owning (children of the row); each setter does nothing when its text
// is missing. Main thread only.
#pragma once

#include "engine/ui/UILayout.h"

#include <string>

namespace tess::ui {
class Text;
}

class HubListItem : public tess::ui::Layout {
public:
    static constexpr float kNameOffset = 64;   // from UI_MARGIN to the name
    static constexpr float kTypeGap = 10;      // from the name to the type
    static constexpr unsigned char kLineOpacity = 100;
    // Kept at the right for the status word (cut to it with "..."): name
    // and type end before it, cut with "..." when they would run into it.
    static constexpr float kStatusRoom = 120;

    [[nodiscard]] static HubListItem* create(tess::Size size);
    ~HubListItem() override = default;

    using tess::ui::Layout::init;
    virtual bool init(tess::Size size);

    void setName(std::string& name);
    void setStatus(std::string status);
    // Places the type right after the name (cut when the two would reach
    // the status word).
    void setTypeString(std::string type);

    tess::ui::Text* getNameText() const { return m_nameText; }
    tess::ui::Text* getStatusText() const { return m_statusText; }
    tess::ui::Text* getTypeText() const { return m_typeText; }

protected:
    HubListItem() = default;

private:
    // Shows the three texts given, each fitted to its room.
    void fitTexts();

    tess::ui::Text* m_nameText = nullptr;   // children of the row
    tess::ui::Text* m_statusText = nullptr;
    tess::ui::Text* m_typeText = nullptr;
    std::string m_name; // what the texts were given, whole
    std::string m_status;
    std::string m_type;
};
