#include "app/widgets/RecordField.h"

#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "engine/ui/UISlider.h"

#include <algorithm>

namespace widgets {

namespace {

constexpr const char* kNoPick = "-1";

bool offers(const UIEditCellButton* cell, const std::string& key) {
    const std::vector<PopItemData>& items = cell->getPopItems();
    return std::any_of(items.begin(), items.end(), [&key](const PopItemData& item) { return item.key == key; });
}

// The cell's value read and, when following the record changes it, written.
template <typename Value, typename Read, typename Write>
bool followed(RecordField<Value>& field, Value record, const Read& read, const Write& write) {
    const Value current = read();
    const Value shown = field.follow(current, std::move(record));
    if (shown == current) {
        return false;
    }
    write(shown);
    return true;
}

} // namespace

bool followCell(RecordField<std::string>& field, ItemPopEditBox* cell, const std::string& record) {
    return cell != nullptr && followed(field, record, [cell] { return cell->getString(); },
                                       [cell](const std::string& shown) { cell->setString(shown); });
}

bool followCell(RecordField<std::string>& field, UIEditInfoCellLayout* cell, const std::string& record) {
    return cell != nullptr && followed(field, record, [cell] { return cell->getEditBoxText(); },
                                       [cell](const std::string& shown) { cell->setEditBoxText(shown); });
}

bool followCell(RecordField<bool>& field, ItemSwitchButtonStd* cell, bool record) {
    return cell != nullptr && followed(field, record, [cell] { return cell->getState(); },
                                       [cell](bool shown) { cell->setSelStatus(shown); });
}

bool followCell(RecordField<int>& field, ItemSelectListStd* cell, int record) {
    return cell != nullptr && followed(field, record, [cell] { return cell->getState(); },
                                       [cell](int shown) { cell->setSelect(shown); });
}

bool followCell(RecordField<std::string>& field, UIEditCellButton* cell, const std::string& key) {
    if (cell == nullptr) {
        return false;
    }
    return followed(field, offers(cell, key) ? key : std::string(kNoPick),
                    [cell] { return cell->getPopItemData().key; },
                    [cell](const std::string& shown) {
                        if (offers(cell, shown)) {
                            cell->setSelectPopItem(shown);
                        } else {
                            cell->setSelectPopItemData(PopItemData{kNoPick, ""});
                        }
                    });
}

bool followCell(RecordField<int>& field, tess::ui::Slider* slider, int percent) {
    return slider != nullptr && followed(field, std::clamp(percent, 0, slider->getMaxPercent()),
                                         [slider] { return slider->getPercent(); },
                                         [slider](int shown) { slider->setPercent(shown); });
}

} // namespace widgets
