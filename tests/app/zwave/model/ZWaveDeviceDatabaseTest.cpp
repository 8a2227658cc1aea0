// The device database reader: the lookup rules on small hand-made files
// (tests/app/zwave/inputs/database), and every product of the shipped
// database read as python3's xml.etree reads the same files.
#include "app/zwave/model/ZWaveDeviceDatabase.h"

#include "app/common/QelUtils.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zwavedatabasetest {

// Opened in binary mode so that line breaks reach the XML reader as they are in the file. A file
// that cannot be opened gives an empty text and no error, so a misspelt fixture name shows up as a
// text that does not parse.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads the fixture directly from the input folder, without the resource search paths. Only the
// tests of lookUpProduct need those.
std::string fixture(const std::string& name) {
    return fileText(tess::test::inputPath("app/zwave", "database/zwave_device/config/" + name));
}

// Puts a folder in front of the resource search paths for a test's time.
class ScopedSearchPath {
public:
    // The old list is copied before the folder is added, so the destructor brings back exactly the
    // earlier state.
    explicit ScopedSearchPath(const std::string& folder)
        : files(tess::FileUtils::getInstance()), saved(files->getSearchPaths()) {
        files->addSearchPath(folder, true);
    }
    // Runs also when an ASSERT leaves the test early, so a failing test does not pass its folder
    // on to the next one.
    ~ScopedSearchPath() { files->setSearchPaths(saved); }
    ScopedSearchPath(const ScopedSearchPath&) = delete;
    ScopedSearchPath& operator=(const ScopedSearchPath&) = delete;

private:
    // Declared before saved, whose initializer already uses it. Members are initialized in the
    // order of declaration, so swapping the two would read an unset pointer.
    tess::FileUtils* files;
    std::vector<std::string> saved;
};

// Joins the labels with a bar after each one, so a single comparison checks the number of
// parameters, their order and their names. Two parameters "A" and "B" give "A|B|".
std::string labels(const std::vector<zwave::ZWaveConfigParameter>& parameters) {
    std::string out;
    for (const zwave::ZWaveConfigParameter& parameter : parameters) {
        out += parameter.label + "|";
    }
    return out;
}

// Product paths are reported relative to a resource search path, with the database folder in front
// of the path written in the index.
const std::string kLookup = "zwave_device/config/lookup/";

// The index is matched by the position of the attributes: the maker's first is its number, and a
// product's first, second and fourth are type, id and file. The numbers are compared as values, so
// "0002" and "0x0002" are the same type.
TEST(ZWaveDeviceDatabaseTest, ProductsMatchByNumberInIndexOrderWithTheirFourthAttribute) {
    struct Case {
        uint32_t manufacturer, type, id;
        std::vector<std::string> products;
        // Counts the matches that were dropped because of their path. They are missing from
        // products, so without this number they would look the same as no match.
        size_t refused;
    };
    const std::vector<Case> cases = {
        // "0002"/"0064" and "0x0002"/"0X0064" both name 2 and 100: both, in order.
        {0x86, 2, 0x64, {kLookup + "twice-a.xml", kLookup + "twice-b.xml"}, 0},
        {0x86, 3, 1, {}, 0}, // three attributes: no file to read
        {0x86, 4, 1, {kLookup + "missing.xml", kLookup + "twice-a.xml"}, 0},
        {0x86, 6, 1, {}, 4}, // "..", absolute, "\" and ".." inside: refused
        {0x86, 7, 0, {}, 0}, // one attribute: skipped
        {0xAB, 0xCD, 0xEF, {kLookup + "kinds.xml"}, 0}, // " 00Ab", "00cD", "Ef"
        {0, 2, 0x64, {}, 0},  // a maker without attributes is skipped
        {0x87, 2, 0x64, {}, 0},
        {0x86, 2, 0x65, {}, 0},
    };
    const std::string index = fixture("manufacturer_specific.xml");
    for (const Case& c : cases) {
        const zwave::ZWaveIndexMatches matches = zwave::findProducts(index, c.manufacturer, c.type, c.id, false);
        // Stays true when nothing matched, which separates an unknown product from an index that
        // could not be read.
        EXPECT_TRUE(matches.indexRead);
        EXPECT_EQ(matches.products, c.products) << std::hex << c.manufacturer << " " << c.type << " " << c.id;
        EXPECT_EQ(matches.refused, c.refused) << std::hex << c.manufacturer << " " << c.type << " " << c.id;
    }
    // "100000086" lies beyond 32 bits: it never reads as 0x86.
    EXPECT_EQ(zwave::findProducts(index, 0x86, 2, 0x64, false).products.size(), 2u);
}

// A text that stops in the middle counts as unread as a whole: the unclosed Maker element gives
// indexRead false, not an index with one maker.
TEST(ZWaveDeviceDatabaseTest, AnIndexThatDoesNotParseFindsNothing) {
    for (const std::string& text : {std::string(), std::string("<Index><Maker id=\"1\">"), std::string("not xml")}) {
        const zwave::ZWaveIndexMatches matches = zwave::findProducts(text, 1, 1, 1, false);
        EXPECT_FALSE(matches.indexRead) << text;
        EXPECT_TRUE(matches.products.empty()) << text;
    }
}

// Texts that stop inside an entity: the XML reader looks past their end
// (the fuzzer's find), which the readers' padding keeps inside the buffer.
TEST(ZWaveDeviceDatabaseTest, TextsThatStopInsideAnEntityAreReadWithinTheirBuffer) {
    // The texts end after "&", inside a numeric entity, inside a named one, and inside an
    // attribute value, since each of these takes another way through the XML reader.
    const std::vector<std::string> texts = {
        "<a>&", "<a>&#", "<a>&#x", "<a>&am", "<a b=\"&#", "<Index><M id=\"1\"><P a=\"&#x",
        zwavedatabasetest::fileText(tess::test::inputPath("app/zwave", "truncated-entity.xml"))};
    for (const std::string& text : texts) {
        std::vector<zwave::ZWaveConfigParameter> parameters;
        // Both readers get each text because they parse separately. The result has to be a plain
        // failure, with nothing kept from the part before the cut.
        EXPECT_FALSE(zwave::readProductParameters(text, &parameters, false)) << text;
        EXPECT_TRUE(zwave::findProducts(text, 1, 1, 1, false).products.empty()) << text;
    }
}

TEST(ZWaveDeviceDatabaseTest, ParametersComeFromEveryClass112ElementWithTheirHelpAndChoices) {
    std::vector<zwave::ZWaveConfigParameter> parameters;
    // An ASSERT, because the checks below index into the list. The same holds for the labels,
    // which fix the place of each parameter.
    ASSERT_TRUE(zwave::readProductParameters(fixture("lookup/kinds.xml"), &parameters, false));
    // "0x70" reads 0 and the class without attributes is skipped; "0112"
    // and "112 " read 112; "No children" is dropped.
    ASSERT_EQ(labels(parameters), "A list|Items without a help element|Numbered above 255|No attributes but a label|"
                                  "Read only|");
    // The fields are kept as the texts of the attributes, numbers and the read_only flag included,
    // so the expectations compare strings.
    const zwave::ZWaveConfigParameter& list = parameters[0];
    EXPECT_EQ(list.size, "1");
    EXPECT_EQ(list.type, "list");
    EXPECT_EQ(list.genre, "config");
    EXPECT_EQ(list.index, "1");
    EXPECT_EQ(list.value, "1");
    EXPECT_EQ(list.read_only, "false");
    EXPECT_EQ(list.min, "0");
    EXPECT_EQ(list.max, "2");
    EXPECT_EQ(list.units, "mode");
    EXPECT_EQ(list.help, "Picks the mode.") << "the XML reader condenses blanks";
    // The help element is taken off first and every child after it becomes a choice. The third one
    // has no label and is kept with an empty text, so its value 2 stays available.
    ASSERT_EQ(list.items.size(), 3u) << "any element name after the help is a choice";
    EXPECT_EQ(list.items[1].label, "On");
    EXPECT_EQ(list.items[1].value, "1");
    EXPECT_EQ(list.items[2].label, "");
    EXPECT_EQ(list.items[2].value, "2");

    // The first child carries attributes: it is a choice, not the help.
    const zwave::ZWaveConfigParameter& noHelp = parameters[1];
    EXPECT_EQ(noHelp.help, "");
    ASSERT_EQ(noHelp.items.size(), 2u);
    EXPECT_EQ(noHelp.items[0].label, "Zero");

    const zwave::ZWaveConfigParameter& bare = parameters[3];
    // Attributes that are absent leave the defaults: "0" for the size, "false" for read_only, and
    // an empty text for the others. The python script below uses the same defaults, so the two
    // have to be changed together.
    EXPECT_EQ(bare.size, "0");
    EXPECT_EQ(bare.type, "");
    EXPECT_EQ(bare.index, "");
    EXPECT_EQ(bare.read_only, "false");
    EXPECT_EQ(bare.help, "Only help");
    EXPECT_TRUE(bare.items.empty());
    EXPECT_EQ(parameters[4].read_only, "true");

    std::vector<zwave::ZWaveConfigParameter> none;
    // A file that does not parse returns false and adds nothing to the list, so a caller that
    // gathers several files keeps what it already has.
    EXPECT_FALSE(zwave::readProductParameters(fixture("lookup/broken.xml"), &none, false));
    EXPECT_TRUE(none.empty());
}

TEST(ZWaveDeviceDatabaseTest, TheLookupReadsEveryMatchAndSkipsFilesThatCannotBeRead) {
    // The fixture folder goes to the front, so its index is found ahead of any other one on the
    // search paths.
    ScopedSearchPath path(tess::test::inputPath("app/zwave", "database/"));
    // Two index entries name this product. The lookup reads both files and puts their parameters
    // one after the other, in index order.
    const zwave::ZWaveProductLookup twice = zwave::lookUpProduct(0x86, 2, 0x64, false);
    EXPECT_TRUE(twice.indexRead);
    EXPECT_EQ(labels(twice.parameters), "From the first file|From the second file|");

    const zwave::ZWaveProductLookup missing = zwave::lookUpProduct(0x86, 4, 1, false);
    // The unreadable list has the path in the same form as products, prefix included, so the two
    // can be compared directly.
    EXPECT_EQ(missing.unreadable, std::vector<std::string>{kLookup + "missing.xml"});
    EXPECT_EQ(labels(missing.parameters), "From the first file|") << "the walk goes on after a missing file";

    const zwave::ZWaveProductLookup broken = zwave::lookUpProduct(0x86, 5, 1, false);
    EXPECT_EQ(broken.unreadable, std::vector<std::string>{kLookup + "broken.xml"});
    // A file that exists but does not parse is handled like a missing one: it is listed as
    // unreadable, and the five parameters from the other match still arrive.
    EXPECT_EQ(broken.parameters.size(), 5u) << "the walk goes on after a broken file";

    // The refused paths name real files (outside.xml lies beside config/).
    const zwave::ZWaveProductLookup refused = zwave::lookUpProduct(0x86, 6, 1, false);
    // A refused path is left out of products before any file is opened. Because the files exist,
    // empty parameters here show that the path was refused and not merely that nothing was found.
    EXPECT_TRUE(refused.products.empty());
    EXPECT_TRUE(refused.parameters.empty());
}

TEST(ZWaveDeviceDatabaseTest, AMissingIndexGivesNoParametersAndSaysSo) {
    tess::FileUtils* files = tess::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getSearchPaths();
    // Replaces the whole list instead of adding to it, so no index from another search path can
    // answer in place of the missing one.
    files->setSearchPaths({tess::test::inputPath("app/zwave", "database/zwave_device/")}); // no config/ below
    const zwave::ZWaveProductLookup lookup = zwave::lookUpProduct(0x86, 2, 0x64, false);
    // Put back before the checks, so the result of the test cannot affect the paths of later
    // tests.
    files->setSearchPaths(saved);
    // The empty parameter list alone would look like a product without settings. This flag is what
    // tells the caller that the index was absent.
    EXPECT_FALSE(lookup.indexRead);
    EXPECT_TRUE(lookup.parameters.empty());
}

// The cases cover an empty path, an absolute one, ".." at the start, in the middle and alone, a
// backslash, and a null byte inside the path. Only plain relative paths with forward slashes pass.
TEST(ZWaveDeviceDatabaseTest, OnlyRelativePathsInsideTheDatabaseAreRead) {
    struct Case {
        // A std::string and not a C string, so that the null byte in one of the cases survives.
        // That text is 16 bytes long, but read up to the null it would look like the ordinary path
        // "maker/x.xml".
        std::string path;
        bool safe;
    };
    const std::vector<Case> cases = {
        {"aeotec/zw100.xml", true},       {"a.xml", true},
        {"", false},                      {"/etc/passwd", false},
        {"../secret.xml", false},         {"maker/../../x.xml", false},
        {"maker\\x.xml", false},          {std::string("maker/x.xml\0.png", 16), false},
        {"..", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zwave::isSafeProductPath(c.path), c.safe) << c.path;
    }
}

TEST(ZWaveDeviceDatabaseTest, TheCurrentValueIsReadAtInstance1Class112AndTheParameterNumber) {
    // Entry 223 and entry 0 are there to catch a number cut to 8 bits: 991 is 3 * 256 + 223, 479
    // is 256 + 223, and 256 would become 0. Each of them would then wrongly find a value.
    MYJson::Value parameters = QelUtils::getJsonFromString(R"({"classes":{"1":{"112":{
        "0":{"type":1,"value":9},
        "3":{"type":1,"value":"12"},
        "7":{"type":0,"value":true},
        "8":{"value":5},
        "9":{"type":4,"value":[1,2]},
        "223":{"type":1,"value":77}}},
        "2":{"112":{"4":{"type":1,"value":1}}}}})");
    struct Case {
        std::string index;
        std::string value;
    };
    // The number is read as atoi reads it: leading blanks are skipped, and a text without digits
    // gives 0. So "abc" and an empty index both show the value of parameter 0, which is "9" here.
    const std::vector<Case> cases = {
        {"3", "12"}, {" 7", "true"}, {"0", "9"}, {"0x10", "9"}, // "0x10" reads 0, as atoi does
        {"8", ""},                                              // no "type": absent
        {"9", ""},                                              // an array is no value text
        {"4", ""},                                              // only on instance 2
        {"991", ""}, {"479", ""}, {"256", ""}, {"-1", ""},      // no 8-bit address: no value
        {"abc", "9"}, {"", "9"}, {"223", "77"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zwave::currentParameterValue(parameters, c.index), c.value) << "index \"" << c.index << "\"";
    }
    // Before any values have arrived the parameters are null, and the lookup gives an empty text
    // as for an absent entry.
    EXPECT_EQ(zwave::currentParameterValue(MYJson::Value(), "3"), "");
}

// The oracle: the shipped index walked by position as the reader walks it,
// ids as strtoull(.., 16) reads them; each product file through xml.etree
// with comments kept (an element's text is its first child node only when
// that node is text, as the reader takes it), texts with their blanks
// condensed as the reader's XML parser does. One record per distinct id
// triple: the parameters of every matching product, in index order, and
// the product files that are missing or do not parse.
const char* const kPythonParameters = R"PY(
import json, os, re, sys, xml.etree.ElementTree as ET
folder = sys.argv[1]
BLANKS = " \t\n\v\f\r"
def hexnum(s):
    m = re.match(r"[ \t\n\v\f\r]*([+-]?)(?:0[xX](?=[0-9a-fA-F]))?([0-9a-fA-F]*)", s)
    v = int(m.group(2), 16) if m.group(2) else 0
    v = min(v, 2**64 - 1)
    return (-v) % 2**64 if m.group(1) == "-" else v
def atoi(s):
    m = re.match(r"[ \t\n\v\f\r]*([+-]?[0-9]+)", s)
    return int(m.group(1)) if m else 0
def elements(e):
    return [c for c in e if isinstance(c.tag, str)]
def text(e):
    t = e.text
    if t is None or not t.strip(BLANKS):
        return ""
    return " ".join(p for p in re.split("[ \t\n\v\f\r]+", t) if p)
def parse(path):
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    return ET.parse(path, parser).getroot()
def parameters(path):
    out = []
    for klass in elements(parse(path)):
        a = list(klass.attrib.values())
        if not a or atoi(a[0]) != 112:
            continue
        for value in elements(klass):
            children = elements(value)
            if not children:
                continue
            g = value.get
            record = {"size": g("size", "0"), "type": g("type", ""), "genre": g("genre", ""),
                      "index": g("index", ""), "label": g("label", ""), "value": g("value", ""),
                      "read_only": g("read_only", "false"), "min": g("min", ""), "max": g("max", ""),
                      "units": g("units", ""), "help": "", "items": []}
            if not children[0].attrib:
                record["help"] = text(children[0])
                children = children[1:]
            record["items"] = [[c.get("label", ""), c.get("value", "")] for c in children]
            out.append(record)
    return out
index = parse(os.path.join(folder, "manufacturer_specific.xml"))
products = []
for maker in elements(index):
    m = list(maker.attrib.values())
    if not m:
        continue
    for product in elements(maker):
        p = list(product.attrib.values())
        if len(p) >= 4:
            products.append((hexnum(m[0]), hexnum(p[0]), hexnum(p[1]), p[3]))
records, seen = [], set()
for key in [(a, b, c) for a, b, c, _ in products]:
    if key in seen or max(key) >= 2**32:
        continue
    seen.add(key)
    found, unreadable = [], []
    for a, b, c, path in products:
        if (a, b, c) == key:
            try:
                found += parameters(os.path.join(folder, path))
            except (OSError, ET.ParseError):
                unreadable.append("zwave_device/config/" + path)
    records.append({"ids": list(key), "parameters": found, "unreadable": unreadable})
json.dump(records, sys.stdout)
)PY";

// An attribute text as an XML-standard reader hands it out: line breaks
// and tabs as blanks. The reader keeps them as written (so a label with a
// line break is sent to the hub as the hub's own reader has it); python's
// reader cannot, so both sides are compared in its form.
std::string normalised(std::string text) {
    // "a\r\nb" becomes "a b" and not "a  b": the '\r' of a pair is dropped and the '\n' after it
    // gives the single blank. A '\r' on its own turns into a blank itself.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue; // one break
        }
        out += text[i] == '\r' || text[i] == '\n' || text[i] == '\t' ? ' ' : text[i];
    }
    return out;
}

// Builds the same record as the python script, with the same member names and each item as a pair
// of label and value. A field added to one side must be added to the other, or every comparison
// fails.
MYJson::Value asJson(const zwave::ZWaveConfigParameter& p) {
    MYJson::Value record(MYJson::objectValue);
    record["size"] = normalised(p.size);
    record["type"] = normalised(p.type);
    record["genre"] = normalised(p.genre);
    record["index"] = normalised(p.index);
    record["label"] = normalised(p.label);
    record["value"] = normalised(p.value);
    record["read_only"] = normalised(p.read_only);
    record["min"] = normalised(p.min);
    record["max"] = normalised(p.max);
    record["units"] = normalised(p.units);
    // Not passed through normalised(), since both readers have already condensed the blanks of an
    // element's text.
    record["help"] = p.help;
    // Set even when there are no items. Otherwise the member would be absent here while python
    // writes an empty array.
    record["items"] = MYJson::Value(MYJson::arrayValue);
    for (const zwave::ZWaveConfigItem& item : p.items) {
        MYJson::Value pair(MYJson::arrayValue);
        pair.append(normalised(item.label));
        pair.append(normalised(item.value));
        record["items"].append(pair);
    }
    return record;
}

// An empty result means the text is accepted, anything else is the message for the user. Limits
// are inclusive: for 1 to 15300 both ends pass, while 0 and 15301 do not.
TEST(ZWaveDeviceDatabaseTest, ANumberParameterTakesOnlyANumberItCanHold) {
    // Fills only the three fields that the check is tested with and leaves the rest at their
    // defaults.
    const auto parameter = [](const char* type, const char* min, const char* max) {
        zwave::ZWaveConfigParameter made;
        made.type = type;
        made.min = min;
        made.max = max;
        return made;
    };
    const zwave::ZWaveConfigParameter onTime = parameter("short", "1", "15300"); // a multisensor's "On time"
    const char* const onTimeRange = "Please enter a whole number from 1 to 15300.";
    struct Case {
        zwave::ZWaveConfigParameter parameter;
        const char* typed;
        const char* problem;
    };
    // Without usable limits the type sets the range, wide enough for signed and unsigned use: a
    // byte takes -128 to 255. Limits that are no numbers, such as "x" and "y", count as absent.
    // Whole-number types refuse "12.5", "1e3" and "0x10", while decimal accepts an exponent but
    // not "nan". For string, raw and list any text passes, even with limits given.
    const Case cases[] = {
        {onTime, "240", ""},
        {onTime, " 15300 ", ""},
        {onTime, "1", ""},
        {onTime, "+7", ""},
        {onTime, "abc", onTimeRange},
        {onTime, "99999999", onTimeRange},
        {onTime, "15301", onTimeRange},
        {onTime, "0", onTimeRange},
        {onTime, "12.5", onTimeRange},
        {onTime, "1e3", onTimeRange},
        {onTime, "0x10", onTimeRange},
        {onTime, "99999999999999999999", onTimeRange},
        {parameter("byte", "", ""), "255", ""},
        {parameter("byte", "", ""), "256", "Please enter a whole number from -128 to 255."},
        {parameter("byte", "0", "99"), "-1", "Please enter a whole number from 0 to 99."},
        {parameter("int", "", ""), "-2147483648", ""},
        {parameter("int", "", ""), "ten", "Please enter a whole number from -2147483648 to 4294967295."},
        {parameter("decimal", "-10", "10.5"), "10.5", ""},
        {parameter("decimal", "-10", "10.5"), "-2.25e0", ""},
        {parameter("decimal", "-10", "10.5"), "11", "Please enter a number from -10 to 10.5."},
        {parameter("decimal", "", ""), "nan", "Please enter a number."},
        {parameter("short", "x", "y"), "70000", "Please enter a whole number from -32768 to 65535."},
        {parameter("string", "1", "5"), "anything at all", ""},
        {parameter("raw", "", ""), "0x0A0B", ""},
        {parameter("list", "0", "1"), "Enable", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zwave::parameterValueProblem(c.parameter, c.typed), c.problem)
            << c.parameter.type << " [" << c.parameter.min << ", " << c.parameter.max << "] " << c.typed;
    }
}

// The script makes one record for each distinct triple of ids, with the parameters of all matching
// products joined, which is also what lookUpProduct returns. Both read the same folder, so a
// difference lies in the reading and not in the data.
TEST(ZWaveDeviceDatabaseTest, EveryShippedProductReadsAsPythonReadsIt) {
    const std::string folder = tess::test::buildRoot() + "/resources/zwave_device/config";
    const tess::test::RunResult python = tess::test::runPython(kPythonParameters, {folder});
    ASSERT_EQ(python.exitCode, 0);
    const MYJson::Value records = QelUtils::getJsonFromString(python.output);
    // If the script's output were cut off or not JSON, this stops the test before the loop could
    // run over nothing and pass.
    ASSERT_TRUE(records.isArray());
    ASSERT_GT(records.size(), 1000u) << "the shipped index lists well over a thousand products";

    ScopedSearchPath path(tess::test::buildRoot() + "/resources/");
    size_t parameterCount = 0;
    size_t withoutHelp = 0;
    size_t missingFiles = 0;
    for (const MYJson::Value& record : records) {
        // The script leaves out ids of 2^32 and above, so the three numbers fit into 32 bits.
        const uint32_t manufacturer = record["ids"][0].asUInt();
        const uint32_t type = record["ids"][1].asUInt();
        const uint32_t id = record["ids"][2].asUInt();
        const zwave::ZWaveProductLookup lookup = zwave::lookUpProduct(manufacturer, type, id, false);
        ASSERT_TRUE(lookup.indexRead);
        std::vector<std::string> unreadable;
        for (const MYJson::Value& file : record["unreadable"]) {
            unreadable.push_back(file.asString());
        }
        // Files that are missing or broken have to be the same ones in the same order on both
        // sides, so a file that only one of the readers can parse is noticed here.
        EXPECT_EQ(lookup.unreadable, unreadable);
        missingFiles += unreadable.size();
        const MYJson::Value& expected = record["parameters"];
        // Stops the test on a different count, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(lookup.parameters.size(), expected.size()) << std::hex << manufacturer << ":" << type << ":" << id;
        for (size_t i = 0; i < lookup.parameters.size(); ++i) {
            // Both sides go through the same JSON writer, so differences in python's own spacing
            // or escaping do not show up as failures.
            const std::string ours = QelUtils::getFastString(asJson(lookup.parameters[i]));
            const std::string theirs = QelUtils::getFastString(expected[static_cast<int>(i)]);
            EXPECT_EQ(ours, theirs) << std::hex << manufacturer << ":" << type << ":" << id << " parameter " << i;
            if (ours != theirs) {
                return; // one difference explains the rest
            }
            // Counts the parameters that have choices but no help. They come from the rule that a
            // first child with attributes is a choice.
            withoutHelp += lookup.parameters[i].help.empty() && !lookup.parameters[i].items.empty() ? 1 : 0;
        }
        parameterCount += lookup.parameters.size();
    }
    // These counts show that the comparison really met many parameters and both special cases. If
    // the shipped data ever lost them, the test would say so instead of passing without having
    // tried them.
    EXPECT_GT(parameterCount, 10000u);
    EXPECT_GT(withoutHelp, 0u) << "the shipped data holds parameters whose first child is an item";
    EXPECT_GT(missingFiles, 0u) << "the shipped index names product files the package lacks";
}

} // namespace zwavedatabasetest
