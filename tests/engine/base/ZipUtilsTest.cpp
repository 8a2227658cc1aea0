// zlib, gzip and CCZ data made by the real tools (python's zlib, the gzip
// program) and by a python rendering of the encoded CCZ form.
#include "engine/base/ZipUtils.h"

#include "engine/platform/FileUtils.h"
#include "tests/support/RunProgram.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tess {
namespace {

using test::LogCapture;

// Python's output for a snippet that writes bytes to standard output.
std::string pythonBytes(const std::string& body) {
    auto result = test::runPython("import sys,zlib,struct\nout=sys.stdout.buffer\n" + body);
    EXPECT_EQ(result.exitCode, 0) << body;
    return result.output;
}

// A CCZ! buffer: header (compression, version, length) and a zlib stream of
// `payload` (a python expression for bytes).
std::string plainCCZ(int compression, int version, const std::string& lengthExpression,
                     const std::string& payload) {
    return pythonBytes("p=" + payload + "\n" +
                       "out.write(b'CCZ!'+struct.pack('>HHII'," + std::to_string(compression) +
                       "," + std::to_string(version) + ",0," + lengthExpression +
                       ")+zlib.compress(p))\n");
}

struct Inflated {
    ssize_t length = 0;
    unsigned char* bytes = nullptr;
    ~Inflated() { std::free(bytes); }
    std::string text() const { return std::string(reinterpret_cast<char*>(bytes), size_t(length)); }
};

class ZipUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::destroyInstance(); }
    void TearDown() override { FileUtils::destroyInstance(); }

    void inflate(std::string input, Inflated* out) {
        out->length = ZipUtils::inflateMemory(reinterpret_cast<unsigned char*>(input.data()),
                                              static_cast<ssize_t>(input.size()), &out->bytes);
    }
    int inflateCCZ(std::string& input, Inflated* out) {
        int length = ZipUtils::inflateCCZBuffer(reinterpret_cast<unsigned char*>(input.data()),
                                                static_cast<ssize_t>(input.size()), &out->bytes);
        out->length = length > 0 ? length : 0;
        return length;
    }
    // A file made by the gzip program from the bytes.
    std::string gzipFile(const std::string& name, const std::string& bytes) {
        std::string path = home.file(name);
        EXPECT_TRUE(test::writeFile(path, bytes));
        EXPECT_EQ(test::runProgram({"gzip", "-n", "-f", path}).exitCode, 0);
        return path + ".gz";
    }

    test::TempHome home;
};

TEST_F(ZipUtilsTest, ZlibStreamOfAMebibyteGrowsFromTheFirstOutputSize) {
    Inflated out;
    inflate(pythonBytes("out.write(zlib.compress(bytes(1048576)))\n"), &out);
    ASSERT_EQ(out.length, 1048576);
    EXPECT_EQ(out.text(), std::string(1048576, '\0'));
}

TEST_F(ZipUtilsTest, GzipAndZlibDataBothInflate) {
    Inflated zlibOut;
    inflate(pythonBytes("out.write(zlib.compress(b'hello zlib'))\n"), &zlibOut);
    EXPECT_EQ(zlibOut.text(), "hello zlib");
    std::string gz = test::readFile(gzipFile("g.txt", "hello gzip"));
    EXPECT_TRUE(ZipUtils::isGZipBuffer(reinterpret_cast<const unsigned char*>(gz.data()),
                                       static_cast<ssize_t>(gz.size())));
    Inflated gzipOut;
    inflate(gz, &gzipOut);
    EXPECT_EQ(gzipOut.text(), "hello gzip");
}

TEST_F(ZipUtilsTest, DataThatIsNoStreamIsRefused) {
    LogCapture log;
    Inflated out;
    inflate("plain text, not compressed", &out);
    EXPECT_EQ(out.length, 0);
    EXPECT_EQ(out.bytes, nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"tess: ZipUtils: Incorrect zlib compressed data!"});
}

TEST_F(ZipUtilsTest, TruncatedStreamsAreRefusedInsteadOfGrowingForever) {
    std::string whole = pythonBytes("out.write(zlib.compress(bytes(range(256))*4000))\n");
    std::string gz = test::readFile(gzipFile("t.bin", std::string(300000, 'q')));
    for (const std::string* stream : {&whole, &gz}) {
        for (size_t keep : {size_t(2), stream->size() / 2, stream->size() - 1}) {
            LogCapture log;
            Inflated out;
            inflate(stream->substr(0, keep), &out);
            EXPECT_EQ(out.length, 0) << keep;
            EXPECT_EQ(out.bytes, nullptr);
            EXPECT_EQ(log.lines(),
                      std::vector<std::string>{"tess: ZipUtils: Incorrect zlib compressed data!"});
        }
    }
}

TEST_F(ZipUtilsTest, OutputBeyondTheLimitIsRefused) {
    // Compressed in pieces: the source never sits in memory whole.
    std::string bomb = pythonBytes(
        "c=zlib.compressobj(9)\nn=" + std::to_string(ZipUtils::kMaxInflatedSize + 1) +
        "\nchunk=bytes(1<<20)\n"
        "while n>0:\n k=min(n,len(chunk))\n out.write(c.compress(chunk[:k]))\n n-=k\n"
        "out.write(c.flush())\n");
    LogCapture log;
    Inflated out;
    inflate(bomb, &out);
    EXPECT_EQ(out.length, 0);
    EXPECT_EQ(out.bytes, nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "tess: ZipUtils: inflated data larger than 134217728 bytes, refused"});
}

TEST_F(ZipUtilsTest, GzipFilesOfTheFirstReadSizeAndOneMore) {
    for (size_t size : {size_t(524288), size_t(524289), size_t(0), size_t(3)}) {
        std::string bytes(size, 'a');
        for (size_t i = 0; i < size; i += 7) {
            bytes[i] = char(i);
        }
        std::string path = gzipFile("f" + std::to_string(size), bytes);
        unsigned char* out = nullptr;
        int length = ZipUtils::inflateGZipFile(path.c_str(), &out);
        ASSERT_EQ(length, static_cast<int>(size));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), bytes);
        std::free(out);
    }
}

TEST_F(ZipUtilsTest, MissingGzipFileIsRefusedWithItsPath) {
    LogCapture log;
    unsigned char* out = nullptr;
    std::string path = home.file("none.gz");
    EXPECT_EQ(ZipUtils::inflateGZipFile(path.c_str(), &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"tess: ZipUtils: error open gzip file: " + path});
}

TEST_F(ZipUtilsTest, TruncatedAndCorruptGzipFilesAreRefused) {
    std::string source(200000, 'z');
    for (size_t i = 0; i < source.size(); i += 3) {
        source[i] = char(i * 31);
    }
    std::string whole = test::readFile(gzipFile("c.bin", source));
    std::string truncated = whole.substr(0, whole.size() / 2);
    std::string badCrc = whole;
    badCrc[badCrc.size() - 6] ^= 0x01;
    for (const std::string& bytes : {truncated, badCrc}) {
        std::string path = home.file("broken.gz");
        ASSERT_TRUE(test::writeFile(path, bytes));
        LogCapture log;
        unsigned char* out = nullptr;
        EXPECT_EQ(ZipUtils::inflateGZipFile(path.c_str(), &out), -1);
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(log.contains("tess: ZipUtils: error in gzread"));
    }
}

TEST_F(ZipUtilsTest, FileTestsReadTheMagicBytes) {
    std::string gz = gzipFile("m.txt", "x");
    std::string ccz = home.file("m.ccz");
    ASSERT_TRUE(test::writeFile(ccz, plainCCZ(0, 2, "len(p)", "b'abc'")));
    EXPECT_TRUE(ZipUtils::isGZipFile(gz.c_str()));
    EXPECT_FALSE(ZipUtils::isGZipFile(ccz.c_str()));
    EXPECT_TRUE(ZipUtils::isCCZFile(ccz.c_str()));
    EXPECT_FALSE(ZipUtils::isCCZFile(gz.c_str()));
    LogCapture log;
    std::string none = home.file("none");
    EXPECT_FALSE(ZipUtils::isGZipFile(none.c_str()));
    EXPECT_TRUE(log.contains("tess: ZipUtils: loading file failed"));
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateCCZFile(none.c_str(), &out), -1);
    EXPECT_TRUE(log.contains("tess: Error loading CCZ compressed file"));
    EXPECT_EQ(ZipUtils::inflateCCZFile(ccz.c_str(), &out), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "abc");
    std::free(out);
}

TEST_F(ZipUtilsTest, BufferTestsNeedTheWholeHeader) {
    const unsigned char fifteen[15] = {'C', 'C', 'Z', '!'};
    const unsigned char sixteen[16] = {'C', 'C', 'Z', 'p'};
    const unsigned char gz[2] = {0x1F, 0x8B};
    EXPECT_FALSE(ZipUtils::isCCZBuffer(fifteen, 15));
    EXPECT_TRUE(ZipUtils::isCCZBuffer(sixteen, 16));
    EXPECT_FALSE(ZipUtils::isCCZBuffer(nullptr, 16));
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gz, 2));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gz, 1));
    std::string shortBuffer(reinterpret_cast<const char*>(fifteen), 15);
    LogCapture log;
    Inflated out;
    EXPECT_EQ(inflateCCZ(shortBuffer, &out), -1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"tess: Invalid CCZ file"});
}

TEST_F(ZipUtilsTest, PlainCCZHeadersAreCheckedInOrder) {
    struct Case {
        int compression;
        int version;
        const char* expectedLine; // null: unpacks
    };
    const Case cases[] = {
        {0, 0, nullptr},
        {0, 2, nullptr},
        {0, 3, "tess: Unsupported CCZ header format"},
        {1, 2, "tess: CCZ Unsupported compression method"},
        {1, 3, "tess: Unsupported CCZ header format"},
    };
    for (const auto& c : cases) {
        std::string buffer = plainCCZ(c.compression, c.version, "len(p)", "b'payload'*10");
        LogCapture log;
        Inflated out;
        int length = inflateCCZ(buffer, &out);
        if (c.expectedLine == nullptr) {
            EXPECT_EQ(length, 70);
            EXPECT_EQ(out.text().substr(0, 7), "payload");
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(length, -1);
            EXPECT_EQ(out.bytes, nullptr);
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.expectedLine});
        }
    }
    std::string other = plainCCZ(0, 0, "len(p)", "b'x'");
    other[3] = '?';
    LogCapture log;
    Inflated out;
    EXPECT_EQ(inflateCCZ(other, &out), -1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"tess: Invalid CCZ file"});
}

TEST_F(ZipUtilsTest, CCZLengthFieldMustMatchTheStream) {
    const char* cases[] = {"len(p)-1", "len(p)+1", "0x7fffffff"};
    for (const char* lengthExpression : cases) {
        std::string buffer = plainCCZ(0, 1, lengthExpression, "b'0123456789'");
        LogCapture log;
        Inflated out;
        EXPECT_EQ(inflateCCZ(buffer, &out), -1) << lengthExpression;
        EXPECT_EQ(out.bytes, nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    std::string truncated = plainCCZ(0, 1, "len(p)", "bytes(range(256))*100");
    truncated.resize(truncated.size() - 10);
    LogCapture log;
    Inflated out;
    EXPECT_EQ(inflateCCZ(truncated, &out), -1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"tess: CCZ: Failed to uncompress data"});
}

// The encoded form in python, written from the container's description:
// the key stream is the 1024-word table encrypted with XXTEA under the key
// (starting from the table left by earlier keys), words from offset 12 XORed
// (all of the first 512, then every 64th), checksum of the first 128 words.
const char kEncodedCCZ[] = R"(
import sys,zlib,struct
def xxtea(v,k):
    n=len(v); rounds=6+52//n; s=0; z=v[n-1]; M=0xffffffff
    while rounds:
        s=(s+0x9E3779B9)&M; e=(s>>2)&3
        for p in range(n):
            y=v[(p+1)%n]
            mx=((((z>>5)^(y<<2)&M)+((y>>3)^(z<<4)&M))&M)^(((s^y)+(k[(p&3)^e]^z))&M)
            v[p]=(v[p]+mx)&M; z=v[p]
        rounds-=1
    return v
table=[0]*1024
for key in sys.argv[2:]:
    table=xxtea(table,[int(x,16) for x in key.split(',')])
payload=bytes(range(256))*int(sys.argv[1])
body=struct.pack('>I',len(payload))+zlib.compress(payload)
body+=b'\0'*((-len(body))%4)
words=list(struct.unpack('<%dI'%(len(body)//4),body))
check=0
for w in words[:128]: check^=w
ki=0
for i in range(min(512,len(words))):
    words[i]^=table[ki]; ki=(ki+1)%1024
i=512
while i<len(words):
    words[i]^=table[ki]; ki=(ki+1)%1024; i+=64
sys.stdout.buffer.write(b'CCZp'+struct.pack('>HHI',0,0,check)+struct.pack('<%dI'%len(words),*words))
)";

std::string encodedCCZ(int repeats, const std::vector<std::string>& keyHistory) {
    std::vector<std::string> args = {std::to_string(repeats)};
    args.insert(args.end(), keyHistory.begin(), keyHistory.end());
    auto result = test::runPython(kEncodedCCZ, args);
    EXPECT_EQ(result.exitCode, 0);
    return result.output;
}

// One test, because the key and its stream are process-wide: the order of
// the steps is the point.
TEST_F(ZipUtilsTest, EncodedCCZNeedsTheKeyAndDerivesItsStreamOncePerKey) {
    LogCapture::expectBrokenPrecondition("Engine: key part index cannot be greater than 3");
    LogCapture::expectBrokenPrecondition("Engine: key part index cannot be less than 0");
    const std::string first = "1234abcd,55aa55aa,0badf00d,c0ffee11";
    const std::string second = "99999999,88888888,77777777,66666666";
    // Large enough for the sparse words beyond the first 512.
    std::string buffer = encodedCCZ(200, {first});
    const std::string untouched = buffer;
    {
        LogCapture log;
        Inflated out;
        EXPECT_EQ(inflateCCZ(buffer, &out), -1);
        EXPECT_EQ(buffer, untouched);
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"Engine: CCZ file is encrypted but key part 0 is not set. "
                                           "Did you call ZipUtils::setPvrEncryptionKeyPart(...)?"});
    }
    ZipUtils::setPvrEncryptionKeyPart(0, 0x1234abcd);
    {
        LogCapture log;
        Inflated out;
        EXPECT_EQ(inflateCCZ(buffer, &out), -1);
        EXPECT_TRUE(log.contains("Engine: CCZ file is encrypted but key part 1 is not set. "
                                 "Did you call ZipUtils::setPvrEncryptionKeyPart(...)?"));
    }
    ZipUtils::setPvrEncryptionKey(0x1234abcd, 0x55aa55aa, 0x0badf00d, 0xc0ffee11);
    {
        Inflated out;
        ASSERT_EQ(inflateCCZ(buffer, &out), 256 * 200);
        EXPECT_EQ(static_cast<unsigned char>(out.bytes[255]), 255);
        EXPECT_EQ(static_cast<unsigned char>(out.bytes[256 * 199 + 7]), 7);
    }
    // The same value again keeps the derived stream.
    ZipUtils::setPvrEncryptionKeyPart(2, 0x0badf00d);
    {
        std::string again = untouched;
        Inflated out;
        EXPECT_EQ(inflateCCZ(again, &out), 256 * 200);
    }
    {
        std::string wrong = untouched;
        wrong[8] ^= 0x01; // the checksum field
        LogCapture log;
        Inflated out;
        EXPECT_EQ(inflateCCZ(wrong, &out), -1);
        EXPECT_EQ(log.lines(), std::vector<std::string>{
                                   "tess: Can't decrypt image file. Is the decryption key valid?"});
    }
    // A new key derives again, from the table the first key left.
    ZipUtils::setPvrEncryptionKey(0x99999999, 0x88888888, 0x77777777, 0x66666666);
    {
        std::string next = encodedCCZ(3, {first, second});
        Inflated out;
        EXPECT_EQ(inflateCCZ(next, &out), 256 * 3);
    }
    LogCapture log;
    ZipUtils::setPvrEncryptionKeyPart(4, 1);
    ZipUtils::setPvrEncryptionKeyPart(-1, 1);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Assert failed: Engine: key part index cannot be greater than 3",
                                        "Assert failed: Engine: key part index cannot be less than 0"}));
}

} // namespace
} // namespace tess
