// The device-class table: rows from the class file, the command-class set
// its two queries merge into, the configuration suggestions by generic
// class, and the shipped database checked against Debian's data.
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/Paths.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <sstream>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using Row = ZWaveData::t_ClassIds;

// Flattens a row into one line with both keys in decimal, so a failed comparison prints readable
// text. A Specific with key 0x01 under generic 0x10 becomes "Generic|Specific|16|1|0x20,0x86". The
// python script for the shipped table prints its rows in this same form, so a change here has to
// be made there too.
std::string rowText(const Row& row) {
    return row.parentKind + "|" + row.kind + "|" + std::to_string(row.genericKey) + "|" + std::to_string(row.key) +
           "|" + row.commandClasses;
}

// Keeps the order of classIds(), so comparing the result checks the order of the rows as well as
// their content.
std::vector<std::string> rowTexts(const ZWaveData& model) {
    std::vector<std::string> texts;
    for (const Row& row : model.classIds()) {
        texts.push_back(rowText(row));
    }
    return texts;
}

// The sample mixes the cases the loader has to sort out: a default namespace, a repeated command
// class, a label standing before the key, elements of other kinds (Basic, Other), a Generic
// without attributes, a key that is no number, and a comment between elements.
const char* const kSmallTable = R"(<?xml version="1.0" encoding="utf-8"?>
<DeviceClasses xmlns="urn:example">
  <Basic key="0x01" label="Controller"/>
  <Generic key="0x10" label="Binary Switch" command_classes="0x25,0x20,0x25">
    <Specific key="0x01" label="Power Switch" command_classes="0x20,0x86"/>
    <Specific label="3" key="0x05"/>
    <Other key="0x07"/>
  </Generic>
  <Role key="0x05" label="Always On Slave" command_classes="0x5a,0x86"/>
  <Generic label="12" key="0x40" command_classes="0x62,,0x63"/>
  <DeviceType key="1792" label="On/Off Power Switch"/>
  <Generic/>
  <Generic key="junk" command_classes="0x20,zz"><Specific key="0x01"/></Generic>
  <!-- a comment -->
  <Role key="10"/>
</DeviceClasses>)";

// Rows are grouped by kind and not by their place in the text: Role 0x05 stands before the Generic
// labelled "12" but is listed after all Generic rows, and the Specific rows come last. Keys are
// read as hexadecimal with or without "0x", so "10" gives 16 and "1792" gives 0x1792 = 6034.
// "junk" gives 0, while an element without attributes gives no row.
TEST(ZWaveClassesTest, RowsComeByKindWithTheFirstAttributeAsKey) {
    zwavetest::ScopedModel scoped;
    scoped.model.loadClassTable(kSmallTable);
    EXPECT_EQ(rowTexts(scoped.model), (std::vector<std::string>{
                                          "|Generic|0|16|0x25,0x20,0x25",
                                          "|Generic|0|18|0x62,,0x63", // the label "12" is the first attribute
                                          "|Generic|0|0|0x20,zz",
                                          "|Role|0|5|0x5a,0x86",
                                          "|Role|0|16|",
                                          "|DeviceType|0|6034|", // "1792" read as hexadecimal
                                          "Generic|Specific|16|1|0x20,0x86",
                                          "Generic|Specific|16|3|",
                                          "Generic|Specific|0|1|",
                                      }));
}

// The set belongs to the model and grows from call to call, so each expectation below holds what
// the earlier queries added. Reordering the calls changes the expected values.
TEST(ZWaveClassesTest, QueriesMergeTheMatchingRowsIntoTheSet) {
    zwavetest::ScopedModel scoped;
    ZWaveData& model = scoped.model;
    model.loadClassTable(kSmallTable);
    model.readAny(0x10, "Generic");
    // The row lists 0x25,0x20,0x25. The set comes out sorted, with the repeated 0x25 held once.
    EXPECT_EQ(model.commandClassSet(), (std::vector<uint32_t>{0x20, 0x25}));
    model.readSpecific(0x10, 0x01, "Generic", "Specific");
    // The specific row brings 0x20 and 0x86. Only 0x86 is new.
    EXPECT_EQ(model.commandClassSet(), (std::vector<uint32_t>{0x20, 0x25, 0x86}));
    // None of these three queries has a row: no Generic 0x99, no Role 0x11, and no Specific under
    // generic 0x11. A query without a match must leave the collected set alone instead of clearing
    // it.
    model.readAny(0x99, "Generic");
    model.readAny(0x11, "Role");
    model.readSpecific(0x11, 0x01, "Generic", "Specific");
    EXPECT_EQ(model.commandClassSet(), (std::vector<uint32_t>{0x20, 0x25, 0x86})) << "nothing matched";
    model.readAny(0x05, "Role");
    EXPECT_EQ(model.commandClassSet(), (std::vector<uint32_t>{0x20, 0x25, 0x5A, 0x86}));
    // Empty pieces, and a row without command classes, add 0.
    model.readAny(0x12, "Generic");
    // Key 0x12 is the Generic whose label "12" was taken as its key. Its list "0x62,,0x63" splits
    // into three pieces, and the empty middle one is what puts 0 in the set.
    EXPECT_EQ(model.commandClassSet(), (std::vector<uint32_t>{0, 0x20, 0x25, 0x5A, 0x62, 0x63, 0x86}));
    // The pieces are read as hexadecimal in either case and with or without the prefix: "0x10" and
    // "10" are both 16, "0xff" and "FF" both 255. The empty piece gives 0, which is already there.
    // The return value is the whole merged set, not just the five pieces passed in.
    EXPECT_EQ(model.uniquee({"0x10", "10", "0xff", "FF", ""}),
              (std::vector<uint32_t>{0, 0x10, 0x20, 0x25, 0x5A, 0x62, 0x63, 0x86, 0xFF}));
}

// Besides broken texts the list holds "<R/>", which is well-formed but has no class elements, and
// a lone declaration. One model takes all the texts in turn, so a row left over from any of them
// would show in the next round too.
TEST(ZWaveClassesTest, AFileThatDoesNotParseLeavesTheTableEmpty) {
    zwavetest::ScopedModel scoped;
    for (const char* text : {"", "<DeviceClasses><Generic key=\"0x10\">", "not xml", "<R/>", "<?xml version=\"1.0\"?>"}) {
        SCOPED_TRACE(text);
        scoped.model.loadClassTable(text);
        EXPECT_TRUE(scoped.model.classIds().empty());
        // Key 0 is what an unreadable key turns into, so a half-read row would be most likely to
        // answer this query.
        scoped.model.readAny(0, "Generic");
        EXPECT_TRUE(scoped.model.commandClassSet().empty());
    }
}

// A text whose string ends at a guard page: its characters end the
// string's in-place buffer (the last bytes of the string object), the
// object's last bytes sit against a page nobody may read, so a read past
// the text's end that goes beyond its terminator stops the test program.
// The bytes between the terminator and the guard are not terminators.
class GuardedText {
public:
    // Leaves text() null when the mapping fails, so the caller has to check it before use. The
    // text must be short enough for the in-place buffer, otherwise its characters would move to
    // the heap, away from the guard page.
    explicit GuardedText(const std::string& text) {
        // The placement below counts on the buffer lying at the very end of the object. A standard
        // library with a string of another size stops the build here instead of letting the test
        // pass without guarding anything.
        static_assert(sizeof(std::string) == 32, "the in-place buffer is the object's last 16 bytes");
        const long page = ::sysconf(_SC_PAGESIZE);
        // The first page holds the string object, the second becomes the guard.
        m_size = static_cast<size_t>(page) * 2;
        void* pages = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) {
            return;
        }
        m_pages = static_cast<char*>(pages);
        ::mprotect(m_pages + page, static_cast<size_t>(page), PROT_NONE);
        // The object is built so that its last byte is the last byte of the first page. With
        // 4096-byte pages it starts at 4064 and its buffer covers 4080 to 4095. It starts out full
        // of 'A' so that the bytes behind a shorter text are known.
        m_text = new (m_pages + page - sizeof(std::string)) std::string(kInPlaceCapacity, 'A');
        // Shrinking writes a new terminator at text.size() and leaves the filler after it. For 13
        // bytes the terminator goes to index 13 and index 14 stays 'A'. The replace that follows
        // keeps the length, so it does not disturb this.
        m_text->resize(text.size());
        m_text->replace(0, text.size(), text);
    }
    // The string was made by placement new, so its destructor is called by hand, and this must
    // happen before the page under it is unmapped. Both checks cover a constructor that returned
    // early.
    ~GuardedText() {
        if (m_text != nullptr) {
            m_text->~basic_string();
        }
        if (m_pages != nullptr) {
            ::munmap(m_pages, m_size);
        }
    }
    // The object owns the mapping. A copy would destroy the string and unmap the pages a second
    // time.
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;
    const std::string* text() const { return m_text; }

    // Fifteen characters and the terminator fill the 16-byte buffer.
    static constexpr size_t kInPlaceCapacity = 15;

private:
    char* m_pages = nullptr;
    size_t m_size = 0;
    // Points into the first page of m_pages and is not a heap object, so it must not be deleted.
    // Null when the mapping failed.
    std::string* m_text = nullptr;
};

// Texts that stop inside a UTF-8 sequence or an entity: the reader steps a
// few bytes past such an end.
TEST(ZWaveClassesTest, ATextCutInsideACharacterIsReadNoFurtherThanItsEnd) {
    zwavetest::ScopedModel scoped;
    for (const std::string& text : {
             // The byte 0xEA announces a three-byte UTF-8 sequence and 0xF0 a four-byte one, but
             // the text ends before the rest arrives. A reader that steps by the announced length
             // would pass the terminator.
             std::string("<?xml><a a=\"\xea"), // the reader's first finding, 13 bytes
             std::string("<?xml><a a=\"\xf0"),
             std::string("<a a=\"\xf0\x9f"),
             std::string("<?xml><a>\xe2"),
             std::string("<a b=\"&#x"),
             std::string("<a b=\"&#"),
             std::string("<a>&#x\xea"),
         }) {
        SCOPED_TRACE(text);
        // At most 13 bytes: one place is needed for the terminator and one for at least one filler
        // byte behind it.
        ASSERT_LE(text.size(), GuardedText::kInPlaceCapacity - 2);
        GuardedText guarded(text);
        ASSERT_NE(guarded.text(), nullptr);
        // Looks behind the terminator to make sure the filler is still there. A zero in that place
        // could stop a runaway read early and hide it.
        ASSERT_EQ(guarded.text()->data()[text.size() + 1], 'A');
        scoped.model.loadClassTable(*guarded.text());
        // Reaching this line is the main result, since a read into the guard page would have ended
        // the program. The cut texts must also leave no rows.
        EXPECT_TRUE(scoped.model.classIds().empty());
    }
}

TEST(ZWaveClassesTest, ConfigUIAnswersOneOfSixTextsForEveryClass) {
    // The expected answers are compared as whole texts, so the order of members and the spacing
    // count. The raw strings are split only for line length and join into one array.
    const std::string sensors = R"([{"name":"Motion Sensor","icon":8,"models":[8,100]},)"
                                R"({"name":"Contact Sensor","icon":7,"models":[7,100]},)"
                                R"({"name":"Other Sensor","icon":98,"models":[98,100]}])";
    const std::string other = R"([{"name":"Other Device","icon":99,"models":[99]}])";
    // Only the generic classes with a text of their own are listed. The four sensor classes share
    // one text, and a class that is not found here is expected to give the "Other Device" text.
    const std::map<uint32_t, std::string> special = {
        {0x07, sensors},
        {0x20, sensors},
        {0x21, sensors},
        {0xA1, sensors},
        {0x08, R"([{"name":"Thermostat","icon":6,"models":[6,100]}])"},
        {0x10, R"([{"name":"On Off Switch","icon":1,"models":[1]},{"name":"On Off Light","icon":3,"models":[3]}])"},
        {0x11, R"([{"name":"Multiple Level Switch","icon":2,"models":[2]},)"
               R"({"name":"Multiple Level Light","icon":4,"models":[4]}])"},
        {0x40, R"([{"name":"Lock","icon":5,"models":[5,100]}])"},
    };
    // Runs past 0xFF on purpose, so that every special class is also tried with bit 8 set.
    for (uint32_t generic = 0; generic < 0x200; ++generic) {
        const auto found = special.find(generic);
        EXPECT_EQ(getConfigUI(generic), found != special.end() ? found->second : other) << generic;
    }
    // The low 8 bits of 0x110 are 0x10, the on/off switch, so a cut would give the wrong
    // suggestions.
    EXPECT_EQ(getConfigUI(0x110), other) << "no cut to 8 bits";
    EXPECT_EQ(getConfigUI(0xFFFFFFFFu), other);
    // Every text is JSON as python reads it.
    for (uint32_t generic : {0x07u, 0x08u, 0x10u, 0x11u, 0x40u, 0u}) {
        // Parses the text and writes it back. The writer's output is expected to be one character
        // longer than the source. Comparing sizes leaves the order of members out of it.
        EXPECT_EQ(QelUtils::getFastString(QelUtils::getJsonFromString(getConfigUI(generic))).size(),
                  getConfigUI(generic).size() + 1);
    }
}

// ----- The shipped database -------------------------------------------------

// The rows python's ElementTree reads from Debian's class file, one a line,
// in the table's order.
const char* const kPythonRows = R"(
import sys, xml.etree.ElementTree as ET
def key(e):
    attrs = list(e.attrib.values())
    if not attrs:
        return None
    text = attrs[0]
    if text[:2] in ("0x", "0X"):
        text = text[2:]
    digits = ""
    for c in text:
        if c not in "0123456789abcdefABCDEF":
            break
        digits += c
    return int(digits, 16) if digits else 0
def local(tag):
    return tag.split("}")[-1]
root = ET.parse(sys.argv[1]).getroot()
rows = []
for kind in ("Generic", "Role", "DeviceType"):
    for e in root:
        if isinstance(e.tag, str) and local(e.tag) == kind and key(e) is not None:
            rows.append("|%s|0|%d|%s" % (kind, key(e), e.get("command_classes", "")))
for g in root:
    if not isinstance(g.tag, str) or local(g.tag) != "Generic":
        continue
    for s in g:
        if isinstance(s.tag, str) and local(s.tag) == "Specific" and key(s) is not None:
            rows.append("Generic|Specific|%d|%d|%s" % (key(g) or 0, key(s), s.get("command_classes", "")))
print("\n".join(rows))
)";

TEST(ZWaveClassesTest, TheShippedClassTableMatchesDebiansFileRowByRow) {
    tess::FileUtils* files = tess::FileUtils::getInstance();
    // The search paths are shared through the single FileUtils instance, so they are saved here
    // and put back for the other tests.
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(tess::test::buildRoot() + "/resources/");
    // The build's resource folder must be on the search path before this line, because the class
    // file is read while the model is constructed. After it the old paths can return at once,
    // ahead of any ASSERT that could leave the test early.
    zwavetest::ScopedModel scoped; // reads the class file as the program does
    files->setSearchPaths(searchPaths);
    const tess::test::RunResult python = tess::test::runPython(kPythonRows, {"/etc/openzwave/device_classes.xml"});
    ASSERT_EQ(python.exitCode, 0);
    std::vector<std::string> expected;
    std::istringstream lines(python.output);
    for (std::string line; std::getline(lines, line);) {
        expected.push_back(line);
    }
    // A lower bound, so that a script that printed next to nothing is not taken for an agreement.
    ASSERT_GT(expected.size(), 250u) << "Debian's file has some 290 rows";
    const std::vector<std::string> rows = rowTexts(scoped.model);
    // Has to stop the test on a difference, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], expected[i]) << "row " << i;
    }
    // A generic class of the real table: binary switch.
    scoped.model.readAny(0x10, "Generic");
    // The rows alone do not show that the queries work on real data, so one lookup is made on the
    // loaded table.
    EXPECT_FALSE(scoped.model.commandClassSet().empty());
}

// The converter's output against Debian's data: every product of the index
// present once with the same attributes, type, id, name and config first;
// the product files copied whole, nothing but XML; the notice beside them.
const char* const kPythonIndexCheck = R"(
import os, sys, filecmp, xml.etree.ElementTree as ET
source, dest = sys.argv[1], sys.argv[2]
def products(path):
    out = []
    for m in ET.parse(path).getroot():
        for p in m:
            if p.tag.split("}")[-1] == "Product":
                out.append((m.get("id"), tuple(p.attrib.items())))
    return out
theirs, ours = products(os.path.join(source, "manufacturer_specific.xml")), products(os.path.join(dest, "manufacturer_specific.xml"))
errors = []
if sorted((m, tuple(sorted(a))) for m, a in theirs) != sorted((m, tuple(sorted(a))) for m, a in ours):
    errors.append("the products differ")
order = ["type", "id", "name", "config"]
for m, attrs in ours:
    names = [n for n, _ in attrs]
    known = [n for n in names if n in order]
    if names[:len(known)] != known or known != [n for n in order if n in known]:
        errors.append("order %s %s" % (m, names))
if not filecmp.cmp(os.path.join(source, "device_classes.xml"), os.path.join(dest, "device_classes.xml"), shallow=False):
    errors.append("device_classes.xml differs")
if not filecmp.cmp("/usr/share/doc/libopenzwave1.6/copyright", os.path.join(dest, "COPYING"), shallow=False):
    errors.append("COPYING differs")
files = 0
for folder in sorted(os.listdir(source)):
    if not os.path.isdir(os.path.join(source, folder)):
        continue
    for root, _, names in os.walk(os.path.join(source, folder)):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), source)
            there = os.path.exists(os.path.join(dest, rel))
            if name.endswith(".xml"):
                files += 1
                if not there or not filecmp.cmp(os.path.join(source, rel), os.path.join(dest, rel), shallow=False):
                    errors.append("missing or changed " + rel)
            elif there:
                errors.append("copied " + rel)
print("%d products, %d files" % (len(ours), files))
print("\n".join(errors[:20]))
)";

// The script reports differences in its output, not in its exit code: first a summary line, then
// up to 20 errors. The exit code only shows that it ran to its end.
TEST(ZWaveClassesTest, TheShippedIndexHoldsEveryProductOnceInThePositionalOrder) {
    const std::string dest = tess::test::buildRoot() + "/resources/zwave_device/config";
    const tess::test::RunResult python = tess::test::runPython(kPythonIndexCheck, {"/etc/openzwave", dest});
    ASSERT_EQ(python.exitCode, 0);
    std::istringstream lines(python.output);
    std::string summary;
    std::getline(lines, summary);
    std::string rest((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
    // With no errors the script still prints an empty line, so line breaks are allowed and
    // anything else is shown as the failure text.
    EXPECT_EQ(rest.find_first_not_of('\n'), std::string::npos) << rest;
    unsigned products = 0;
    unsigned files = 0;
    // Both numbers must be read, otherwise the counts below would be checked at their initial 0.
    ASSERT_EQ(std::sscanf(summary.c_str(), "%u products, %u files", &products, &files), 2) << summary;
    // Two empty indexes would agree with each other, so the comparison only means something
    // together with these lower bounds.
    EXPECT_GT(products, 1000u);
    EXPECT_GT(files, 500u);
}

} // namespace
