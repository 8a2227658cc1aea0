// Unpacking of compressed resources: zlib and gzip data in memory, gzip
// files, the CCZ container (a 16-byte big-endian header and a zlib stream,
// plain "CCZ!" or encoded "CCZp"), and read-only zip archives.
//
// Needs zlib and minizip. Files are read through FileUtils, so relative
// names go through the search paths.
//
// Ownership: every buffer handed out through an `out` argument or returned
// as a pointer comes from malloc; the caller frees it. After a failure no
// buffer is handed out.
//
// Threads: ZipUtils keeps one process-wide key for the encoded CCZ form and
// takes no lock; call it from one thread at a time (the main thread). A
// ZipFile keeps one archive cursor: use each object from one thread.
//
// Limits: no output grows beyond kMaxInflatedSize; a stream that would is
// refused, as is a truncated stream or a CCZ stream shorter than the length
// its header states.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

struct unz_file_info_s;

namespace tess {

class ZipUtils {
public:
    // The largest output any inflater here produces (128 MiB); anything
    // larger is refused rather than allocated.
    static constexpr ssize_t kMaxInflatedSize = ssize_t(128) * 1024 * 1024;
    // First output size of inflateMemory, and first read of inflateGZipFile.
    static constexpr ssize_t kMemoryFirstOutputSize = 256 * 1024;
    static constexpr ssize_t kGZipFirstReadSize = 512 * 1024;
    static constexpr ssize_t kCCZHeaderSize = 16;

    // Inflates zlib or gzip data (the header is detected) into a new buffer.
    // Returns its length, or 0 with *out null and a log line on failure.
    [[nodiscard]] static ssize_t inflateMemory(unsigned char* in, ssize_t inLength,
                                               unsigned char** out);
    // The same with the first output size given.
    [[nodiscard]] static ssize_t inflateMemoryWithHint(unsigned char* in, ssize_t inLength,
                                                       unsigned char** out,
                                                       ssize_t outLengthHint);

    // Reads a whole gzip file through zlib. Returns the byte count, or -1
    // (with *out null when a buffer had been made) and a log line.
    [[nodiscard]] static int inflateGZipFile(const char* filename, unsigned char** out);
    // True when the file's first two bytes are 0x1F 0x8B.
    [[nodiscard]] static bool isGZipFile(const char* filename);
    [[nodiscard]] static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);

    // Unpacks a CCZ file or buffer. Returns the header's length, or -1 and a
    // log line. The encoded form is decoded in place: the buffer changes.
    [[nodiscard]] static int inflateCCZFile(const char* filename, unsigned char** out);
    [[nodiscard]] static int inflateCCZBuffer(unsigned char* buffer, ssize_t length,
                                              unsigned char** out);
    [[nodiscard]] static bool isCCZFile(const char* filename);
    [[nodiscard]] static bool isCCZBuffer(const unsigned char* buffer, ssize_t length);

    // The 128-bit key of the encoded CCZ form, in four parts (0 to 3).
    static void setPvrEncryptionKeyPart(int index, unsigned int value);
    static void setPvrEncryptionKey(unsigned int keyPart1, unsigned int keyPart2,
                                    unsigned int keyPart3, unsigned int keyPart4);

private:
    static int inflateMemoryWithHint(unsigned char* in, ssize_t inLength, unsigned char** out,
                                     ssize_t* outLength, ssize_t outLengthHint);
    // Decodes `wordCount` little-endian words at `words` in place; false
    // (nothing changed) when a key part is not set.
    static bool decodeEncodedPvr(unsigned char* words, ssize_t wordCount);
    static unsigned int checksumPvr(const unsigned char* words, ssize_t wordCount);
};

// One entry's place in an archive: its directory position and size.
struct ZipEntryInfo {
    uint64_t directoryOffset = 0;
    uint64_t entryNumber = 0;
    uint64_t uncompressed_size = 0;
};

class ZipFilePrivate;

// Read-only access to the entries of a zip archive, from a path or from a
// memory block that must outlive the object. The entry table holds the
// entries whose names start with the filter.
class ZipFile {
public:
    ZipFile();
    // Opens the archive at the path as given (no search paths); a file that
    // does not open leaves the object closed.
    explicit ZipFile(const std::string& zipFile, const std::string& filter = std::string());
    virtual ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    // A new object over the block, or null when it is not a readable archive.
    [[nodiscard]] static ZipFile* createWithBuffer(const void* buffer, uint64_t size);
    [[nodiscard]] bool initWithBuffer(const void* buffer, uint64_t size);

    // Rebuilds the entry table; false when no archive is open.
    bool setFilter(const std::string& filter);
    [[nodiscard]] bool fileExists(const std::string& fileName) const;
    // The whole entry in a new buffer, its length in *size (when given); null
    // with *size 0 on any failure.
    [[nodiscard]] unsigned char* getFileData(const std::string& fileName, ssize_t* size);

    // Walk every entry of the archive (filter or not); "" when there is none.
    std::string getFirstFilename();
    std::string getNextFilename();
    // minizip's code; the name is "" on failure. `info` may be null.
    int getCurrentFileInfo(std::string* filename, unz_file_info_s* info);

private:
    ZipFilePrivate* _data;
};

} // namespace tess
