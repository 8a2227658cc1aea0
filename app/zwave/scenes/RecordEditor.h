// RecordEditor: the save of the scene and trigger editors, whose record the
// server keeps (a scene added with 101 or changed with 103, a trigger with
// 105 or 107).
//
// The save's answer shows the success box, whose close leaves for the
// editor's list; a refusal shows the "failed" box and the form stays. When
// the link leaves the connection the save went out on, its answer is lost
// though the server may have carried it out: once signed in again (while
// the editor is shown) the editor reads what the server holds instead of
// sending the save again, and goes on as on the answer when the record is
// there, or says it could not be saved ("Oops! Please Try Again.")
// with the form kept for another try. What tells that the server holds the
// save is the read's (ReadBack): a new record by its fields, one the
// editor's list did not show as it is now (a new id, or an id the list
// showed with other fields: servers that number from the highest id give a
// deleted record's id again), a changed one by its fields. A changed
// record the read finds without the save is the server's as it is now
// (changed elsewhere, maybe): the editor follows it in the fields the
// person left (followRecord), so the next save carries the person's own
// changes over it.
//
// Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/widgets/BaseLayout.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace scenes {

// The fields of a record as the server's lists and records carry them
// (its key names: "name", "parameters", "scene_id", "is_activated"), and
// whether a record holds them: every key's value the same, the JSON text of
// "parameters" by what it reads as (the server may write it otherwise).
[[nodiscard]] bool recordHolds(const MYJson::Value& record, const MYJson::Value& fields);
// Whether the list holds a record with the fields that `before` (the
// records there before the save, as the list carried them) did not: its
// "id" not among them, or there with other fields.
[[nodiscard]] bool listHoldsNew(const MYJson::Value& list, const MYJson::Value& fields, const MYJson::Value& before);

// The fields a save request (its payload, JSON text) sends, under the
// server's key names: each pair is (the request's key, the record's key).
[[nodiscard]] MYJson::Value sentFields(const std::string& payload,
                                       std::initializer_list<std::pair<const char*, const char*>> keys);

// One save of an editor.
struct RecordSave {
    const char* screen = "";
    uint8_t cmd = 0;
    std::string payload;
    uint8_t readCmd = 0;        // the read that settles it (98 or 106)
    int savedKey = 0;           // the success box's text
    std::function<void()> then; // when the success box closes
};

// A list's records as the server's list carried them (each its `record`),
// as one array.
template <typename Records>
[[nodiscard]] MYJson::Value recordsOf(const Records& records) {
    MYJson::Value list(MYJson::arrayValue);
    for (const auto& record : records) {
        list.append(record.record);
    }
    return list;
}

class RecordEditor : public BaseLayout {
public:
    // The records the server held when the editor was opened (its list's,
    // as the list carried them), none of which is the one a lost answer to
    // an add may have made.
    void setListedBefore(MYJson::Value records) { m_listedBefore = std::move(records); }

protected:
    // Sends the save of a new record; a lost answer is settled by the list
    // (readCmd "{}", its `listMember`): saved when it holds a record with
    // the fields that was not listed so before. False when nothing
    // went.
    bool saveNew(const RecordSave& save, const MYJson::Value& fields, const char* listMember);
    // Sends the save of a changed record; a lost answer is settled by the
    // record (readCmd with `readPayload`, its `member`): saved when it holds
    // the fields.
    bool saveChanged(const RecordSave& save, const MYJson::Value& fields, const std::string& readPayload,
                     const char* member);
    // The record as the server holds it now, read after a lost save that it
    // does not hold: the fields the person has not changed take it.
    virtual void followRecord(const MYJson::Value& record) { (void)record; }

private:
    // The read that settles a save whose answer went with the connection:
    // its payload, the member its answer carries, and whether that answer
    // (accepted) holds the save.
    struct ReadBack {
        std::string payload;
        const char* member = "";
        std::function<bool(const MYJson::Value& answer)> holds;
        // The answer's record, for a changed record's read (null for a list).
        std::function<const MYJson::Value&(const MYJson::Value& answer)> record;
    };
    bool saveRecord(const RecordSave& save, const ReadBack& read);
    void readBack(const RecordSave& save, const ReadBack& read);
    AskStyle savingStyle(const RecordSave& save, const ReadBack& read);

    MYJson::Value m_listedBefore{MYJson::arrayValue};
};

} // namespace scenes
