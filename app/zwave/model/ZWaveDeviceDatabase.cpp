#include "app/zwave/model/ZWaveDeviceDatabase.h"

#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/zwave/model/ZWaveData.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zwave {

namespace {

// The attribute at a position (0 the first), or null.
const TiXmlAttribute* attributeAt(const TiXmlElement& element, int position) {
    const TiXmlAttribute* attribute = element.FirstAttribute();
    for (int i = 0; attribute != nullptr && i < position; ++i) {
        attribute = attribute->Next();
    }
    return attribute;
}

// The named attribute's text, or `fallback` when it is absent.
std::string attributeOr(const TiXmlElement& element, const char* name, const std::string& fallback) {
    const char* value = element.Attribute(name);
    return value != nullptr ? std::string(value) : fallback;
}

ZWaveConfigItem itemOf(const TiXmlElement& element) {
    return ZWaveConfigItem{attributeOr(element, "label", ""), attributeOr(element, "value", "")};
}

// Reads one parameter element; false when it has no child element.
bool readParameter(const TiXmlElement& element, ZWaveConfigParameter* parameter, bool log) {
    const char* readOnly = element.Attribute("read_only");
    if (log) {
        tess::log("\n readonly = %s", readOnly != nullptr ? readOnly : "");
        tess::log("\n bRead_only = %d", readOnly != nullptr && std::strcmp(readOnly, "true") == 0 ? 1 : 0);
    }
    parameter->size = attributeOr(element, "size", "0");
    parameter->type = attributeOr(element, "type", "");
    parameter->genre = attributeOr(element, "genre", "");
    parameter->index = attributeOr(element, "index", "");
    parameter->label = attributeOr(element, "label", "");
    parameter->value = attributeOr(element, "value", "");
    parameter->read_only = attributeOr(element, "read_only", "false");
    parameter->min = attributeOr(element, "min", "");
    parameter->max = attributeOr(element, "max", "");
    parameter->units = attributeOr(element, "units", "");
    if (log) {
        tess::log("\n stdType======%s", parameter->type.c_str());
    }
    const TiXmlElement* child = element.FirstChildElement();
    if (child == nullptr) {
        return false;
    }
    if (child->FirstAttribute() == nullptr) {
        const char* help = child->GetText();
        parameter->help = help != nullptr ? help : "";
        child = child->NextSiblingElement();
    }
    for (; child != nullptr; child = child->NextSiblingElement()) {
        parameter->items.push_back(itemOf(*child));
    }
    return true;
}

// The XML reader looks a few bytes ahead inside an entity ("&#x" ...) and
// steps over a whole UTF-8 sequence from its lead byte, also past the end
// of a text that stops in one; the padding keeps those reads inside the
// buffer, where they meet a terminator.
constexpr size_t kParsePadding = 8;

std::string readResource(const std::string& path) {
    tess::FileUtils* files = tess::FileUtils::getInstance();
    if (files == nullptr) {
        return std::string();
    }
    const tess::Data data = files->getDataFromFile(path);
    if (data.isNull()) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

} // namespace

const TiXmlElement* parsedRoot(TiXmlDocument* document, const std::string& text) {
    std::string padded = text;
    padded.append(kParsePadding, '\0');
    document->Parse(padded.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return document->Error() ? nullptr : document->RootElement();
}

bool isSafeProductPath(const std::string& path) {
    if (path.empty() || path.front() == '/') {
        return false;
    }
    return path.find('\0') == std::string::npos && path.find('\\') == std::string::npos &&
           path.find("..") == std::string::npos;
}

uint64_t readDatabaseHex(const char* text) {
    return text != nullptr ? static_cast<uint64_t>(std::strtoull(text, nullptr, 16)) : 0;
}

ZWaveIndexMatches findProducts(const std::string& indexText, uint32_t manufacturerId, uint32_t productType,
                               uint32_t productId, bool logWalk) {
    ZWaveIndexMatches matches;
    TiXmlDocument document;
    const TiXmlElement* root = parsedRoot(&document, indexText);
    if (root == nullptr) {
        return matches;
    }
    matches.indexRead = true;
    for (const TiXmlElement* maker = root->FirstChildElement(); maker != nullptr;
         maker = maker->NextSiblingElement()) {
        const TiXmlAttribute* makerId = attributeAt(*maker, 0);
        if (makerId == nullptr) {
            continue;
        }
        if (logWalk) {
            tess::log("\n_______________________________________");
            tess::log("\n manufacturerId = %s\n", makerId->Value());
        }
        const bool makerMatches = readDatabaseHex(makerId->Value()) == manufacturerId;
        for (const TiXmlElement* product = maker->FirstChildElement(); product != nullptr;
             product = product->NextSiblingElement()) {
            const TiXmlAttribute* type = attributeAt(*product, 0);
            const TiXmlAttribute* id = attributeAt(*product, 1);
            if (type == nullptr || id == nullptr) {
                continue;
            }
            if (logWalk) {
                tess::log("\n productType = %s", type->Value());
                tess::log("       productId = %s", id->Value());
            }
            const TiXmlAttribute* file = attributeAt(*product, 3);
            if (!makerMatches || file == nullptr || readDatabaseHex(type->Value()) != productType ||
                readDatabaseHex(id->Value()) != productId) {
                continue;
            }
            if (!isSafeProductPath(file->ValueStr())) {
                tess::log("ZWaveDeviceDatabase: refused the product path \"%s\"", file->Value());
                ++matches.refused;
                continue;
            }
            matches.products.push_back(std::string(kDatabaseFolder) + file->ValueStr());
        }
    }
    return matches;
}

bool readProductParameters(const std::string& productText, std::vector<ZWaveConfigParameter>* parameters,
                           bool logParameters) {
    TiXmlDocument document;
    const TiXmlElement* root = parsedRoot(&document, productText);
    if (root == nullptr) {
        return false;
    }
    for (const TiXmlElement* commandClass = root->FirstChildElement(); commandClass != nullptr;
         commandClass = commandClass->NextSiblingElement()) {
        const TiXmlAttribute* number = attributeAt(*commandClass, 0);
        if (number == nullptr || std::atoi(number->Value()) != kConfigurationClass) {
            continue;
        }
        for (const TiXmlElement* element = commandClass->FirstChildElement(); element != nullptr;
             element = element->NextSiblingElement()) {
            ZWaveConfigParameter parameter;
            if (readParameter(*element, &parameter, logParameters)) {
                parameters->push_back(std::move(parameter));
            }
        }
    }
    return true;
}

ZWaveProductLookup lookUpProduct(uint32_t manufacturerId, uint32_t productType, uint32_t productId, bool log) {
    ZWaveProductLookup lookup;
    ZWaveIndexMatches matches = findProducts(readResource(kDatabaseIndex), manufacturerId, productType, productId, log);
    lookup.indexRead = matches.indexRead;
    for (const std::string& product : matches.products) {
        if (log) {
            tess::log("\n       tempXML = %s", product.c_str());
        }
        lookup.products.push_back(product);
        if (!readProductParameters(readResource(product), &lookup.parameters, log)) {
            tess::log("ZWaveDeviceDatabase: the product file %s could not be read", product.c_str());
            lookup.unreadable.push_back(product);
        }
    }
    return lookup;
}

std::string currentParameterValue(const MYJson::Value& deviceParameters, const std::string& index) {
    const int number = std::atoi(index.c_str());
    if (number < 0 || number > kLastAddressableParameter) {
        return std::string();
    }
    const MYJson::Value value =
        ZWaveData::getValue(deviceParameters, 1, kConfigurationClass, static_cast<uint8_t>(number));
    if (value.isArray() || value.isObject()) {
        return std::string();
    }
    return value.asString();
}

namespace {

constexpr double kUnbounded = 1e300;

struct NumberKind {
    const char* type;
    bool whole;
    double low;  // what the kind can carry at all
    double high;
};
constexpr NumberKind kNumberKinds[] = {
    {"byte", true, -128.0, 255.0},
    {"short", true, -32768.0, 65535.0},
    {"int", true, -2147483648.0, 4294967295.0},
    {"decimal", false, -kUnbounded, kUnbounded},
};

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The text as a number of the kind, or false.
bool readNumber(const std::string& text, bool whole, double* out) {
    const char* allowed = whole ? "+-0123456789" : "+-.eE0123456789";
    if (text.empty() || text.find_first_not_of(allowed) != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    if (whole) {
        const long long value = std::strtoll(text.c_str(), &end, 10);
        *out = static_cast<double>(value);
    } else {
        *out = std::strtod(text.c_str(), &end);
    }
    return errno == 0 && end != nullptr && *end == '\0' && std::isfinite(*out) &&
           (std::isdigit(static_cast<unsigned char>(text.back())) || text.back() == '.');
}

// A limit of the database, where it gives a readable one.
double limitOr(const std::string& text, double fallback) {
    double limit = 0;
    return readNumber(trimmed(text), false, &limit) ? limit : fallback;
}

std::string numberText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

} // namespace

std::string parameterValueProblem(const ZWaveConfigParameter& parameter, const std::string& typed) {
    for (const NumberKind& kind : kNumberKinds) {
        if (parameter.type != kind.type) {
            continue;
        }
        const double low = std::max(kind.low, limitOr(parameter.min, kind.low));
        const double high = std::min(kind.high, limitOr(parameter.max, kind.high));
        double value = 0;
        const bool read = readNumber(trimmed(typed), kind.whole, &value);
        if (read && value >= low && value <= high) {
            return "";
        }
        auto text = [](int key) { return Language::GetShowStringByKey(key); };
        if (low <= high && std::fabs(low) < kUnbounded && std::fabs(high) < kUnbounded) {
            return text(kind.whole ? kTextEnterWholeNumberFrom : kTextEnterNumberFrom) + numberText(low) +
                   text(kTextEnterNumberTo) + numberText(high) +
                   text(kind.whole ? kTextEnterWholeNumberEnd : kTextEnterNumberEnd);
        }
        return text(kind.whole ? kTextEnterWholeNumber : kTextEnterNumber);
    }
    return "";
}

} // namespace zwave
