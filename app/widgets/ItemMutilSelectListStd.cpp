/*
 * Drives a settings row whose looks come from MultiSelectRow and whose picking is done by
 * ListViewForSelectList. loadItem stores the options, selection and callback and wires the tap to
 * openOverlay, which passes the stored state on; the ticked indexes come back through
 * selectionDone. init has to run before loadItem, because the drawing measures the row.
 */
#include "app/widgets/ItemMutilSelectListStd.h"

#include "app/common/Globals.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/widgets/ItemMutilSelectOneListStd.h"
#include "app/widgets/ListViewForSelectList.h"
#include "app/widgets/PopListView.h"
#include "engine/2d/Scene.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"

#include <memory>
#include <new>

namespace {
constexpr float kRowHeight = 100;
} // namespace

ItemMutilSelectListStd* ItemMutilSelectListStd::createItem(std::string title, std::function<void(tess::Ref*)> callback,
                                                           std::vector<std::string> options,
                                                           std::vector<int> selectedIndexes) {
    ItemMutilSelectListStd* row = create();
    if (row != nullptr) {
        row->loadItem(title, callback, options, selectedIndexes);
    }
    return row;
}

ItemMutilSelectListStd* ItemMutilSelectListStd::create() {
    return tess::initAutoreleased(new (std::nothrow) ItemMutilSelectListStd());
}

bool ItemMutilSelectListStd::init() {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    m_selectedIndexes.clear();
    m_options.clear();
    m_callback = nullptr;
    // MultiSelectRow::build places its children from this size: at a height of 100 their centres
    // lie at y 50.
    setContentSize(tess::Size(WIN_WIDTH, kRowHeight));
    setLayoutType(Type::ABSOLUTE);
    return true;
}

void ItemMutilSelectListStd::loadItem(std::string title, std::function<void(tess::Ref*)> callback,
                                      std::vector<std::string> options, std::vector<int> selectedIndexes) {
    m_selectedIndexes = selectedIndexes;
    m_options = options;
    m_callback = callback;
    MultiSelectRow::build(this, title, "select");
    addClickEventListener([this](tess::Ref*) { openOverlay(); });
    updateLayout();
}

void ItemMutilSelectListStd::openOverlay() {
    if (m_options.empty()) {
        showMessageBox(Language::GetShowStringByKey(kTextCannotConnectToModel), "", nullptr);
        return;
    }
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return;
    }
    // The deleter of keeper gives this reference back when the last copy of the closure is gone;
    // until then an answer from the overlay finds a live row.
    retain();
    std::shared_ptr<ItemMutilSelectListStd> keeper(this, [](ItemMutilSelectListStd* row) { row->release(); });
    ListViewForSelectList::addListViewOnTarget(scene, m_options, m_selectedIndexes,
                                               [keeper](std::vector<int> indexes) { keeper->selectionDone(indexes); });
}

void ItemMutilSelectListStd::selectionDone(std::vector<int> indexes) {
    // Stored before the callback runs, so getSelectedIndexes already returns the new choice inside
    // it. An empty list is stored like any other.
    m_selectedIndexes = indexes;
    updateLayout();
    // The callback may remove the row from its parent; this extra reference keeps it alive until
    // the call has returned.
    retain();
    if (m_callback) {
        m_callback(this);
    }
    release();
}

tess::ui::Layout* ItemMutilSelectListStd::getLayoutForList(const std::vector<std::string>& options,
                                                           const std::vector<int>& selectedIndexes) {
    return MultiSelectRow::listOfChosen(options, selectedIndexes);
}
