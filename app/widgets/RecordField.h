// RecordField: one field of a form filled from a record that may change
// by another road while the form is open (a sign-in's lists, a push, a
// read of another page). The field follows the record until the person
// changes it; a save made from the fields then carries the person's own
// changes over the record as it is now, never a value the record no
// longer holds.
//
// The field is the person's once its value differs from the record's as
// the form last showed it (typing that value again gives it back to the
// record). A plain value kept beside the form's cell; main thread, as the
// forms are.
#pragma once

#include <string>
#include <utility>

class ItemPopEditBox;
class ItemSelectListStd;
class ItemSwitchButtonStd;
class UIEditCellButton;
namespace tess::ui {
class Slider;
}
class UIEditInfoCellLayout;

namespace widgets {

template <typename Value>
class RecordField {
public:
    RecordField() = default;
    // The record's value the field was filled with.
    explicit RecordField(Value shown) : m_shown(std::move(shown)) {}

    // Whether the field's value is the person's own.
    [[nodiscard]] bool edited(const Value& field) const { return !(field == m_shown); }

    // The record now holds `record`: what the field shows from now on (the
    // person's own value, or the record's).
    [[nodiscard]] Value follow(const Value& field, Value record) {
        Value shown = edited(field) ? field : record;
        m_shown = std::move(record);
        return shown;
    }

    [[nodiscard]] const Value& shown() const { return m_shown; }

private:
    Value m_shown{};
};

// follow on the form's cell that shows the field (a text, a switch, a
// choice's position): the cell is set only when what it shows changes;
// true then. A null cell: nothing, false.
bool followCell(RecordField<std::string>& field, ItemPopEditBox* cell, const std::string& record);
bool followCell(RecordField<std::string>& field, UIEditInfoCellLayout* cell, const std::string& record);
bool followCell(RecordField<bool>& field, ItemSwitchButtonStd* cell, bool record);
bool followCell(RecordField<int>& field, ItemSelectListStd* cell, int record);
// A pick cell showing one of its entries by key: a key the cell does not
// offer shows as no choice ("-1", no text), as the cell is built.
bool followCell(RecordField<std::string>& field, UIEditCellButton* cell, const std::string& key);
// A slider: the record's value as the slider shows it (within 0 and its
// maximum).
bool followCell(RecordField<int>& field, tess::ui::Slider* slider, int percent);

} // namespace widgets
