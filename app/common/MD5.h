// MD5: the RFC 1321 message digest, and md5, the digest of a text as 32
// lower-case hexadecimal digits.
//
// The digest serves as an identifier or check value and, in the
// authorisation and profile screens, as a 32-byte AES key; it is never used
// to protect anything new. An MD5 object is open (taking update calls) until
// finalize, after which hexdigest gives the result; it belongs to one thread
// and needs no heap memory. md5 may be called from any thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

class MD5 {
public:
    using size_type = uint32_t;

    MD5();
    // Digests every byte of the text (zero bytes included) and finalizes.
    explicit MD5(const std::string& text);

    // Adds bytes to the message. Input after finalize changes nothing of
    // the stored digest.
    void update(const unsigned char* input, size_type length);
    void update(const char* input, size_type length);
    // Pads, stores the digest and wipes the working state; a second call
    // does nothing.
    MD5& finalize();
    // The 16 digest bytes as "%02x" each; "" before finalize.
    std::string hexdigest() const;

    friend std::ostream& operator<<(std::ostream& out, MD5 md5);

private:
    static constexpr int blockSize = 64;

    void init();
    void transform(const uint8_t block[blockSize]);
    static void decode(uint32_t output[], const uint8_t input[], size_type length);
    static void encode(uint8_t output[], const uint32_t input[], size_type length);

    bool finalized = false;
    uint8_t buffer[blockSize] = {};
    uint32_t count[2] = {0, 0}; // bits, low word first
    uint32_t state[4] = {};
    uint8_t digest[16] = {};
};

std::string md5(const std::string text);
