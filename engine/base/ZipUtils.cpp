/*
 * Unpacks zlib, gzip and CCZ data and reads entries out of zip archives. The inflate functions
 * return malloc'd blocks that the caller frees, and refuse output beyond kMaxInflatedSize. Encoded
 * CCZ data is first decoded in place with a key table that is built from four key parts set
 * beforehand and shared through file-wide statics. A ZipFile opens an archive from disk or memory,
 * lists the entries matching a prefix in a table, and later jumps straight to an entry by its
 * stored position. Its lookups and its name iteration share minizip's single current-entry cursor.
 */
#include "engine/base/ZipUtils.h"

#include "engine/base/ByteOrder.h"
#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace tess {

namespace {

constexpr unsigned char kGZipMagic0 = 0x1F;
constexpr unsigned char kGZipMagic1 = 0x8B;
// zlib window bits 15, plus 32: accept a zlib or a gzip header.
constexpr int kWindowBitsAutoHeader = 15 + 32;

// CCZ header fields (big-endian).
constexpr size_t kCCZSignatureOffset = 0;
// Offsets are in bytes from the start of the buffer. In the encoded form the data from
// kCCZLengthOffset on is scrambled, including the length field; the fields before it are plain.
constexpr size_t kCCZCompressionOffset = 4;
constexpr size_t kCCZVersionOffset = 6;
constexpr size_t kCCZChecksumOffset = 8;
constexpr size_t kCCZLengthOffset = 12;
constexpr uint16_t kCCZCompressionZlib = 0;
// Plain files may carry any version up to this one, encoded files exactly kCCZEncodedVersion.
constexpr uint16_t kCCZMaxPlainVersion = 2;
constexpr uint16_t kCCZEncodedVersion = 0;

// The encoded form's key stream and the words it touches.
constexpr int kKeyStreamWords = 1024;
// Word counts, not bytes: the first 512 words are encoded without gaps, and after them one word in
// 64.
constexpr ssize_t kFullyEncodedWords = 512;
constexpr ssize_t kSparseEncodingStride = 64;
constexpr ssize_t kChecksumWords = 128;
constexpr uint32_t kXXTEADelta = 0x9E3779B9u;

// Zip entry names: the table's name buffer and getCurrentFileInfo's.
constexpr size_t kTableNameBytes = 256;
// Both buffers are declared one byte larger than these sizes and zeroed, because minizip adds no
// terminator to a name that fills the size it was given.
constexpr size_t kInfoNameBytes = 1024;

// The key parts feed the table below, which is built on first use. The flag tells whether the
// table may be used as it stands.
unsigned int s_uEncryptedPvrKeyParts[4] = {0, 0, 0, 0};
unsigned int s_uEncryptionKey[kKeyStreamWords] = {};
bool s_bEncryptionKeyIsValid = false;

void logSizeLimit() {
    tess::log("tess: ZipUtils: inflated data larger than %lld bytes, refused",
              static_cast<long long>(ZipUtils::kMaxInflatedSize));
}

// Corrected Block TEA over the whole table, encrypting in place.
void encryptKeyStream(uint32_t* v, int n, const unsigned int key[4]) {
    // Needs n of at least 2. For the 1024-word table 52 / n is 0, which leaves 6 rounds.
    int rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y;
    do {
        sum += kXXTEADelta;
        // Picks the key word order for the round. In the first round sum equals the constant and e
        // is 2, so word 0 mixes in key word 2.
        uint32_t e = (sum >> 2) & 3;
        int p;
        for (p = 0; p < n - 1; p++) {
            y = v[p + 1];
            // z becomes the word just written and feeds the next one, so the words have to be
            // processed in ascending order.
            z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                        ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
        }
        y = v[0];
        // The last word wraps around to v[0], which this round has already changed. p is n - 1
        // after the loop, as the key choice needs.
        z = v[n - 1] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                        ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
    } while (--rounds);
}

} // namespace

// ---------------------------------------------------------------------------
// zlib and gzip

int ZipUtils::inflateMemoryWithHint(unsigned char* in, ssize_t inLength, unsigned char** out,
                                    ssize_t* outLength, ssize_t outLengthHint) {
    // A hint of 0 or less becomes 1 byte, since growth by doubling could not start from 0.
    ssize_t bufferSize = std::min(std::max<ssize_t>(outLengthHint, 1), kMaxInflatedSize);
    *out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bufferSize)));
    if (*out == nullptr) {
        // Errors return without freeing *out; the public overload frees it and sets it to null.
        return Z_MEM_ERROR;
    }
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    stream.next_in = in;
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = *out;
    stream.avail_out = static_cast<uInt>(bufferSize);
    int err = inflateInit2(&stream, kWindowBitsAutoHeader);
    if (err != Z_OK) {
        return err;
    }
    for (;;) {
        err = inflate(&stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END) {
            break;
        }
        // No preset dictionary can be supplied here, so such a stream is treated as damaged.
        if (err == Z_NEED_DICT) {
            err = Z_DATA_ERROR;
        }
        if (err == Z_DATA_ERROR || err == Z_MEM_ERROR) {
            inflateEnd(&stream);
            return err;
        }
        // inflate stops when either the input or the output is used up. Only a full output buffer
        // is a reason to go on.
        if (stream.avail_out != 0) {
            // Room is left but the stream has not ended: the input ran out.
            inflateEnd(&stream);
            return Z_DATA_ERROR;
        }
        if (bufferSize >= kMaxInflatedSize) {
            inflateEnd(&stream);
            return Z_BUF_ERROR;
        }
        // Doubling up to the limit: a hint of 100 with 350 bytes of output goes 100, 200, 400, and
        // the final length is 400 minus the 50 bytes left over.
        ssize_t newSize = std::min(bufferSize * 2, kMaxInflatedSize);
        auto* grown = static_cast<unsigned char*>(std::realloc(*out, static_cast<size_t>(newSize)));
        // A failed realloc leaves the old block allocated and still in *out, where the caller can
        // free it.
        if (grown == nullptr) {
            tess::log("tess: ZipUtils: realloc failed");
            inflateEnd(&stream);
            return Z_MEM_ERROR;
        }
        *out = grown;
        // The block may have moved, so the write position is worked out again from the new base.
        // The old size is right because the buffer was completely full.
        stream.next_out = grown + bufferSize;
        stream.avail_out = static_cast<uInt>(newSize - bufferSize);
        bufferSize = newSize;
    }
    *outLength = bufferSize - stream.avail_out;
    return inflateEnd(&stream);
}

ssize_t ZipUtils::inflateMemoryWithHint(unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint) {
    TESS_CHECK(out != nullptr, "out can't be nullptr.", 0);
    *out = nullptr;
    // zlib's avail_in is a 32-bit count, so a longer input would be cut silently by the cast.
    if (in == nullptr || inLength <= 0 || static_cast<uint64_t>(inLength) > UINT32_MAX) {
        tess::log("tess: ZipUtils: Incorrect zlib compressed data!");
        return 0;
    }
    ssize_t outLength = 0;
    int err = inflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint);
    // Turns the zlib code into a log line. Whatever the error, *out ends up null and the length 0,
    // so callers need to test only one of them.
    if (err != Z_OK || *out == nullptr) {
        if (err == Z_MEM_ERROR) {
            tess::log("tess: ZipUtils: Out of memory while decompressing map data!");
        } else if (err == Z_VERSION_ERROR) {
            tess::log("tess: ZipUtils: Incompatible zlib version!");
        } else if (err == Z_DATA_ERROR) {
            tess::log("tess: ZipUtils: Incorrect zlib compressed data!");
        } else if (err == Z_BUF_ERROR) {
            logSizeLimit();
        } else {
            tess::log("tess: ZipUtils: Unknown error while decompressing map data!");
        }
        std::free(*out);
        *out = nullptr;
        outLength = 0;
    }
    return outLength;
}

ssize_t ZipUtils::inflateMemory(unsigned char* in, ssize_t inLength, unsigned char** out) {
    return inflateMemoryWithHint(in, inLength, out, kMemoryFirstOutputSize);
}

int ZipUtils::inflateGZipFile(const char* path, unsigned char** out) {
    TESS_CHECK(out != nullptr, "out can't be nullptr.", -1);
    TESS_CHECK(path != nullptr, "Invalid path", -1);
    // gzread passes a file without a gzip header through unchanged, so a plain file is read as it
    // is rather than refused.
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) {
        tess::log("tess: ZipUtils: error open gzip file: %s", path);
        return -1;
    }
    ssize_t readSize = kGZipFirstReadSize;
    ssize_t bufferSize = readSize;
    ssize_t offset = 0;
    *out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bufferSize)));
    if (*out == nullptr) {
        tess::log("tess: ZipUtils: out of memory");
        gzclose(file);
        return -1;
    }
    // Common exit for failures once the file and the block exist: it logs, frees, clears *out and
    // closes, in place of repeating this at each return.
    auto fail = [&](const char* message) {
        tess::log("%s", message);
        std::free(*out);
        *out = nullptr;
        gzclose(file);
        return -1;
    };
    for (;;) {
        int len = gzread(file, *out + offset, static_cast<unsigned>(readSize));
        if (len < 0) {
            return fail("tess: ZipUtils: error in gzread");
        }
        if (len == 0) {
            break;
        }
        offset += len;
        // A short read means the end of the data or a cut stream; gzerror below tells the two
        // apart.
        if (len < readSize) {
            break;
        }
        if (bufferSize >= kMaxInflatedSize) {
            logSizeLimit();
            std::free(*out);
            *out = nullptr;
            gzclose(file);
            return -1;
        }
        // Reaching this point means the buffer is exactly full, so offset equals bufferSize. With
        // a first read of R the buffer grows to 3R and then 7R, and the last step is trimmed to
        // end at the limit.
        readSize = std::min(readSize * 2, kMaxInflatedSize - bufferSize);
        auto* grown = static_cast<unsigned char*>(
            std::realloc(*out, static_cast<size_t>(bufferSize + readSize)));
        if (grown == nullptr) {
            return fail("tess: ZipUtils: out of memory");
        }
        *out = grown;
        bufferSize += readSize;
    }
    // zlib lets a read stop early at the end of a file that may still grow;
    // for a whole file that is a truncated stream.
    int errnum = Z_OK;
    // Has to come before gzclose, which frees the state the error is read from.
    gzerror(file, &errnum);
    if (errnum == Z_BUF_ERROR) {
        return fail("tess: ZipUtils: error in gzread");
    }
    if (gzclose(file) != Z_OK) {
        tess::log("tess: ZipUtils: gzclose failed");
    }
    return static_cast<int>(offset);
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length) {
    if (buffer == nullptr || length < 2) {
        return false;
    }
    return buffer[0] == kGZipMagic0 && buffer[1] == kGZipMagic1;
}

bool ZipUtils::isGZipFile(const char* path) {
    // Loads the whole file although two bytes decide the answer. A null path is looked up as an
    // empty name.
    Data data = FileUtils::getInstance()->getDataFromFile(path ? path : "");
    if (data.isNull()) {
        tess::log("tess: ZipUtils: loading file failed");
        return false;
    }
    return isGZipBuffer(data.getBytes(), data.getSize());
}

// ---------------------------------------------------------------------------
// CCZ

bool ZipUtils::isCCZBuffer(const unsigned char* buffer, ssize_t length) {
    // Demands a full header, so a match also means that the fixed fields can be read.
    if (buffer == nullptr || length < kCCZHeaderSize) {
        return false;
    }
    return buffer[0] == 'C' && buffer[1] == 'C' && buffer[2] == 'Z' &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

bool ZipUtils::isCCZFile(const char* path) {
    Data data = FileUtils::getInstance()->getDataFromFile(path ? path : "");
    if (data.isNull()) {
        tess::log("tess: ZipUtils: loading file failed");
        return false;
    }
    return isCCZBuffer(data.getBytes(), data.getSize());
}

// Changes the words in place by XOR with the key table, so a second pass over the same buffer
// would scramble it again.
bool ZipUtils::decodeEncodedPvr(unsigned char* words, ssize_t wordCount) {
    for (int part = 0; part < 4; ++part) {
        // A part equal to 0 counts as not set, so 0 cannot be used as a part of a key.
        if (s_uEncryptedPvrKeyParts[part] == 0) {
            tess::log("Engine: CCZ file is encrypted but key part %d is not set. Did you call "
                      "ZipUtils::setPvrEncryptionKeyPart(...)?",
                      part);
            return false;
        }
    }
    // Filling the table takes several passes over 1024 words, so it is kept for later files while
    // the flag stands.
    if (!s_bEncryptionKeyIsValid) {
        encryptKeyStream(s_uEncryptionKey, kKeyStreamWords, s_uEncryptedPvrKeyParts);
        s_bEncryptionKeyIsValid = true;
    }
    auto xorWord = [&](ssize_t index, int keyIndex) {
        // Words are loaded and stored as little-endian bytes, which gives the same result on any
        // machine and needs no alignment.
        unsigned char* p = words + index * 4;
        bytes::storeU32LE(p, bytes::loadU32LE(p) ^ s_uEncryptionKey[keyIndex]);
    };
    ssize_t index = 0;
    int keyIndex = 0;
    for (; index < kFullyEncodedWords && index < wordCount; ++index) {
        xorWord(index, keyIndex);
        keyIndex = (keyIndex + 1) % kKeyStreamWords;
    }
    // keyIndex moves by one per decoded word, not per word skipped: word 512 uses key word 512 and
    // word 576 uses 513. It wraps at 1024, so word 33280 uses key word 0 again.
    for (; index < wordCount; index += kSparseEncodingStride) {
        xorWord(index, keyIndex);
        keyIndex = (keyIndex + 1) % kKeyStreamWords;
    }
    return true;
}

unsigned int ZipUtils::checksumPvr(const unsigned char* words, ssize_t wordCount) {
    uint32_t checksum = 0;
    // Covers at most the first 128 words, so it shows whether the key fits but says nothing about
    // damage further on.
    for (ssize_t i = 0; i < std::min(wordCount, kChecksumWords); ++i) {
        checksum ^= bytes::loadU32LE(words + i * 4);
    }
    return checksum;
}

int ZipUtils::inflateCCZBuffer(unsigned char* buffer, ssize_t length, unsigned char** out) {
    // *out is first written at the allocation below; a return before that leaves the caller's
    // pointer as it was.
    TESS_CHECK(out != nullptr, "Invalid pointer for buffer!", -1);
    if (buffer == nullptr || length < kCCZHeaderSize) {
        tess::log("tess: Invalid CCZ file");
        return -1;
    }
    const unsigned char* signature = buffer + kCCZSignatureOffset;
    uint16_t compression = bytes::loadU16BE(buffer + kCCZCompressionOffset);
    uint16_t version = bytes::loadU16BE(buffer + kCCZVersionOffset);
    bool isCCZ = signature[0] == 'C' && signature[1] == 'C' && signature[2] == 'Z';
    if (isCCZ && signature[3] == '!') {
        if (version > kCCZMaxPlainVersion) {
            tess::log("tess: Unsupported CCZ header format");
            return -1;
        }
        if (compression != kCCZCompressionZlib) {
            tess::log("tess: CCZ Unsupported compression method");
            return -1;
        }
    } else if (isCCZ && signature[3] == 'p') {
        if (version != kCCZEncodedVersion) {
            tess::log("tess: Unsupported CCZ header format");
            return -1;
        }
        if (compression != kCCZCompressionZlib) {
            tess::log("tess: CCZ Unsupported compression method");
            return -1;
        }
        // Counts whole words from the length field to the end; up to three trailing bytes stay
        // untouched. A length of 1015 leaves 1003 bytes, which is 250 words.
        ssize_t wordCount = (length - static_cast<ssize_t>(kCCZLengthOffset)) / 4;
        // Decodes inside the caller's buffer, so the same bytes can be passed in only once. The
        // signature stays 'p' afterwards.
        if (!decodeEncodedPvr(buffer + kCCZLengthOffset, wordCount)) {
            return -1;
        }
        // The sum is taken over decoded words, so decoding has to come first. The stored value is
        // big-endian like the other header fields, while the words themselves are read as
        // little-endian.
        if (checksumPvr(buffer + kCCZLengthOffset, wordCount) !=
            bytes::loadU32BE(buffer + kCCZChecksumOffset)) {
            tess::log("tess: Can't decrypt image file. Is the decryption key valid?");
            return -1;
        }
    } else {
        tess::log("tess: Invalid CCZ file");
        return -1;
    }

    // Read only now because in the encoded form these four bytes were scrambled until the decoding
    // above.
    uint32_t declared = bytes::loadU32BE(buffer + kCCZLengthOffset);
    if (static_cast<ssize_t>(declared) > kMaxInflatedSize) {
        logSizeLimit();
        return -1;
    }
    // malloc(0) may give null; one spare byte keeps an empty payload valid.
    *out = static_cast<unsigned char*>(std::malloc(std::max<size_t>(declared, 1)));
    if (*out == nullptr) {
        tess::log("tess: CCZ: Failed to allocate memory for texture");
        return -1;
    }
    // On input the room in the buffer, on output the bytes written. A stream longer than declared
    // fails in uncompress instead of running past the block.
    uLongf produced = declared;
    int ret = uncompress(*out, &produced, buffer + kCCZHeaderSize,
                         static_cast<uLong>(length - kCCZHeaderSize));
    // A stream that ends before the stated length would leave the rest of
    // the buffer undefined: refuse it like a damaged one.
    if (ret != Z_OK || produced != declared) {
        tess::log("tess: CCZ: Failed to uncompress data");
        std::free(*out);
        *out = nullptr;
        return -1;
    }
    return static_cast<int>(declared);
}

int ZipUtils::inflateCCZFile(const char* path, unsigned char** out) {
    TESS_CHECK(out != nullptr, "Invalid pointer for buffer!", -1);
    Data data = FileUtils::getInstance()->getDataFromFile(path ? path : "");
    if (data.isNull()) {
        tess::log("tess: Error loading CCZ compressed file");
        return -1;
    }
    // data owns the bytes and any in-place decoding happens there, so the file on disk is
    // unchanged and can be loaded again.
    return inflateCCZBuffer(data.getBytes(), data.getSize(), out);
}

void ZipUtils::setPvrEncryptionKeyPart(int index, unsigned int value) {
    TESS_CHECK(index >= 0, "Engine: key part index cannot be less than 0");
    TESS_CHECK(index <= 3, "Engine: key part index cannot be greater than 3");
    // Setting a part to the value it already has keeps the flag, so the finished table stays in
    // use.
    if (s_uEncryptedPvrKeyParts[index] != value) {
        s_uEncryptedPvrKeyParts[index] = value;
        s_bEncryptionKeyIsValid = false;
    }
}

void ZipUtils::setPvrEncryptionKey(unsigned int keyPart1, unsigned int keyPart2,
                                   unsigned int keyPart3, unsigned int keyPart4) {
    setPvrEncryptionKeyPart(0, keyPart1);
    setPvrEncryptionKeyPart(1, keyPart2);
    setPvrEncryptionKeyPart(2, keyPart3);
    setPvrEncryptionKeyPart(3, keyPart4);
}

// ---------------------------------------------------------------------------
// Zip archives

namespace {

// minizip reads an archive in memory through these callbacks.
struct MemoryArchive {
    const unsigned char* bytes = nullptr;
    uint64_t size = 0;
    // Never exceeds size: memoryRead limits its count and memorySeek refuses targets past the end.
    uint64_t position = 0;
};

// Opens nothing: the descriptor made by unzOpenBuffer comes in as opaque and goes back as the
// stream. The name argument is ignored and write access is refused.
voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_WRITE) != 0) {
        return nullptr;
    }
    return opaque;
}

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* archive = static_cast<MemoryArchive*>(stream);
    // Cannot wrap below zero, because position never passes size. At the end the count is 0, which
    // minizip sees as a short read.
    uint64_t left = archive->size - archive->position;
    uLong count = static_cast<uLong>(std::min<uint64_t>(size, left));
    std::memcpy(buffer, archive->bytes + archive->position, count);
    archive->position += count;
    return count;
}

// Writing 0 bytes reports failure to a caller that tries to write.
uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) {
    return static_cast<MemoryArchive*>(stream)->position;
}

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* archive = static_cast<MemoryArchive*>(stream);
    uint64_t base;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = archive->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = archive->size; break;
    default: return -1;
    }
    // Compares by subtraction, since base + offset could overflow. With size 100 and position 40,
    // a relative offset of 60 lands on the end and 61 is refused. Offsets are unsigned, so going
    // back takes SEEK_SET.
    if (offset > archive->size - base) {
        return -1;
    }
    archive->position = base + offset;
    return 0;
}

int ZCALLBACK memoryClose(voidpf opaque, voidpf) {
    // Frees only the descriptor; the archive bytes still belong to whoever passed them in.
    delete static_cast<MemoryArchive*>(opaque);
    return 0;
}

int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

// Opens an archive held in memory; the block must outlive the handle.
unzFile unzOpenBuffer(const void* buffer, uint64_t size) {
    auto* archive = new MemoryArchive{static_cast<const unsigned char*>(buffer), size, 0};
    // Starts uninitialized, so each callback and the opaque pointer must be set before minizip
    // sees it.
    zlib_filefunc64_def functions;
    functions.zopen64_file = memoryOpen;
    functions.zread_file = memoryRead;
    functions.zwrite_file = memoryWrite;
    functions.ztell64_file = memoryTell;
    functions.zseek64_file = memorySeek;
    functions.zclose_file = memoryClose;
    functions.zerror_file = memoryError;
    functions.opaque = archive;
    // minizip closes the stream, and so frees the descriptor, also when the
    // block turns out not to be an archive.
    return unzOpen2_64(archive, &functions);
}

const std::string emptyFilename;

} // namespace

class ZipFilePrivate {
public:
    unzFile zipFile = nullptr;
    // Maps an entry name to its directory position and size. The positions are valid only for the
    // handle above, so the two have to change together.
    std::unordered_map<std::string, ZipEntryInfo> fileList;
};

ZipFile::ZipFile() : _data(new ZipFilePrivate) {}

ZipFile::ZipFile(const std::string& zipFile, const std::string& filter)
    : _data(new ZipFilePrivate) {
    // A failed open leaves the handle null. The object can still be used, but its table is empty
    // and its lookups find nothing.
    _data->zipFile = unzOpen(zipFile.c_str());
    setFilter(filter);
}

ZipFile::~ZipFile() {
    // For an archive in memory this also reaches memoryClose, which deletes the descriptor.
    if (_data->zipFile != nullptr) {
        unzClose(_data->zipFile);
    }
    delete _data;
}

// The caller owns the returned object and must keep the buffer alive as long as it, since entries
// are read from the buffer on demand.
ZipFile* ZipFile::createWithBuffer(const void* buffer, uint64_t size) {
    auto* zip = new ZipFile;
    if (zip->initWithBuffer(buffer, size)) {
        return zip;
    }
    delete zip;
    return nullptr;
}

bool ZipFile::initWithBuffer(const void* buffer, uint64_t size) {
    // Tested before the old archive is closed, so a bad argument leaves an open archive in place.
    if (buffer == nullptr || size == 0) {
        return false;
    }
    if (_data->zipFile != nullptr) {
        unzClose(_data->zipFile);
        // The stored positions belong to the archive just closed. If the new block cannot be
        // opened, the object is left with no handle and an empty table.
        _data->fileList.clear();
    }
    _data->zipFile = unzOpenBuffer(buffer, size);
    if (_data->zipFile == nullptr) {
        return false;
    }
    setFilter(emptyFilename);
    return true;
}

bool ZipFile::setFilter(const std::string& filter) {
    if (_data->zipFile == nullptr) {
        return false;
    }
    // The table is rebuilt from the archive, not narrowed, so a later filter can bring back
    // entries an earlier one left out.
    _data->fileList.clear();
    char name[kTableNameBytes + 1];
    unz_file_info64 info;
    auto readCurrent = [&] {
        // Clearing the buffer first supplies the terminator for names of 256 bytes or more; those
        // are listed under their first 256 bytes.
        std::memset(name, 0, sizeof name);
        return unzGetCurrentFileInfo64(_data->zipFile, &info, name, kTableNameBytes, nullptr, 0,
                                       nullptr, 0);
    };
    int err = unzGoToFirstFile(_data->zipFile);
    if (err == UNZ_OK) {
        err = readCurrent();
    }
    // Any error ends the walk, including the one minizip gives after the last entry. What was
    // collected so far stays, and the result is still true.
    while (err == UNZ_OK) {
        unz64_file_pos position;
        if (unzGetFilePos64(_data->zipFile, &position) == UNZ_OK) {
            std::string entryName(name);
            // The filter is a case-sensitive prefix: "res/" keeps "res/a.png" but not
            // "old/res/a.png". A name shorter than the filter does not match.
            if (filter.empty() || entryName.compare(0, filter.size(), filter) == 0) {
                ZipEntryInfo entry;
                entry.directoryOffset = position.pos_in_zip_directory;
                entry.entryNumber = position.num_of_file;
                entry.uncompressed_size = info.uncompressed_size;
                // When the archive repeats a name, the later entry replaces the earlier one.
                _data->fileList[entryName] = entry;
            }
        }
        err = unzGoToNextFile(_data->zipFile);
        if (err == UNZ_OK) {
            err = readCurrent();
        }
    }
    return true;
}

// Looks at the filtered table only, so an entry excluded by the filter counts as missing.
bool ZipFile::fileExists(const std::string& fileName) const {
    return _data->fileList.count(fileName) != 0;
}

// The block returned comes from malloc and is freed by the caller. On failure the result is null
// and *size is 0.
unsigned char* ZipFile::getFileData(const std::string& fileName, ssize_t* size) {
    if (size != nullptr) {
        *size = 0;
    }
    if (_data->zipFile == nullptr || fileName.empty()) {
        return nullptr;
    }
    auto it = _data->fileList.find(fileName);
    if (it == _data->fileList.end()) {
        return nullptr;
    }
    const ZipEntryInfo& entry = it->second;
    // Checked before allocating, and it also keeps the cast to unsigned below within bounds.
    if (entry.uncompressed_size > static_cast<uint64_t>(ZipUtils::kMaxInflatedSize)) {
        logSizeLimit();
        return nullptr;
    }
    unz64_file_pos position;
    position.pos_in_zip_directory = entry.directoryOffset;
    position.num_of_file = entry.entryNumber;
    // Jumps by stored position instead of searching by name. This moves the shared cursor, so a
    // getNextFilename afterwards continues from this entry.
    if (unzGoToFilePos64(_data->zipFile, &position) != UNZ_OK ||
        unzOpenCurrentFile(_data->zipFile) != UNZ_OK) {
        return nullptr;
    }
    auto length = static_cast<unsigned>(entry.uncompressed_size);
    auto* buffer = static_cast<unsigned char*>(std::malloc(std::max<size_t>(length, 1)));
    // A failed allocation becomes a read of -1, so the entry is still closed before the error is
    // reported. An empty entry reads 0 bytes, matches its length and returns a one-byte block.
    int read = buffer ? unzReadCurrentFile(_data->zipFile, buffer, length) : -1;
    // Closing checks the entry's CRC once it has been read whole.
    int closed = unzCloseCurrentFile(_data->zipFile);
    if (read < 0 || static_cast<unsigned>(read) != length || closed != UNZ_OK) {
        tess::log("the file size is wrong");
        std::free(buffer);
        return nullptr;
    }
    if (size != nullptr) {
        *size = static_cast<ssize_t>(length);
    }
    return buffer;
}

// Puts the cursor on the first entry in the archive's own order. The filter plays no part here, so
// names absent from the table can be returned.
std::string ZipFile::getFirstFilename() {
    if (_data->zipFile == nullptr || unzGoToFirstFile(_data->zipFile) != UNZ_OK) {
        return emptyFilename;
    }
    std::string name;
    getCurrentFileInfo(&name, nullptr);
    return name;
}

std::string ZipFile::getNextFilename() {
    // Steps on from wherever the cursor stands. Since setFilter and getFileData also move it,
    // neither should be called in the middle of an iteration that began with getFirstFilename.
    if (_data->zipFile == nullptr || unzGoToNextFile(_data->zipFile) != UNZ_OK) {
        return emptyFilename;
    }
    std::string name;
    getCurrentFileInfo(&name, nullptr);
    return name;
}

int ZipFile::getCurrentFileInfo(std::string* filename, unz_file_info_s* info) {
    char name[kInfoNameBytes + 1];
    std::memset(name, 0, sizeof name);
    // Both outputs are optional. Without an archive the name is still cleared, so the caller does
    // not see an old one.
    if (_data->zipFile == nullptr) {
        if (filename) {
            filename->clear();
        }
        return UNZ_PARAMERROR;
    }
    // This minizip needs an information record even when the caller has none.
    unz_file_info ignored;
    // Describes the entry under the cursor without moving it. Names are cut after 1024 bytes, and
    // the zeroed extra byte ends them.
    int ret = unzGetCurrentFileInfo(_data->zipFile, info ? info : &ignored, name, kInfoNameBytes,
                                    nullptr, 0, nullptr, 0);
    if (filename) {
        *filename = ret == UNZ_OK ? std::string(name) : std::string();
    }
    return ret;
}

} // namespace tess
