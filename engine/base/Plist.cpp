#include "engine/base/Plist.h"

#include "engine/base/Base64.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace tess::plist {

namespace {

const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
const char kFooter[] = "</plist>\n";

// Data blocks are Base64 text, white space allowed between the groups.
bool decodeData(const std::string& text, std::string* bytes) {
    bytes->clear();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        return true;
    }
    unsigned char* decoded = nullptr;
    int length = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<unsigned int>(text.size()), &decoded);
    if (decoded == nullptr) {
        return false;
    }
    bytes->assign(reinterpret_cast<const char*>(decoded), static_cast<size_t>(length));
    std::free(decoded);
    return true;
}

std::string encodeData(const std::string& bytes) {
    char* text = nullptr;
    base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned int>(bytes.size()), &text);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// Every text node under the element, joined (entities already resolved).
std::string textOf(const tinyxml2::XMLElement* element) {
    std::string text;
    for (const tinyxml2::XMLNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (const tinyxml2::XMLText* piece = child->ToText()) {
            text += piece->Value();
        }
    }
    return text;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool parseInteger(const std::string& raw, int64_t* out) {
    std::string text = trimmed(raw);
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    if (begin != end && *begin == '-') {
        int64_t value = 0;
        auto result = std::from_chars(begin, end, value);
        if (result.ec != std::errc() || result.ptr != end) {
            return false;
        }
        *out = value;
        return true;
    }
    // Unsigned 64-bit values are valid too; they keep their bit pattern.
    uint64_t value = 0;
    auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end || begin == end) {
        return false;
    }
    *out = static_cast<int64_t>(value);
    return true;
}

bool parseReal(const std::string& raw, double* out) {
    std::string text = trimmed(raw);
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    if (begin == end) {
        return false;
    }
    auto result = std::from_chars(begin, end, *out);
    return result.ec == std::errc() && result.ptr == end;
}

bool parseElement(const tinyxml2::XMLElement* element, Node* node, size_t depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    const char* name = element->Name();
    if (std::strcmp(name, "string") == 0) {
        node->kind = Node::Kind::STRING;
        node->text = textOf(element);
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        node->kind = Node::Kind::INTEGER;
        return parseInteger(textOf(element), &node->integer);
    }
    if (std::strcmp(name, "real") == 0) {
        node->kind = Node::Kind::REAL;
        return parseReal(textOf(element), &node->real);
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        node->kind = Node::Kind::BOOLEAN;
        node->boolean = name[0] == 't';
        return element->FirstChildElement() == nullptr;
    }
    if (std::strcmp(name, "date") == 0) {
        node->kind = Node::Kind::DATE;
        node->text = trimmed(textOf(element));
        return true;
    }
    if (std::strcmp(name, "data") == 0) {
        node->kind = Node::Kind::DATA;
        return decodeData(textOf(element), &node->text);
    }
    if (std::strcmp(name, "array") == 0) {
        node->kind = Node::Kind::ARRAY;
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            node->array.emplace_back();
            if (!parseElement(child, &node->array.back(), depth + 1)) {
                return false;
            }
        }
        return true;
    }
    if (std::strcmp(name, "dict") == 0) {
        node->kind = Node::Kind::DICT;
        for (const tinyxml2::XMLElement* key = element->FirstChildElement(); key;
             key = key->NextSiblingElement()) {
            const tinyxml2::XMLElement* value = key->NextSiblingElement();
            if (std::strcmp(key->Name(), "key") != 0 || value == nullptr) {
                return false;
            }
            node->dict.emplace_back(textOf(key), Node());
            if (!parseElement(value, &node->dict.back().second, depth + 1)) {
                return false;
            }
            key = value;
        }
        return true;
    }
    return false;
}

void escapeInto(const std::string& text, std::string* out) {
    for (char c : text) {
        switch (c) {
        case '&': *out += "&amp;"; break;
        case '<': *out += "&lt;"; break;
        case '>': *out += "&gt;"; break;
        case '\r': *out += "&#13;"; break;
        default: *out += c; break;
        }
    }
}

std::string realText(double value) {
    if (value != value) {
        return "nan";
    }
    if (value == 1.0 / 0.0) {
        return "+infinity";
    }
    if (value == -1.0 / 0.0) {
        return "-infinity";
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void serializeInto(const Node& node, size_t depth, std::string* out) {
    std::string indent(depth, '\t');
    auto simple = [&](const char* tag, const std::string& content) {
        *out += indent + "<" + tag + ">";
        escapeInto(content, out);
        *out += std::string("</") + tag + ">\n";
    };
    switch (node.kind) {
    case Node::Kind::STRING: simple("string", node.text); break;
    case Node::Kind::INTEGER: simple("integer", std::to_string(node.integer)); break;
    case Node::Kind::REAL: simple("real", realText(node.real)); break;
    case Node::Kind::BOOLEAN: *out += indent + (node.boolean ? "<true/>\n" : "<false/>\n"); break;
    case Node::Kind::DATE: simple("date", node.text); break;
    case Node::Kind::DATA: simple("data", encodeData(node.text)); break;
    case Node::Kind::ARRAY:
        if (node.array.empty()) {
            *out += indent + "<array/>\n";
            break;
        }
        *out += indent + "<array>\n";
        for (const Node& element : node.array) {
            serializeInto(element, depth + 1, out);
        }
        *out += indent + "</array>\n";
        break;
    case Node::Kind::DICT:
        if (node.dict.empty()) {
            *out += indent + "<dict/>\n";
            break;
        }
        *out += indent + "<dict>\n";
        for (const auto& [key, value] : node.dict) {
            *out += indent + "\t<key>";
            escapeInto(key, out);
            *out += "</key>\n";
            serializeInto(value, depth + 1, out);
        }
        *out += indent + "</dict>\n";
        break;
    }
}

} // namespace

bool parse(const char* bytes, size_t length, Node* root) {
    if (bytes == nullptr || length == 0) {
        return false;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(bytes, length) != tinyxml2::XML_SUCCESS) {
        return false;
    }
    const tinyxml2::XMLElement* top = document.RootElement();
    if (top == nullptr) {
        return false;
    }
    // The usual form wraps the value in <plist>; a bare value is read too.
    if (std::strcmp(top->Name(), "plist") == 0) {
        top = top->FirstChildElement();
        if (top == nullptr || top->NextSiblingElement() != nullptr) {
            return false;
        }
    }
    Node parsed;
    if (!parseElement(top, &parsed, 0)) {
        return false;
    }
    *root = std::move(parsed);
    return true;
}

std::string serialize(const Node& root) {
    std::string out = kHeader;
    serializeInto(root, 0, &out);
    out += kFooter;
    return out;
}

bool toValue(const Node& node, Value* out) {
    switch (node.kind) {
    case Node::Kind::STRING: *out = Value(node.text); return true;
    case Node::Kind::BOOLEAN: *out = Value(node.boolean); return true;
    case Node::Kind::REAL: *out = Value(node.real); return true;
    case Node::Kind::INTEGER:
        // Wider integers keep their low 32 bits.
        *out = Value(static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(node.integer))));
        return true;
    case Node::Kind::DICT: {
        ValueMap map;
        for (const auto& [key, child] : node.dict) {
            Value value;
            if (toValue(child, &value)) {
                map[key] = std::move(value);
            }
        }
        *out = Value(std::move(map));
        return true;
    }
    case Node::Kind::ARRAY: {
        ValueVector vector;
        for (const Node& child : node.array) {
            Value value;
            if (toValue(child, &value)) {
                vector.push_back(std::move(value));
            }
        }
        *out = Value(std::move(vector));
        return true;
    }
    case Node::Kind::DATE:
    case Node::Kind::DATA: return false;
    }
    return false;
}

bool fromValue(const Value& value, Node* out) {
    *out = Node();
    switch (value.getType()) {
    case Value::Type::MAP:
        out->kind = Node::Kind::DICT;
        for (const auto& [key, child] : value.asValueMap()) {
            Node node;
            if (fromValue(child, &node)) {
                out->dict.emplace_back(key, std::move(node));
            }
        }
        return true;
    case Value::Type::FLOAT:
        out->kind = Node::Kind::REAL;
        out->real = static_cast<double>(value.asFloat());
        return true;
    case Value::Type::DOUBLE:
        out->kind = Node::Kind::REAL;
        out->real = value.asDouble();
        return true;
    case Value::Type::BOOLEAN:
        out->kind = Node::Kind::BOOLEAN;
        out->boolean = value.asBool();
        return true;
    case Value::Type::INTEGER:
        out->kind = Node::Kind::INTEGER;
        out->integer = value.asInt();
        return true;
    case Value::Type::STRING:
        out->kind = Node::Kind::STRING;
        out->text = value.asString();
        return true;
    case Value::Type::VECTOR:
        out->kind = Node::Kind::ARRAY;
        for (const Value& child : value.asValueVector()) {
            Node node;
            if (fromValue(child, &node)) {
                out->array.push_back(std::move(node));
            }
        }
        return true;
    case Value::Type::NONE:
    case Value::Type::BYTE:
    case Value::Type::INT_KEY_MAP: return false;
    }
    return false;
}

} // namespace tess::plist
