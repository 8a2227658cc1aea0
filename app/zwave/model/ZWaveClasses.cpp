// The device-class table read from the class file of the resources, its
// two command-class queries, and the configuration suggestions by generic
// device class.
//
// The file: a root element; below it "Generic", "Role" and "DeviceType"
// elements (any other name is skipped), and "Specific" elements below each
// "Generic". An element's key is its first attribute, whatever its name,
// read as hexadecimal; "command_classes" lists hexadecimal command classes
// separated by ",". An element without any attribute has no key and gives
// no row.
#include "app/zwave/model/ZWaveData.h"

#include "app/zwave/model/ZWaveDeviceDatabase.h"
#include "app/zwave/model/ZWaveHex.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

constexpr const char* kCommandClasses = "command_classes";

// The row of one element, or false when the element has no key.
bool rowOf(const TiXmlElement& element, ZWaveData::t_ClassIds* row) {
    const TiXmlAttribute* first = element.FirstAttribute();
    if (first == nullptr) {
        return false;
    }
    row->kind = element.ValueStr();
    row->key = zwave::readHex(first->ValueStr());
    const char* classes = element.Attribute(kCommandClasses);
    row->commandClasses = classes != nullptr ? classes : "";
    return true;
}

// The pieces of a command-class text between its commas; "" is one empty piece.
std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

const TiXmlElement* rootOf(const TiXmlDocument* document) {
    return document != nullptr ? document->RootElement() : nullptr;
}

} // namespace

void ZWaveData::loadClassTable(const std::string& text) {
    m_classDocument = std::make_unique<TiXmlDocument>();
    m_classIds.clear();
    if (zwave::parsedRoot(m_classDocument.get(), text) == nullptr) {
        return;
    }
    parsingAnyXML("Generic");
    parsingAnyXML("Role");
    parsingAnyXML("DeviceType");
    parsingSpecificXML("Generic", "Specific");
}

void ZWaveData::parsingAnyXML(const std::string& name) {
    const TiXmlElement* root = rootOf(m_classDocument.get());
    if (root == nullptr) {
        return;
    }
    for (const TiXmlElement* element = root->FirstChildElement(name); element != nullptr;
         element = element->NextSiblingElement(name)) {
        t_ClassIds row;
        if (rowOf(*element, &row)) {
            m_classIds.push_back(std::move(row));
        }
    }
}

void ZWaveData::parsingSpecificXML(const std::string& outer, const std::string& inner) {
    const TiXmlElement* root = rootOf(m_classDocument.get());
    if (root == nullptr) {
        return;
    }
    for (const TiXmlElement* parent = root->FirstChildElement(outer); parent != nullptr;
         parent = parent->NextSiblingElement(outer)) {
        const TiXmlAttribute* parentKey = parent->FirstAttribute();
        for (const TiXmlElement* element = parent->FirstChildElement(inner); element != nullptr;
             element = element->NextSiblingElement(inner)) {
            t_ClassIds row;
            if (!rowOf(*element, &row)) {
                continue;
            }
            row.parentKind = outer;
            row.genericKey = parentKey != nullptr ? zwave::readHex(parentKey->ValueStr()) : 0;
            m_classIds.push_back(std::move(row));
        }
    }
}

void ZWaveData::readAny(uint32_t key, const std::string& kind) {
    for (const t_ClassIds& row : m_classIds) {
        if (row.kind == kind && row.key == key) {
            (void)uniquee(splitAtCommas(row.commandClasses));
        }
    }
}

void ZWaveData::readSpecific(uint32_t genericKey, uint32_t specificKey, const std::string& outerKind,
                             const std::string& innerKind) {
    for (const t_ClassIds& row : m_classIds) {
        if (row.parentKind == outerKind && row.genericKey == genericKey && row.kind == innerKind &&
            row.key == specificKey) {
            (void)uniquee(splitAtCommas(row.commandClasses));
        }
    }
}

std::vector<uint32_t> ZWaveData::uniquee(std::vector<std::string> pieces) {
    for (const std::string& piece : pieces) {
        m_commandClassSet.push_back(zwave::readHex(piece));
    }
    std::sort(m_commandClassSet.begin(), m_commandClassSet.end());
    m_commandClassSet.erase(std::unique(m_commandClassSet.begin(), m_commandClassSet.end()), m_commandClassSet.end());
    return m_commandClassSet;
}

std::string getConfigUI(uint32_t genericClass) {
    switch (genericClass) {
    case 0x07: // notification sensor
    case 0x20: // binary sensor
    case 0x21: // multilevel sensor
    case 0xA1: // alarm sensor
        return R"([{"name":"Motion Sensor","icon":8,"models":[8,100]},)"
               R"({"name":"Contact Sensor","icon":7,"models":[7,100]},)"
               R"({"name":"Other Sensor","icon":98,"models":[98,100]}])";
    case 0x08: // thermostat
        return R"([{"name":"Thermostat","icon":6,"models":[6,100]}])";
    case 0x10: // binary switch
        return R"([{"name":"On Off Switch","icon":1,"models":[1]},{"name":"On Off Light","icon":3,"models":[3]}])";
    case 0x11: // multilevel switch
        return R"([{"name":"Multiple Level Switch","icon":2,"models":[2]},)"
               R"({"name":"Multiple Level Light","icon":4,"models":[4]}])";
    case 0x40: // entry control
        return R"([{"name":"Lock","icon":5,"models":[5,100]}])";
    default:
        return R"([{"name":"Other Device","icon":99,"models":[99]}])";
    }
}
