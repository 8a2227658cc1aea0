#include "app/common/DES.h"
#include "app/common/HexDigit.h"

#include "engine/base/Log.h"

#include <cstdlib>
#include <cstring>

namespace {

// Permutations and selections, 1-based bit positions.
const char kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

const char kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

const char kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

const char kPermutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

const char kPermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

const char kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

const char kLeftShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

const char kSBoxes[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

constexpr unsigned int kMaxTripleKeys = 3;
constexpr unsigned int kHexKeyDigits = 48;
constexpr unsigned int kTripleKeyBytes = 24;
constexpr unsigned int kMaxPaddedInput = kCrypt3DesMaxInput + kDesBlockBytes; // 256 rounded up

// The fixed initialisation vector of Crypt3Des.
constexpr unsigned char kBuiltInIv[kDesBlockBytes] = {0x12, 0x34, 0x56, 0x78,
                                                     0x90, 0xAB, 0xCD, 0xEF};

const char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

enum Crypt3DesStatus {
    kStatusSuccess = 1,
    kStatusInputTooLong = 0,
    kStatusKeyLength = -1,
    kStatusKeyConversion = -2,
    kStatusPadding = -3,
    kStatusCipher = -4,
    kStatusOperation = -5,
    kStatusBase64 = -6,
    kStatusNoKey = -9,
    kStatusKeyDigit = -10,
};

int base64Value(char c) {
    const char* found = c ? std::strchr(kBase64Alphabet, c) : nullptr;
    return found ? static_cast<int>(found - kBase64Alphabet) : -1;
}

// One block through a chain of single-DES steps (one for DES, three for
// E-D-E), in the order given.
struct BlockStep {
    const SubKey* keys;
    int direction;
};

void runSteps(char out[8], const char in[8], const BlockStep* steps, unsigned int count) {
    char block[kDesBlockBytes];
    std::memcpy(block, in, kDesBlockBytes);
    for (unsigned int i = 0; i < count; ++i) {
        DES(block, block, steps[i].keys, steps[i].direction);
    }
    std::memcpy(out, block, kDesBlockBytes);
}

bool validArguments(int mode, const char* in, unsigned int inLength, const char* key,
                    unsigned int keyLength, const char* out, unsigned int outSize,
                    const char* iv) {
    if (!in || !key || !out) {
        return false;
    }
    if (keyLength % kDesBlockBytes != 0 || keyLength < kDesBlockBytes ||
        inLength % kDesBlockBytes != 0 || outSize < inLength) {
        return false;
    }
    if (mode == kDesModeCBC) {
        return iv != nullptr;
    }
    return mode == kDesModeECB;
}

// ECB or CBC over whole blocks, each block through the given steps.
void runMode(int direction, int mode, const char* in, unsigned int inLength, char* out,
             const char* iv, const BlockStep* steps, unsigned int stepCount) {
    char chain[kDesBlockBytes] = {};
    if (mode == kDesModeCBC) {
        std::memcpy(chain, iv, kDesBlockBytes);
    }
    for (unsigned int offset = 0; offset < inLength; offset += kDesBlockBytes) {
        char block[kDesBlockBytes];
        std::memcpy(block, in + offset, kDesBlockBytes);
        if (mode == kDesModeECB) {
            runSteps(out + offset, block, steps, stepCount);
        } else if (direction == kDesEncrypt) {
            for (unsigned int i = 0; i < kDesBlockBytes; ++i) {
                block[i] = static_cast<char>(block[i] ^ chain[i]);
            }
            runSteps(out + offset, block, steps, stepCount);
            std::memcpy(chain, out + offset, kDesBlockBytes);
        } else {
            char plain[kDesBlockBytes];
            runSteps(plain, block, steps, stepCount);
            for (unsigned int i = 0; i < kDesBlockBytes; ++i) {
                out[offset + i] = static_cast<char>(plain[i] ^ chain[i]);
            }
            std::memcpy(chain, block, kDesBlockBytes);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Building blocks

void ByteToBit(bool* out, const char* in, int bits) {
    for (int i = 0; i < bits; ++i) {
        out[i] = (static_cast<unsigned char>(in[i / 8]) >> (7 - i % 8)) & 1;
    }
}

void BitToByte(char* out, const bool* in, int bits) {
    std::memset(out, 0, static_cast<size_t>((bits + 7) / 8));
    for (int i = 0; i < bits; ++i) {
        if (in[i]) {
            out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
        }
    }
}

void Transform(bool* out, const bool* in, const char* table, int length) {
    bool selected[64];
    for (int i = 0; i < length; ++i) {
        selected[i] = in[table[i] - 1];
    }
    std::memcpy(out, selected, static_cast<size_t>(length));
}

void Xor(bool* a, const bool* b, int length) {
    for (int i = 0; i < length; ++i) {
        a[i] = a[i] != b[i];
    }
}

void RotateL(bool* in, int length, int shift) {
    bool saved[64];
    std::memcpy(saved, in, static_cast<size_t>(shift));
    std::memmove(in, in + shift, static_cast<size_t>(length - shift));
    std::memcpy(in + length - shift, saved, static_cast<size_t>(shift));
}

void S_func(bool out[32], const bool in[48]) {
    for (int box = 0; box < 8; ++box) {
        const bool* six = in + box * 6;
        int row = (six[0] << 1) | six[5];
        int column = (six[1] << 3) | (six[2] << 2) | (six[3] << 1) | six[4];
        int value = kSBoxes[box][row][column];
        for (int bit = 0; bit < 4; ++bit) {
            out[box * 4 + bit] = (value >> (3 - bit)) & 1;
        }
    }
}

void F_func(bool in[32], const bool roundKey[48]) {
    bool expanded[48];
    Transform(expanded, in, kExpansion, 48);
    Xor(expanded, roundKey, 48);
    S_func(in, expanded);
    Transform(in, in, kPermutation, 32);
}

void SetSubKey(PSubKey subKey, const char key[8]) {
    bool bits[64];
    ByteToBit(bits, key, 64);
    Transform(bits, bits, kPermutedChoice1, 56);
    for (int round = 0; round < 16; ++round) {
        RotateL(bits, 28, kLeftShifts[round]);
        RotateL(bits + 28, 28, kLeftShifts[round]);
        Transform((*subKey)[round], bits, kPermutedChoice2, 48);
    }
}

void DES(char out[8], const char in[8], const SubKey* subKey, int direction) {
    bool bits[64];
    bool* left = bits;
    bool* right = bits + 32;
    bool saved[32];
    ByteToBit(bits, in, 64);
    Transform(bits, bits, kInitialPermutation, 64);
    for (int step = 0; step < 16; ++step) {
        int round = direction == kDesDecrypt ? 15 - step : step;
        std::memcpy(saved, right, 32);
        F_func(right, (*subKey)[round]);
        Xor(right, left, 32);
        std::memcpy(left, saved, 32);
    }
    // Undo the last round's swap.
    std::memcpy(saved, left, 32);
    std::memcpy(left, right, 32);
    std::memcpy(right, saved, 32);
    Transform(bits, bits, kFinalPermutation, 64);
    BitToByte(out, bits, 64);
}

// ---------------------------------------------------------------------------
// Modes

int Run1Des(int direction, int mode, const char* in, unsigned int inLength, const char* key,
            unsigned int keyLength, char* out, unsigned int outSize, const char* iv) {
    if (!validArguments(mode, in, inLength, key, keyLength, out, outSize, iv)) {
        return 0;
    }
    SubKey keys;
    SetSubKey(&keys, key);
    BlockStep step{&keys, direction};
    runMode(direction, mode, in, inLength, out, iv, &step, 1);
    return 1;
}

int Run3Des(int direction, int mode, const char* in, unsigned int inLength, const char* key,
            unsigned int keyLength, char* out, unsigned int outSize, const char* iv) {
    if (!validArguments(mode, in, inLength, key, keyLength, out, outSize, iv)) {
        return 0;
    }
    unsigned int keyCount = keyLength / kDesBlockBytes;
    if (keyCount > kMaxTripleKeys) {
        keyCount = kMaxTripleKeys;
    }
    SubKey keys[kMaxTripleKeys];
    for (unsigned int i = 0; i < keyCount; ++i) {
        SetSubKey(&keys[i], key + i * kDesBlockBytes);
    }
    int inverse = direction == kDesEncrypt ? kDesDecrypt : kDesEncrypt;
    // Two keys reuse the first as the third.
    const SubKey* third = keyCount == 3 ? &keys[2] : &keys[0];
    BlockStep steps[3];
    unsigned int stepCount = 3;
    if (keyCount == 1) {
        steps[0] = {&keys[0], direction};
        stepCount = 1;
    } else if (direction == kDesEncrypt) {
        steps[0] = {&keys[0], kDesEncrypt};
        steps[1] = {&keys[1], inverse};
        steps[2] = {third, kDesEncrypt};
    } else {
        steps[0] = {third, kDesDecrypt};
        steps[1] = {&keys[1], inverse};
        steps[2] = {&keys[0], kDesDecrypt};
    }
    runMode(direction, mode, in, inLength, out, iv, steps, stepCount);
    return 1;
}

// ---------------------------------------------------------------------------
// Padding, keys, base64

int RunPad(int type, const char* in, unsigned int inLength, char* out, unsigned int outSize,
           unsigned int* paddedLength) {
    TESS_CHECK(out && paddedLength && (in || inLength == 0), "RunPad needs its buffers", 0);
    if (type != kDesPadZeros && type != kDesPadOneAndZeros && type != kDesPadPKCS5) {
        return 0;
    }
    unsigned int added = kDesBlockBytes - inLength % kDesBlockBytes;
    unsigned int total = inLength + added;
    if (total < inLength || outSize < total) {
        return 0;
    }
    if (inLength) {
        std::memmove(out, in, inLength);
    }
    unsigned char fill = type == kDesPadPKCS5 ? static_cast<unsigned char>(added) : 0;
    std::memset(out + inLength, fill, added);
    if (type == kDesPadOneAndZeros) {
        out[inLength] = static_cast<char>(0x80);
    }
    *paddedLength = total;
    return 1;
}

void RunRsm(char* text) {
    TESS_CHECK(text, "RunRsm needs a text");
    size_t length = std::strlen(text);
    if (length == 0) {
        return;
    }
    size_t cut = static_cast<unsigned char>(text[length - 1]);
    text[cut <= length ? length - cut : 0] = '\0';
}

char GetByte(char high, char low) {
    int h = hexDigitValue(high);
    int l = hexDigitValue(low);
    return static_cast<char>(((h < 0 ? 0 : h) << 4) | (l < 0 ? 0 : l));
}

int CovertKey(const char* hexKey, char* out) {
    if (!hexKey || !out || std::strlen(hexKey) != kHexKeyDigits) {
        return 0;
    }
    for (unsigned int i = 0; i < kHexKeyDigits; ++i) {
        if (hexDigitValue(hexKey[i]) < 0) {
            return 0;
        }
    }
    for (unsigned int i = 0; i < kTripleKeyBytes; ++i) {
        out[i] = GetByte(hexKey[2 * i], hexKey[2 * i + 1]);
    }
    out[kTripleKeyBytes] = '\0';
    return 1;
}

char* Base64Encode(const char* in, unsigned int length) {
    if (!in) {
        return nullptr;
    }
    size_t groups = (static_cast<size_t>(length) + 2) / 3;
    char* text = static_cast<char*>(std::malloc(groups * 4 + 1));
    if (!text) {
        return nullptr;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(in);
    char* cursor = text;
    for (size_t group = 0; group < groups; ++group) {
        size_t first = group * 3;
        unsigned int b0 = bytes[first];
        unsigned int b1 = first + 1 < length ? bytes[first + 1] : 0;
        unsigned int b2 = first + 2 < length ? bytes[first + 2] : 0;
        unsigned int triple = (b0 << 16) | (b1 << 8) | b2;
        for (int shift = 18; shift >= 0; shift -= 6) {
            *cursor++ = kBase64Alphabet[(triple >> shift) & 0x3F];
        }
    }
    unsigned int rest = length % 3;
    if (rest) {
        for (unsigned int i = 0; i < 3 - rest; ++i) {
            text[groups * 4 - 1 - i] = '=';
        }
    }
    *cursor = '\0';
    return text;
}

char* Base64Decode(const char* text, unsigned int* decodedLength) {
    if (!text) {
        return nullptr;
    }
    size_t length = std::strlen(text);
    if (length == 0 || length % 4 != 0) {
        return nullptr;
    }
    unsigned int pads = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '=') {
            if (i + 2 < length) {
                return nullptr;
            }
            ++pads;
        } else if (pads > 0 || base64Value(text[i]) < 0) {
            return nullptr; // "=" inside the text, or a foreign character
        }
    }
    size_t total = 3 * length / 4 - pads;
    char* bytes = static_cast<char*>(std::malloc(3 * length / 4 + 1));
    if (!bytes) {
        return nullptr;
    }
    for (size_t group = 0; group < length / 4; ++group) {
        unsigned int quad = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text[group * 4 + i];
            quad = (quad << 6) | static_cast<unsigned int>(c == '=' ? 0 : base64Value(c));
        }
        bytes[group * 3] = static_cast<char>(quad >> 16);
        bytes[group * 3 + 1] = static_cast<char>(quad >> 8);
        bytes[group * 3 + 2] = static_cast<char>(quad);
    }
    bytes[total] = '\0';
    if (decodedLength) {
        *decodedLength = static_cast<unsigned int>(total);
    }
    return bytes;
}

// ---------------------------------------------------------------------------
// The text entry point

void MyDesInit(int* mode, int* padType, char iv[8]) {
    TESS_CHECK(mode && padType && iv, "MyDesInit needs its out-parameters");
    *mode = kDesModeCBC;
    *padType = kDesPadPKCS5;
    std::memcpy(iv, kBuiltInIv, kDesBlockBytes);
}

int Crypt3Des(int operation, const char* in, const char* hexKey, char* out) {
    TESS_CHECK(in && out, "Crypt3Des needs an input text and an output buffer",
               kStatusInputTooLong);
    int mode = 0;
    int padType = 0;
    char iv[kDesBlockBytes];
    MyDesInit(&mode, &padType, iv);

    if (!hexKey) {
        return kStatusNoKey;
    }
    if (std::strlen(hexKey) != kHexKeyDigits) {
        return kStatusKeyLength;
    }
    for (unsigned int i = 0; i < kHexKeyDigits; ++i) {
        if (hexDigitValue(hexKey[i]) < 0) {
            return kStatusKeyDigit;
        }
    }
    // What this routine encrypts must decrypt again: a ciphertext may be as
    // long as the base64 text of the longest padded input.
    size_t inLength = std::strlen(in);
    size_t inputLimit = operation == kDesDecrypt ? kCrypt3DesOutputSize - 1 : kCrypt3DesMaxInput;
    if (inLength > inputLimit) {
        return kStatusInputTooLong;
    }
    char key[kTripleKeyBytes + 1];
    if (!CovertKey(hexKey, key)) {
        return kStatusKeyConversion;
    }

    if (operation == kDesEncrypt) {
        char padded[kMaxPaddedInput];
        unsigned int paddedLength = 0;
        if (!RunPad(padType, in, static_cast<unsigned int>(inLength), padded, sizeof padded,
                    &paddedLength)) {
            return kStatusPadding;
        }
        char cipher[kMaxPaddedInput];
        if (!Run3Des(kDesEncrypt, mode, padded, paddedLength, key, kTripleKeyBytes, cipher,
                     sizeof cipher, iv)) {
            return kStatusCipher;
        }
        char* text = Base64Encode(cipher, paddedLength);
        if (!text) {
            return kStatusBase64;
        }
        std::memcpy(out, text, std::strlen(text) + 1);
        std::free(text);
        return kStatusSuccess;
    }
    if (operation == kDesDecrypt) {
        unsigned int cipherLength = 0;
        char* cipher = Base64Decode(in, &cipherLength);
        if (!cipher) {
            return kStatusBase64;
        }
        char plain[kMaxPaddedInput];
        int done = Run3Des(kDesDecrypt, mode, cipher, cipherLength, key, kTripleKeyBytes, plain,
                           sizeof plain - 1, iv);
        std::free(cipher);
        if (!done) {
            return kStatusCipher;
        }
        plain[cipherLength] = '\0';
        RunRsm(plain);
        std::memcpy(out, plain, std::strlen(plain) + 1);
        return kStatusSuccess;
    }
    return kStatusOperation;
}
