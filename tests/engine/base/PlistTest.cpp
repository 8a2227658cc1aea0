// Property lists through FileUtils, against python's plistlib as the peer:
// what plistlib writes reads back to the expected Value tree, and what we
// write plistlib parses to the expected objects.
#include "engine/base/Plist.h"

#include "engine/platform/FileUtils.h"
#include "tests/support/RunProgram.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace tess {
namespace {

using test::LogCapture;

// Gives each test a new FileUtils instance and a temporary home for its files. python() is the
// bridge to plistlib, and what a script prints ends up in pythonOutput for the test to compare.
class PlistTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops an instance that earlier code may have left, so that no state of it carries over
        // into this test.
        FileUtils::destroyInstance();
        utils = FileUtils::getInstance();
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    // Runs a python snippet with `path` as sys.argv[1]; plistlib is imported.
    void python(const std::string& body, const std::string& path) {
        auto result = test::runPython("import plistlib,sys,datetime\n" + body, {path});
        // A failed ASSERT leaves this helper but not the test that called it, and pythonOutput
        // then keeps its earlier content.
        ASSERT_EQ(result.exitCode, 0) << body;
        pythonOutput = result.output;
    }

    test::TempHome home;
    FileUtils* utils = nullptr;
    std::string pythonOutput;
};

TEST_F(PlistTest, EveryKindWrittenByPlistlibReadsAsTheExpectedValue) {
    std::string path = home.file("all.plist");
    // The doubled backslashes reach python as single ones, so 'blob' is two raw bytes. Dates and
    // data appear both to be read past at the top level and, for dates, inside a list.
    python("d={'s':'text','u':'日本語 ü','empty':'','t':True,'f':False,'i':42,'neg':-7,\n"
           " 'big':2**40+5,'r':2.5,'nested':{'a':{'b':{'c':1}}},'list':[1,'two',3.0],\n"
           " 'ed':{},'el':[],'date':datetime.datetime(2020,1,2,3,4,5),'blob':b'\\x00\\x01',\n"
           " 'mixed':[1,datetime.datetime(2020,1,1),'s'],'dicts':[{'k':1},{'k':2}],\n"
           " 'esc':'<a & b>'}\n"
           "open(sys.argv[1],'wb').write(plistlib.dumps(d))\n",
           path);
    ValueMap map = utils->getValueMapFromFile(path);
    EXPECT_EQ(map.at("s"), Value("text"));
    EXPECT_EQ(map.at("u"), Value("日本語 ü"));
    EXPECT_EQ(map.at("empty"), Value(""));
    // The kind is checked beside the value, so that a boolean read as some other kind would be
    // noticed.
    EXPECT_EQ(map.at("t").getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(map.at("t").asBool());
    EXPECT_EQ(map.at("f").getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(map.at("f").asBool());
    EXPECT_EQ(map.at("i").getType(), Value::Type::INTEGER);
    EXPECT_EQ(map.at("i").asInt(), 42);
    EXPECT_EQ(map.at("neg").asInt(), -7);
    // Wider integers keep their low 32 bits.
    EXPECT_EQ(map.at("big").getType(), Value::Type::INTEGER);
    // 2**40 is a multiple of 2**32, so the low 32 bits of 2**40+5 are just 5.
    EXPECT_EQ(map.at("big").asInt(), 5);
    EXPECT_EQ(map.at("r").getType(), Value::Type::DOUBLE);
    // 2.5 has an exact binary form, so a plain equality check is enough.
    EXPECT_EQ(map.at("r").asDouble(), 2.5);
    EXPECT_EQ(map.at("nested").asValueMap().at("a").asValueMap().at("b").asValueMap().at("c"),
              Value(1));
    ValueVector list = map.at("list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], Value("two"));
    EXPECT_EQ(list[2].getType(), Value::Type::DOUBLE);
    EXPECT_TRUE(map.at("ed").asValueMap().empty());
    // An empty dictionary and an empty array must still differ in kind.
    EXPECT_EQ(map.at("ed").getType(), Value::Type::MAP);
    EXPECT_EQ(map.at("el").getType(), Value::Type::VECTOR);
    // Dates and data blocks do not enter the Value tree: their keys are missing instead of mapping
    // to an empty value.
    EXPECT_EQ(map.count("date"), 0u);
    EXPECT_EQ(map.count("blob"), 0u);
    ValueVector mixed = map.at("mixed").asValueVector();
    // The date in the middle is dropped and leaves no gap, so "s" moves from index 2 to index 1.
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0], Value(1));
    EXPECT_EQ(mixed[1], Value("s"));
    EXPECT_EQ(map.at("dicts").asValueVector()[1].asValueMap().at("k"), Value(2));
    EXPECT_EQ(map.at("esc"), Value("<a & b>"));
}

TEST_F(PlistTest, RootOfTheWrongKindGivesAnEmptyTree) {
    std::string arrayFile = home.file("array.plist");
    std::string dictFile = home.file("dict.plist");
    python("open(sys.argv[1],'wb').write(plistlib.dumps([1,'a']))\n", arrayFile);
    python("open(sys.argv[1],'wb').write(plistlib.dumps({'a':1}))\n", dictFile);
    // The array file is well formed, as the vector read below shows; the map read is empty because
    // the root is an array.
    EXPECT_TRUE(utils->getValueMapFromFile(arrayFile).empty());
    EXPECT_EQ(utils->getValueVectorFromFile(arrayFile).size(), 2u);
    EXPECT_TRUE(utils->getValueVectorFromFile(dictFile).empty());
    // A file that does not exist gives the same empty tree, and logs nothing.
    LogCapture log;
    EXPECT_TRUE(utils->getValueMapFromFile(home.file("none.plist")).empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PlistTest, MalformedFilesGiveEmptyTreesSilently) {
    // The texts break in different ways: a key without a value, a string where a key belongs, a
    // letter after digits, an unclosed plist element, two roots. One of them holds a complete
    // entry a = b before the break, so a partly read tree has to be thrown away.
    const char* cases[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>a</string><string>b</string></dict></plist>",
        "<plist><dict><key>a</key><integer>12x</integer></dict></plist>",
        "<plist><dict><key>a</key><real>abc</real></dict></plist>",
        "<plist><dict><key>a</key><data>@@@</data></dict></plist>",
        "<plist><dict><key>a</key><unknown/></dict></plist>",
        "<plist><dict><key>a</key><string>b</string></dict>",
        "<plist><dict/><dict/></plist>",
    };
    LogCapture log;
    for (const char* text : cases) {
        ASSERT_TRUE(test::writeFile(home.file("bad.plist"), text));
        // The same file is overwritten in each round, and each text goes through both the file
        // reader and the memory reader.
        EXPECT_TRUE(utils->getValueMapFromFile(home.file("bad.plist")).empty()) << text;
        EXPECT_TRUE(utils->getValueMapFromData(text, int(std::strlen(text))).empty()) << text;
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PlistTest, DataInMemoryParsesLikeAFile) {
    // A plist is bytes, so the script writes to the underlying buffer of stdout. It reads no file,
    // hence the empty path.
    python("sys.stdout.buffer.write(plistlib.dumps({'k':'v','n':[True]}))\n", "");
    ValueMap map = utils->getValueMapFromData(pythonOutput.data(), int(pythonOutput.size()));
    EXPECT_EQ(map.at("k"), Value("v"));
    EXPECT_EQ(map.at("n").asValueVector()[0], Value(true));
    // A null pointer gives an empty map even when the length claims ten bytes.
    EXPECT_TRUE(utils->getValueMapFromData(nullptr, 10).empty());
}

TEST_F(PlistTest, WrittenMapIsParsedByPlistlibWithEveryKind) {
    ValueMap map;
    map["s"] = Value("täxt <&>");
    map["i"] = Value(-12);
    // A float and a double are stored separately: python checks the first within 1e-7, because
    // 0.1f is not the double 0.1, and the second exactly.
    map["f"] = Value(0.1f);
    map["d"] = Value(1e300);
    map["t"] = Value(true);
    map["no"] = Value(false);
    map["nested"] = Value(ValueMap{{"x", Value(ValueVector{Value(1), Value("2")})}});
    map["emptyMap"] = Value(ValueMap{});
    map["emptyList"] = Value(ValueVector{});
    // This byte, the empty Value and the map with integer keys are left out of the file, while the
    // write as a whole still succeeds.
    map["byte"] = Value(static_cast<unsigned char>(7));
    map["none"] = Value();
    map["intKey"] = Value(ValueMapIntKey{{1, Value(1)}});
    std::string path = home.file("out.plist");
    ASSERT_TRUE(utils->writeValueMapToFile(map, path));
    python("d=plistlib.load(open(sys.argv[1],'rb'))\n"
           "assert d['s']=='täxt <&>', d\n"
           "assert d['i']==-12 and type(d['i']) is int\n"
           "assert abs(d['f']-0.1)<1e-7 and type(d['f']) is float\n"
           "assert d['d']==1e300\n"
           "assert d['t'] is True and d['no'] is False\n"
           "assert d['nested']=={'x':[1,'2']}\n"
           "assert d['emptyMap']=={} and d['emptyList']==[]\n"
           "assert 'byte' not in d and 'none' not in d and 'intKey' not in d\n"
           "print(len(d))\n",
           path);
    // Twelve entries went in and three kinds are left out, so nine remain.
    EXPECT_EQ(pythonOutput, "9\n");
    // And back through our reader, kinds kept.
    ValueMap back = utils->getValueMapFromFile(path);
    EXPECT_EQ(back.at("t").getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(back.at("i").getType(), Value::Type::INTEGER);
    // Exact equality: the written digits must be enough to give back the same float.
    EXPECT_EQ(back.at("f").asFloat(), 0.1f);
    EXPECT_EQ(back.at("s"), Value("täxt <&>"));
}

TEST_F(PlistTest, WrittenEmptyMapAndVectorReadBackEmpty) {
    ValueMap empty;
    std::string path = home.file("empty.plist");
    // writeToFile takes a map just as writeValueMapToFile does, and an empty one must still yield
    // a dictionary that plistlib can load.
    ASSERT_TRUE(utils->writeToFile(empty, path));
    python("print(plistlib.load(open(sys.argv[1],'rb')))\n", path);
    EXPECT_EQ(pythonOutput, "{}\n");
    EXPECT_TRUE(utils->getValueMapFromFile(path).empty());
    // Goes to the same path, so the vector has to replace the dictionary written before.
    ASSERT_TRUE(utils->writeValueVectorToFile(ValueVector{Value("a"), Value(2)}, path));
    python("print(plistlib.load(open(sys.argv[1],'rb')))\n", path);
    EXPECT_EQ(pythonOutput, "['a', 2]\n");
}

TEST_F(PlistTest, WritingReportsTheRealResultAndReplacesAtomically) {
    ValueMap map{{"a", Value(1)}};
    // The parent directories do not exist, and the failure must come back as false.
    EXPECT_FALSE(utils->writeValueMapToFile(map, home.file("missing/dir/out.plist")));
    std::string path = home.file("keep.plist");
    ASSERT_TRUE(test::writeFile(path, "old"));
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(utils->writeValueMapToFile(map, path));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The existing file had mode 0640 before the write. Replacing a file atomically puts a new one
    // in its place, so the mode has to be carried over.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(utils->getValueMapFromFile(path).at("a"), Value(1));
    // No temporary file stays behind.
    python("import os\nprint(sorted(os.listdir(os.path.dirname(sys.argv[1]))))\n", path);
    EXPECT_EQ(pythonOutput.find(".tmp-"), std::string::npos) << pythonOutput;
}

TEST_F(PlistTest, SpecialRealsAndUnsignedIntegersSurviveTheRoundTrip) {
    std::string path = home.file("reals.plist");
    // 5e-324 is the smallest positive double, and 2**64-1 has all 64 bits set, which read as a
    // signed number is -1.
    python("import math\n"
           "open(sys.argv[1],'wb').write(plistlib.dumps({'inf':math.inf,'ninf':-math.inf,\n"
           " 'u':2**64-1,'small':5e-324}))\n",
           path);
    // Works on the node tree directly, because reading through Value would cut the integer to 32
    // bits.
    plist::Node root;
    std::string bytes = test::readFile(path);
    ASSERT_TRUE(plist::parse(bytes.data(), bytes.size(), &root));
    ASSERT_EQ(root.dict.size(), 4u);
    std::string text = plist::serialize(root);
    // Overwrites plistlib's file with our own text, so the script below judges what serialize
    // wrote.
    ASSERT_TRUE(test::writeFile(path, text));
    python("import math\nd=plistlib.load(open(sys.argv[1],'rb'))\n"
           "assert d['inf']==math.inf and d['ninf']==-math.inf and d['small']==5e-324, d\n"
           "print(d['u'])\n",
           path);
    // Unsigned 64-bit integers keep their bit pattern, read as signed.
    EXPECT_EQ(pythonOutput, "-1\n");
}

TEST_F(PlistTest, DataBlocksRoundTripThroughTheNodeTree) {
    std::string path = home.file("data.plist");
    // Three runs of the byte values 0 to 255, 768 bytes in all, so zero bytes and values above 127
    // are both covered.
    python("open(sys.argv[1],'wb').write(plistlib.dumps({'b':bytes(range(256))*3}))\n", path);
    std::string bytes = test::readFile(path);
    plist::Node root;
    ASSERT_TRUE(plist::parse(bytes.data(), bytes.size(), &root));
    ASSERT_EQ(root.dict[0].second.kind, plist::Node::Kind::DATA);
    // The node's text holds the decoded bytes, not their base64 form. Its length counts embedded
    // zeros.
    EXPECT_EQ(root.dict[0].second.text.size(), 768u);
    // char may be signed, and byte 255 would then compare as -1 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(root.dict[0].second.text[255]), 255);
    ASSERT_TRUE(test::writeFile(path, plist::serialize(root)));
    python("print(plistlib.load(open(sys.argv[1],'rb'))['b']==bytes(range(256))*3)\n", path);
    EXPECT_EQ(pythonOutput, "True\n");
}

} // namespace
} // namespace tess
