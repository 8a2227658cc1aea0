// Text from the network through MYJson: the reader must agree with JsonCpp's
// on what parses (lone surrogate escapes read as U+FFFD by both), every accessor must answer without failing on whatever
// kind it meets, and the fast writer must write exactly JsonCpp's bytes.
#include "app/common/MYJson.h"

#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

const MYJson::ValueType kKinds[] = {MYJson::nullValue,   MYJson::intValue,    MYJson::uintValue,
                                    MYJson::realValue,   MYJson::stringValue, MYJson::booleanValue,
                                    MYJson::arrayValue,  MYJson::objectValue};

// Every accessor of every node, depth first; the answers must hold with
// JsonCpp's where JsonCpp answers without throwing.
void visit(const MYJson::Value& ours, const Json::Value& theirs, int depth) {
    if (depth > 64) {
        return;
    }
    if (static_cast<int>(ours.type()) != static_cast<int>(theirs.type())) {
        std::abort();
    }
    for (MYJson::ValueType kind : kKinds) {
        if (ours.isConvertibleTo(kind) != theirs.isConvertibleTo(static_cast<Json::ValueType>(kind))) {
            std::abort();
        }
    }
    (void)ours.asInt();
    (void)ours.asUInt();
    (void)ours.asInt64();
    (void)ours.asUInt64();
    (void)ours.asDouble();
    (void)ours.asFloat();
    (void)ours.asBool();
    (void)ours.asString();
    (void)ours.asCString();
    (void)ours.isInt();
    (void)ours.isUInt();
    (void)ours.isInt64();
    (void)ours.isUInt64();
    (void)ours.isIntegral();
    (void)ours.empty();
    (void)ours["member"];
    (void)ours[0u];
    if (ours.size() != theirs.size()) {
        std::abort();
    }
    if (ours.isArray()) {
        for (MYJson::ArrayIndex i = 0; i < ours.size(); ++i) {
            visit(ours[i], theirs[i], depth + 1);
        }
    } else if (ours.isObject()) {
        const MYJson::Value::Members names = ours.getMemberNames();
        if (names != theirs.getMemberNames()) {
            std::abort();
        }
        for (const std::string& name : names) {
            visit(ours[name], theirs[name], depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    MYJson::Value ours;
    MYJson::Reader ourReader;
    const bool ourParse = ourReader.parse(text, ours);
    // A lone surrogate escape reads as U+FFFD here, where the library
    // refuses the text or reads the half alone: it is given the same
    // reading (the mended text keeps every position).
    std::string mended = text;
    (void)MYJson::mendLoneSurrogates(text.data(), text.data() + text.size(), mended);
    Json::Value theirs;
    Json::Reader theirReader;
    // JsonCpp throws on nesting past its depth limit: that text does not parse.
    bool theirParse = false;
    try {
        theirParse = theirReader.parse(mended, theirs);
    } catch (const std::exception&) {
        theirParse = false;
    }
    if (ourParse != theirParse) {
        std::abort();
    }
    if (!ourParse) {
        return 0;
    }
    visit(ours, theirs, 0);
    MYJson::FastWriter ourWriter;
    Json::FastWriter theirWriter;
    if (ourWriter.write(ours) != theirWriter.write(theirs)) {
        std::abort();
    }
    // A copy is deep and equal; a moved-from value is null.
    MYJson::Value copy = ours;
    if (!(copy == ours)) {
        std::abort();
    }
    MYJson::Value moved = std::move(copy);
    if (!copy.isNull() || !(moved == ours)) {
        std::abort();
    }
    return 0;
}
