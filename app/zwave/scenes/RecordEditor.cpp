/*
 * Judges whether a record or list from the server holds the fields a save sent, and takes a save
 * through to its success box. saveNew and saveChanged differ in the ReadBack they build;
 * saveRecord sends the request, and savingStyle hands readBack to the ask for when the answer is
 * lost. readBack goes out with that same style, so a read that loses its own answer leads to
 * another read, not to a second save.
 */
#include "app/zwave/scenes/RecordEditor.h"

#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/zwave/scenes/SceneScreens.h"
#include "engine/base/Log.h"

namespace scenes {

namespace {

// Members that hold JSON as text.
constexpr const char* kJsonTextKey = "parameters";

// Both sides of a comparison go through this, so JSON text that differs only in layout, such as
// {"a": 1} and {"a":1}, counts as equal.
std::string readAs(const MYJson::Value& value, bool jsonText) {
    return jsonText ? QelUtils::getFastString(QelUtils::getJsonFromWire(value.asString())) : value.asString();
}

} // namespace

bool recordHolds(const MYJson::Value& record, const MYJson::Value& fields) {
    if (!record.isObject()) {
        return false;
    }
    for (const std::string& key : fields.getMemberNames()) {
        const bool jsonText = key == kJsonTextKey;
        // The membership test keeps a missing member apart from one that is there but empty.
        // Members of the record that were not sent are ignored, and with no fields every object
        // matches.
        if (!record.isMember(key) || readAs(record[key], jsonText) != readAs(fields[key], jsonText)) {
            return false;
        }
    }
    return true;
}

// With id 7 "Night" before, a list of 7 "Night" and 8 "Night" gives true through 8; if 7 was "Day"
// before, 7 "Night" alone is enough. A `before` that is no array counts as empty, so any match is
// new.
bool listHoldsNew(const MYJson::Value& list, const MYJson::Value& fields, const MYJson::Value& before) {
    const auto heldBefore = [&](const MYJson::Value& record) {
        for (MYJson::ArrayIndex i = 0; before.isArray() && i < before.size(); ++i) {
            if (before[i]["id"].asUInt() == record["id"].asUInt() && recordHolds(before[i], fields)) {
                return true;
            }
        }
        return false;
    };
    for (MYJson::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        if (recordHolds(list[i], fields) && !heldBefore(list[i])) {
            return true;
        }
    }
    return false;
}

MYJson::Value sentFields(const std::string& payload, std::initializer_list<std::pair<const char*, const char*>> keys) {
    const MYJson::Value sent = QelUtils::getJsonFromWire(payload);
    MYJson::Value fields(MYJson::objectValue);
    for (const auto& [requestKey, recordKey] : keys) {
        fields[recordKey] = sent[requestKey];
    }
    return fields;
}

bool RecordEditor::saveNew(const RecordSave& save, const MYJson::Value& fields, const char* listMember) {
    ReadBack read;
    read.payload = "{}";
    read.member = listMember;
    // The earlier list is copied here, so a later setListedBefore does not change how this save is
    // judged.
    read.holds = [fields, listMember, before = m_listedBefore](const MYJson::Value& answer) {
        return listHoldsNew(answer[listMember], fields, before);
    };
    return saveRecord(save, read);
}

bool RecordEditor::saveChanged(const RecordSave& save, const MYJson::Value& fields, const std::string& readPayload,
                               const char* member) {
    ReadBack read;
    read.payload = readPayload;
    read.member = member;
    read.holds = [fields, member](const MYJson::Value& answer) { return recordHolds(answer[member], fields); };
    // The return type is spelled out because a plain lambda would return a copy, and the
    // std::function would hand on a reference to a temporary that is gone.
    read.record = [member](const MYJson::Value& answer) -> const MYJson::Value& { return answer[member]; };
    return saveRecord(save, read);
}

AskStyle RecordEditor::savingStyle(const RecordSave& save, const ReadBack& read) {
    return AskStyle::changing([this, save, read] { readBack(save, read); });
}

bool RecordEditor::saveRecord(const RecordSave& save, const ReadBack& read) {
    const bool sent = ask(
        request(save.cmd, save.payload),
        [screen = save.screen, savedKey = save.savedKey, then = save.then](const netlink::Reply& reply) {
            if (!accepted(reply)) {
                return;
            }
            tess::log("%s: saved", screen);
            showBox(savedKey, [then](tess::Ref*) { then(); });
        },
        savingStyle(save, read));
    logAsk(save.screen, save.cmd, save.payload, sent);
    return sent;
}

void RecordEditor::readBack(const RecordSave& save, const ReadBack& read) {
    const bool sent = askFor(
        request(save.readCmd, read.payload),
        [member = read.member](const netlink::Reply& reply) { return carries(reply, member); },
        [this, save, holds = read.holds, record = read.record](const netlink::Reply& reply) {
            if (!reply.ok() || !holds(reply.json)) {
                // Not made: the form stays as the person left it, over the
                // record as the server holds it now, to be saved again (or
                // the save pressed meanwhile goes).
                tess::log("%s: the server does not hold the save whose answer was lost", save.screen);
                // `record` is empty for a new record's read, so it is tested before it is called.
                // A refused read, or a member that is no object, leaves the form alone.
                if (reply.ok() && record && record(reply.json).isObject()) {
                    followRecord(record(reply.json));
                }
                tellChangeNotMade();
                return;
            }
            tess::log("%s: saved, though the answer was lost", save.screen);
            showBox(save.savedKey, [then = save.then](tess::Ref*) { then(); });
        },
        savingStyle(save, read));
    logAsk(save.screen, save.readCmd, read.payload, sent);
}

} // namespace scenes
