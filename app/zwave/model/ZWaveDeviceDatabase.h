// The Z-Wave device database beside the program: which configuration
// parameters (command class 112) a product has, looked up by the three ids
// a device reports (manufacturer id, product type, product id).
//
// The database is the one the build writes under "zwave_device/config/"
// (resources): an index, "manufacturer_specific.xml", whose root holds one
// element per manufacturer and, in it, one element per product, and the
// product files the index names. Element names are never compared; the
// index is read by position:
//   manufacturer: attribute 1 = manufacturer id (hexadecimal text);
//   product:      attribute 1 = product type, 2 = product id (hexadecimal),
//                 3 = its name (not read), 4 = the product file's path,
//                 relative to "zwave_device/config/".
// A product file's root holds one element per command class (attribute 1,
// decimal text, is the class); each child of a class-112 element is one
// parameter, read by its named attributes. A parameter's children are its
// help text and its choices: the first child is the help when it carries
// no attribute, otherwise it is already the first choice (the shipped
// files hold parameters whose items come without a help element). A
// parameter without any child is dropped.
//
// Hexadecimal ids read as strtoul does with base 16 (leading blanks, an
// optional 0x, either case, up to the first other character; no digit
// gives 0) and compare as 64-bit numbers, so "0086", "0x0086" and "86"
// all name 134 and a text beyond 32 bits never matches. Every matching
// product is read, in index order. A product file that cannot be read or
// parsed is skipped and the walk goes on.
//
// Paths: a product path from the index is used only when it is relative
// and holds no "..", "\" or NUL; others are refused with a log line. The
// files are read through tess::FileUtils (the resource search paths) and
// only under "zwave_device/config/".
//
// Any thread for the text readers (no state); lookUp reads files through
// the file utilities and is called on the main thread by the screens.
#pragma once

#include "app/common/MYJson.h"

#include <cstdint>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace zwave {

inline constexpr const char* kDatabaseFolder = "zwave_device/config/";
inline constexpr const char* kDatabaseIndex = "zwave_device/config/manufacturer_specific.xml";
inline constexpr int kConfigurationClass = 112;
// The highest parameter number whose current value the 8-bit value
// address can name.
inline constexpr int kLastAddressableParameter = 255;

// One choice of a list parameter.
struct ZWaveConfigItem {
    std::string label; // "label": shown, compared with the device's current value, sent by the editor
    std::string value; // "value": sent by the new-device form
};

// One configuration parameter, every field the text the product file
// gives (or the default below when the attribute is absent).
struct ZWaveConfigParameter {
    std::string size = "0";
    std::string type;
    std::string genre;
    std::string index;
    std::string label;
    std::string value;
    std::string read_only = "false";
    std::string min;
    std::string max;
    std::string help;
    std::string units;
    std::vector<ZWaveConfigItem> items;
};

// What a walk of the index found.
struct ZWaveIndexMatches {
    bool indexRead = false;             // the index parsed
    std::vector<std::string> products;  // "zwave_device/config/..." of each match, index order
    size_t refused = 0;                 // matches whose path was refused
};

// What a whole lookup found.
struct ZWaveProductLookup {
    bool indexRead = false;
    std::vector<std::string> products;          // the matched product paths, index order
    std::vector<std::string> unreadable;        // those that could not be read or parsed
    std::vector<ZWaveConfigParameter> parameters; // every matched file's parameters, in order
};

// Parses the text into the document through a copy padded with
// terminators (TinyXML reads a few bytes past the end of a text cut inside
// an entity or a UTF-8 sequence). The root element, or null when the text
// does not parse; the document owns it.
const TiXmlElement* parsedRoot(TiXmlDocument* document, const std::string& text);

// Whether a product path from the index may be read (see above).
[[nodiscard]] bool isSafeProductPath(const std::string& path);

// strtoul(text, nullptr, 16) widened to 64 bits; null reads 0.
uint64_t readDatabaseHex(const char* text);

// The index text walked for the ids; with `logWalk` each manufacturer and
// product visited is logged as the configuration screen does.
ZWaveIndexMatches findProducts(const std::string& indexText, uint32_t manufacturerId, uint32_t productType,
                               uint32_t productId, bool logWalk);

// Appends the class-112 parameters of a product file's text; false (and
// nothing appended) when the text does not parse. With `logParameters`
// each parameter's read-only and type lines are logged.
bool readProductParameters(const std::string& productText, std::vector<ZWaveConfigParameter>* parameters,
                           bool logParameters);

// The index and every matching product file read through the file
// utilities; `log` turns on both readers' log lines.
ZWaveProductLookup lookUpProduct(uint32_t manufacturerId, uint32_t productType, uint32_t productId, bool log);

// A parameter's current value on the device, as text: the value tree's
// instance 1, class 112, index = the parameter number read as atoi does.
// A number outside 0..255 has no value address and reads "" (cutting it
// to 8 bits would show another parameter's value).
std::string currentParameterValue(const MYJson::Value& deviceParameters, const std::string& index);
// Why a typed value cannot go to the device, or "" when it can. The number
// kinds take a number only: "byte", "short" and "int" a whole one,
// "decimal" a decimal fraction, each within the parameter's "min" and
// "max" where the database gives them (and within what a byte, a short or
// an int can carry); leading and trailing blanks are allowed. Every other
// kind ("raw", "string", ...) takes any text.
std::string parameterValueProblem(const ZWaveConfigParameter& parameter, const std::string& typed);

} // namespace zwave
