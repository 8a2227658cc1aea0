#include "app/camerasettings/CameraRecordFollow.h"

#include "app/account/AccountData.h"
#include "app/widgets/UIEditCellButton.h"
#include "engine/ui/UISlider.h"

#include <algorithm>

namespace camerasettings {

namespace {

constexpr const char* kNoPick = "-1";

} // namespace

bool sameListedFields(const strTag_Camera_Info& a, const strTag_Camera_Info& b) {
    return a.id == b.id && a.name == b.name && a.username == b.username && a.password == b.password &&
           a.ipAddress == b.ipAddress && a.rtspPort == b.rtspPort && a.parameters == b.parameters &&
           a.addrId == b.addrId && a.hubId == b.hubId;
}

void takeListedFields(const strTag_Camera_Info& listed, strTag_Camera_Info& copy) {
    copy.name = listed.name;
    copy.username = listed.username;
    copy.password = listed.password;
    copy.ipAddress = listed.ipAddress;
    copy.rtspPort = listed.rtspPort;
    copy.parameters = listed.parameters;
    copy.addrId = listed.addrId;
    copy.hubId = listed.hubId;
}

strTag_Camera_Info listedCamera(uint32_t id) {
    if (id == 0) {
        return strTag_Camera_Info();
    }
    strTag_Camera_Info listed = AccountData::getInstance()->getCameraInfoByID(id);
    if (listed.id != id) {
        return strTag_Camera_Info();
    }
    return listed;
}

namespace {

bool offers(const UIEditCellButton* cell, const std::string& key) {
    const std::vector<PopItemData>& items = cell->getPopItems();
    return std::any_of(items.begin(), items.end(), [&key](const PopItemData& item) { return item.key == key; });
}

} // namespace

std::string pickShown(const UIEditCellButton* cell, const std::string& key) {
    return cell != nullptr && offers(cell, key) ? key : std::string(kNoPick);
}

bool followPick(widgets::RecordField<std::string>& field, UIEditCellButton* cell, const std::string& key) {
    if (cell == nullptr) {
        return false;
    }
    const std::string current = cell->getPopItemData().key;
    const std::string shown = field.follow(current, pickShown(cell, key));
    if (shown == current) {
        return false;
    }
    if (offers(cell, shown)) {
        cell->setSelectPopItem(shown);
    } else {
        cell->setSelectPopItemData(PopItemData{kNoPick, ""});
    }
    return true;
}

bool followSlider(widgets::RecordField<int>& field, tess::ui::Slider* slider, int percent) {
    if (slider == nullptr) {
        return false;
    }
    const int current = slider->getPercent();
    const int shown = field.follow(current, std::clamp(percent, 0, slider->getMaxPercent()));
    if (shown == current) {
        return false;
    }
    slider->setPercent(shown);
    return true;
}

int choiceShown(int index, int count) { return count <= 0 ? -1 : std::clamp(index, 0, count - 1); }

} // namespace camerasettings
