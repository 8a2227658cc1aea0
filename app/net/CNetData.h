// CNetData: fixed-width fields in network byte order over a buffer that
// the caller owns (usually a stack array sized for one binary header). The
// Add operations write at the cursor, the Del operations read the next
// field out; both move the same cursor, so one object is either a writer or
// a reader. Integers of 16, 32 and 64 bits go most significant byte first;
// a float is stored as its four bytes in host memory order.
//
// Failure: every operation that moves the cursor returns the new cursor, or
// -1 when the field would pass the capacity; a refusal changes nothing (not
// the buffer, the cursor nor the output variable) and logs nothing, so a
// caller may pack a whole header and test only GetDataLen at the end.
// Never allocates; the buffer is never copied or freed here.
//
// Threads: one object belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CNetData {
public:
    CNetData();
    virtual ~CNetData();

    // Attaches the buffer (capacity usable bytes) and moves the cursor to 0.
    // A null buffer with a capacity above 0, or a negative capacity, is a
    // misuse: it is reported and the packer stays as it was.
    void Prepare(void* buffer, int capacity);
    // Moves the cursor back to 0, so written fields can be read back.
    void Reset();
    unsigned char* GetData() const;
    // Bytes written (or read) so far.
    int GetDataLen() const;

    int AddByte(uint8_t value);
    int AddChar(char value);
    int AddWord(uint16_t value);
    int AddShort(int16_t value);
    int AddDword(uint32_t value);
    int AddInt(int32_t value);
    int AddUint64(uint64_t value);
    int AddInt64(int64_t value);
    int AddFloat(float value);

    int DelByte(uint8_t& value);
    int DelChar(char& value);
    int DelWord(uint16_t& value);
    int DelShort(int16_t& value);
    int DelDword(uint32_t& value);
    int DelInt(int32_t& value);
    int DelUint64(uint64_t& value);
    int DelInt64(int64_t& value);
    int DelFloat(float& value);

    // The index of the first zero byte among the first limit bytes, or the
    // limit when there is none (0 for a null text or a limit below 1).
    static int Strnlen(const char* text, int limit);

    // A counted string: a 2-byte big-endian count, then the bytes with no
    // terminator. maxSize is the size of the caller's text buffer including
    // its terminator, so at most maxSize - 1 bytes are taken (and never more
    // than the 65535 a count can say); the text ends at its first zero byte.
    // A null text is refused.
    int AddString(const char* text, int maxSize);
    // Reads a counted string into out and ends it with a zero byte; refused
    // when the bytes pass the capacity or do not fit outSize with the zero
    // (the cursor then stays just after the count). A null out is refused
    // with nothing read.
    int DelString(char* out, int outSize);

    // count raw bytes copied in or out at the cursor; a null pointer or a
    // negative count is refused.
    int AddBuf(const void* source, int count);
    int DelBuf(void* destination, int count);

private:
    bool fits(int64_t width) const;
    int put(const unsigned char* bytes, int width);
    int take(unsigned char* bytes, int width);
    template <typename T>
    int putBigEndian(T value);
    template <typename T>
    int takeBigEndian(T& value);

    unsigned char* m_buffer = nullptr;
    int32_t m_capacity = 0;
    int32_t m_length = 0;
};

// A descriptor of a message protocol: a name and the range of its message
// ids, with the list of its messages. Accessors only.
class CSDProtocol {
public:
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void SetMinMsgId(uint32_t id) { m_minMsgId = id; }
    uint32_t GetMinMsgId() const { return m_minMsgId; }
    void SetMaxMsgId(uint32_t id) { m_maxMsgId = id; }
    uint32_t GetMaxMsgId() const { return m_maxMsgId; }
    std::vector<uint32_t>& GetMsgList() { return m_msgList; }

private:
    std::string m_name;
    uint32_t m_minMsgId = 0;
    uint32_t m_maxMsgId = 0;
    std::vector<uint32_t> m_msgList;
};
