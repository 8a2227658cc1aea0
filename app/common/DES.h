// A self-contained DES toolkit: the Data Encryption Standard on 8-byte
// blocks, single and triple DES in ECB or CBC mode, block padding, key
// texts in hexadecimal, base64 text, and Crypt3Des, which turns a text into
// base64 three-key triple-DES ciphertext (CBC, PKCS #5 padding, a fixed
// initialisation vector) and back.
//
// Bits are handled one per bool, most significant bit of each byte first.
// Every routine works on its arguments only: any thread may call. Lengths
// are byte counts (a zero byte inside key or data means nothing). Refusals
// are return values (0, a negative status, null) and write nothing; the
// base64 routines return buffers the caller releases with std::free.
#pragma once

#include <cstddef>

constexpr int kDesEncrypt = 0;
constexpr int kDesDecrypt = 1;
constexpr int kDesModeECB = 0;
constexpr int kDesModeCBC = 1;
constexpr int kDesPadZeros = 0;     // zero bytes
constexpr int kDesPadOneAndZeros = 1; // 0x80, then zero bytes
constexpr int kDesPadPKCS5 = 2;     // n bytes of value n

constexpr unsigned int kDesBlockBytes = 8;
// Crypt3Des takes texts of at most this many characters.
constexpr unsigned int kCrypt3DesMaxInput = 255;
// The output buffer Crypt3Des needs: the base64 text of 256 padded bytes
// (344 characters) and its zero byte.
constexpr unsigned int kCrypt3DesOutputSize = 345;

// Sixteen round keys of 48 bits.
typedef bool SubKey[16][48];
typedef SubKey* PSubKey;

// Building blocks (bit arrays, one bit per bool).
void ByteToBit(bool* out, const char* in, int bits);
void BitToByte(char* out, const bool* in, int bits);
// out[i] = in[table[i] - 1] for i below length (tables are 1-based).
void Transform(bool* out, const bool* in, const char* table, int length);
void Xor(bool* a, const bool* b, int length);
void RotateL(bool* in, int length, int shift);
// The eight S-boxes: 48 bits in, 32 out.
void S_func(bool out[32], const bool in[48]);
// f(R, K) = P(S(E(R) xor K)), written back into in.
void F_func(bool in[32], const bool roundKey[48]);
void SetSubKey(PSubKey subKey, const char key[8]);
// One block; decrypt runs the round keys backwards.
void DES(char out[8], const char in[8], const SubKey* subKey, int direction);

// Single DES with the first 8 key bytes. 0 when input, key or output is
// missing, the key or input length is not a multiple of 8, the output is
// smaller than the input, the mode is unknown, or CBC has no vector.
int Run1Des(int direction, int mode, const char* in, unsigned int inLength, const char* key,
            unsigned int keyLength, char* out, unsigned int outSize, const char* iv);
// Triple DES with one, two or three 8-byte keys (E-D-E), same checks.
int Run3Des(int direction, int mode, const char* in, unsigned int inLength, const char* key,
            unsigned int keyLength, char* out, unsigned int outSize, const char* iv);

// Pads to a whole number of blocks (a full block when already whole);
// 1 with the padded length in paddedLength, 0 for an unknown type or an
// output smaller than the padded length.
int RunPad(int type, const char* in, unsigned int inLength, char* out, unsigned int outSize,
           unsigned int* paddedLength);
// Cuts PKCS #5 padding off a zero-terminated text: it becomes shorter by
// its last byte's value; a value beyond the text's length empties it.
void RunRsm(char* text);

// 48 hexadecimal digits (either case) to 24 bytes and a zero byte; out
// holds at least 25 bytes. 1, or 0 for any other text.
int CovertKey(const char* hexKey, char* out);
// The byte two hexadecimal digits spell (either case).
char GetByte(char high, char low);

// Standard base64 with "=" padding, zero-terminated; null for no input.
char* Base64Encode(const char* in, unsigned int length);
// Decodes a text; the bytes are followed by a zero byte and their count
// goes to decodedLength (when given). Null for a missing or empty text, a
// length not a multiple of four, or a text
// holding "=" anywhere but at its end or a character outside the alphabet.
char* Base64Decode(const char* text, unsigned int* decodedLength = nullptr);

// CBC, PKCS #5 padding and the fixed vector that Crypt3Des uses.
void MyDesInit(int* mode, int* padType, char iv[8]);

// Encrypts (0) a text of up to 255 characters into base64, or decrypts (1)
// base64 of up to 344 characters back into text, with three-key triple DES
// under a 48-digit hexadecimal key; out holds kCrypt3DesOutputSize bytes.
// Status: 1 success; 0 input longer than that (or missing); -1 key not 48 characters; -2 key conversion
// failed; -3 padding failed; -4 the cipher refused the data; -5 unknown
// operation; -6 base64 failed or refused; -9 no key; -10 a key character
// that is not a hexadecimal digit.
int Crypt3Des(int operation, const char* in, const char* hexKey, char* out);
