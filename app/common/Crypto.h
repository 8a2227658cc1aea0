// RSA and AES protection of byte strings, over OpenSSL's EVP interfaces.
//
// These are the ciphers the service's servers, devices and clip files
// require: raw RSA-1024 with no padding in 128-byte blocks (server frames,
// account secrets), AES-CBC with an all-zero vector and PKCS#7-style padding
// (AES-protected frames and fields), and AES-CBC over a caller-owned vector
// that carries the chain across calls (media streams and recordings). They
// stay on the wire; nothing new is stored locally with them.
//
// Byte strings are std::string used as byte buffers (zero bytes allowed).
// Keys: a public key is the PEM text of an X.509 SubjectPublicKeyInfo
// ("-----BEGIN PUBLIC KEY-----"); a private key is unencrypted PEM, the
// traditional RSA form or PKCS#8; both are read from memory up to the text's
// first zero byte. An AES key is raw bytes: 16, 24 or 32 of them give
// AES-128, AES-192 or AES-256.
//
// Nothing here throws or stops the program. A failure shows as an empty
// result: a key that does not parse or has the wrong size, any RSA block
// that fails (logged as "Error encrypting message: %s" or "Error decrypting
// message: %s" with OpenSSL's error text), ciphertext that is not made of
// whole blocks, an AES key of another length. Any thread may call any of
// them; RSA block operations run one at a time process-wide. A CBC vector
// must not be shared by two threads without the caller's own guard.
#pragma once

#include <cstddef>
#include <string>

// Cuts the data into pieces of length bytes (1 to 128), zero-fills each to a
// 128-byte block and encrypts it with the public key; the 128-byte cipher
// blocks joined. Empty data gives "".
std::string EncodeRSAData(const std::string& key, const std::string& data, int length);
// The inverse: decrypts each length-byte block (its bytes zero-filled to 128)
// with the private key and joins the 128-byte plain blocks, so the result is
// the plain text followed by the zero fill of its last block. Empty data, or
// data that is not a whole number of blocks, gives "".
std::string DecodeRSAData(const std::string& key, const std::string& data, int length);
// One block of length bytes (128 in every use) under the key; "" on failure.
std::string EncodeRSAKeyFile(const std::string& key, const unsigned char* block, int length);
std::string DecodeRSAKeyFile(const std::string& key, const unsigned char* block, int length);

// AES-CBC with a zero vector. The data is padded to whole 16-byte blocks with
// bytes holding the pad length; an aligned input gains a whole block of 16s
// only when pad is set.
std::string EncodeAES(const std::string& key, const std::string& data, bool pad);
// The same over head (headLength bytes, may be null when 0) followed by
// data, appended to out behind what it already holds, with no copy of
// either: a frame's cipher text goes straight behind its first bytes.
// False, with out as it was, when the key is refused or the library fails.
[[nodiscard]] bool AppendEncodedAES(const std::string& key, const unsigned char* head,
                                    size_t headLength, const std::string& data, bool pad,
                                    std::string& out);
// The inverse; with pad set, the last block keeps its first 16 - n bytes when
// its last byte n is below 16 and is dropped whole otherwise (the other pad
// bytes are not examined). Data that is not whole 16-byte blocks gives "".
std::string DecodeAES(const std::string& key, const std::string& data, bool pad);
// The same over length bytes at data, read where they lie (a frame's body
// inside the received bytes).
std::string DecodeAES(const std::string& key, const char* data, size_t length, bool pad);

// AES-CBC chained through the caller's 16-byte vector, which ends holding
// the last cipher block, so consecutive calls continue one chain. A short
// last piece is zero-filled to 16 bytes. Empty data gives "" and leaves the
// vector alone, as does a refused key.
std::string EncodeCBCAES(const std::string& key, const std::string& data, unsigned char* iv);
// Decrypts the whole 16-byte blocks of the data (trailing bytes are ignored)
// through the caller's vector; nothing is unpadded.
std::string DecodeCBCAES(const std::string& key, const std::string& data, unsigned char* iv);
// The same over length bytes at data, written to the front of out, which
// grows when it is too short and is never shrunk (a kept buffer is reused
// without clearing it); *written receives the bytes deciphered. False, with
// *written 0, for a refused key or fewer than 16 bytes.
[[nodiscard]] bool DecodeCBCAESInto(const std::string& key, const char* data, size_t length, unsigned char* iv,
                                    std::string& out, size_t* written);

// One AES-CBC decryption chain kept across calls, for a stream deciphered
// piece by piece: the key schedule is made once, not at every piece. Each
// call deciphers the whole 16-byte blocks of its piece (trailing bytes are
// ignored, as DecodeCBCAES does) and continues from the last cipher block
// of the call before. A new key continues the chain from that block.
// Not shared between threads.
class CbcDecryptChain {
public:
    CbcDecryptChain();
    ~CbcDecryptChain();
    CbcDecryptChain(const CbcDecryptChain&) = delete;
    CbcDecryptChain& operator=(const CbcDecryptChain&) = delete;

    // The next call starts a new chain from an all-zero vector; the key's
    // schedule is kept for it when the key is the same (units enciphered
    // apart under one key are deciphered restart by restart).
    void restart();
    // Deciphers the whole blocks of length bytes at data into out, which
    // holds at least that many bytes and may be data itself (deciphered in
    // place); the count written, 0 when there is no whole block or the key
    // is refused (the chain is then unchanged).
    [[nodiscard]] size_t decrypt(const std::string& key, const char* data, size_t length, char* out);

private:
    struct Context;
    Context* m_context;
};
