// The scene editor's security operations: the level pick list (create or
// change), the row with its level text and delete image. A level is
// stored with its fixed English name whatever the interface language.
#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/zwave/scenes/SceneEditLayout.h"
#include "app/zwave/scenes/SceneScreens.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

namespace {

constexpr float kTitleY = 125;

} // namespace

// Each row carries the level twice: as its tag, the number stored in "arm_level", and as its name,
// the fixed name stored in "arm_level_name". The displayed text is a third, translated one that
// never reaches the stored data. Both callers read tag and name from the picked row.
void SceneEditLayout::popLevels(std::function<void(tess::ui::Widget* picked)> picked) {
    std::vector<scenes::PickRow> rows;
    for (int level = 1; level <= scenes::kLevelCount; ++level) {
        rows.push_back({scenes::text(scenes::levelText(level)), scenes::levelName(level), level});
    }
    // This list concerns no device, so an entry left by an earlier Z-Wave pick list must go.
    m_pickDevices.clear();
    scenes::openPickList(scenes::kScenePickList, rows, picked);
}

void SceneEditLayout::popSecurityScene() {
    popLevels([this](tess::ui::Widget* row) {
        t_SceneOperation operation;
        operation.type = scenes::kSecurityOperation;
        operation.data = MYJson::Value(MYJson::objectValue);
        operation.data["arm_level"] = row->getTag();
        operation.data["arm_level_name"] = row->getName();
        m_operations.push_back(operation);
        tess::log("SceneEditLayout: security operation %s added", row->getName().c_str());
        loadLayout();
    });
}

void SceneEditLayout::addItemSecurity(unsigned int index, MYJson::Value data) {
    tess::ui::Layout* row = operationRow(index, scenes::text(kTextSecurity), kTitleY);
    if (row == nullptr) {
        return;
    }
    row->setName("security");
    // Data that is not an object reads as level 0, which lies outside 1 to kLevelCount: the row is
    // then drawn with an empty value text and the case is logged.
    const unsigned int level = data.isObject() ? data["arm_level"].asUInt() : 0;
    std::string shown = data.isObject() ? data["arm_level_name"].asString() : "";
    if (level >= 1 && level <= scenes::kLevelCount) {
        // A known level shows its translated text in place of the stored name; the stored name
        // shows only for a number outside the range.
        shown = scenes::text(scenes::levelText(static_cast<int>(level)));
    } else {
        tess::log("error 2938 : Security error");
    }
    tapArea(row, scenes::text(kTextArmLevel), shown, [this, index](tess::Ref* sender) {
        // Kept alive by the pick list: a reply may rebuild the rows meanwhile.
        tess::RefPtr<tess::Node> area(dynamic_cast<tess::Node*>(sender));
        popLevels([this, index, area](tess::ui::Widget* picked) {
            // Looked up again by index and type when the pick arrives, since the operations may
            // have changed while the list was open; null means there is nothing to change.
            t_SceneOperation* operation = operationAt(index, scenes::kSecurityOperation);
            if (operation == nullptr) {
                return;
            }
            if (!operation->data.isObject()) {
                operation->data = MYJson::Value(MYJson::objectValue);
            }
            operation->data["arm_level"] = picked->getTag();
            operation->data["arm_level_name"] = picked->getName();
            tess::log("SceneEditLayout: security operation %u set to %s", index, picked->getName().c_str());
            if (auto* value = dynamic_cast<tess::ui::Text*>(area ? area->getChildByName("value") : nullptr)) {
                value->setString(scenes::text(scenes::levelText(picked->getTag())));
            }
        });
    });
    finishRow(row);
}
