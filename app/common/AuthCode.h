// The protected forms of the account key, as the server keeps them and the
// device-authorisation screens make and open them.
//
// The account key (the camera key: 16 random bytes) leaves the client only
// as its plain key text, 64 ASCII characters: the key as 32 lower-case hex
// digits followed by the md5 of those 32 characters. That text travels in
// one of two protected forms:
//   - the code-protected copy: AES-256-CBC (zero vector, PKCS#7) of the
//     plain key text under the code key, the md5 text of the authorisation
//     code exactly as typed (its 32 characters are the key bytes); 80 bytes;
//   - the device key: raw RSA (no padding) of the plain key text under this
//     device's 1024-bit public key, in one 128-byte block (zero-filled).
// These layouts are the server's and are kept byte for byte.
//
// Any thread may call these; none keeps state. Keys and codes are never
// logged. Failures show as an empty result or an error value.
#pragma once

#include <string>

namespace authcode {

constexpr size_t kAccountKeyBytes = 16;
constexpr size_t kKeyHexLength = 32;        // the key's hex digits, and its md5's
constexpr size_t kPlainKeyTextLength = 64;  // key hex + md5 hex
constexpr size_t kCodeProtectedBytes = 80;  // the plain key text + one pad block
constexpr int kRsaBlockBytes = 128;         // 1024-bit key pair

// What opening a protected form can end in. The device-key values are the
// text tags the sign-in screens show for them.
enum class OpenResult {
    Opened = 0,
    DeviceKeyEmpty = 129,     // no device key in the reply
    DeviceKeyUndecodable = 130, // the private key cannot decrypt it
    DeviceKeyTooShort = 131,  // fewer than 64 bytes came out
    CheckFailed = 132,        // the md5 check does not match
    WrongLength = 149,        // code-protected copy: not exactly 64 characters
};

struct OpenedKey {
    OpenResult result = OpenResult::CheckFailed;
    std::string accountKey; // 16 bytes when result is Opened, else empty
};

// The 64-character plain key text of a 16-byte key; "" for another length.
[[nodiscard]] std::string plainKeyText(const std::string& accountKey);

// The code key: md5 of the code exactly as typed (no trimming, no folding).
[[nodiscard]] std::string codeKey(const std::string& code);

// The 80-byte code-protected copy of the key; "" for a key that is not 16
// bytes or when the cipher refuses.
[[nodiscard]] std::string protectWithCode(const std::string& code, const std::string& accountKey);

// Opens a code-protected copy (raw bytes) with the typed code: the text must
// be exactly 64 characters (else WrongLength) whose last 32 are the md5 of
// the first 32 and whose first 32 are hex digits (else CheckFailed).
[[nodiscard]] OpenedKey openWithCode(const std::string& code, const std::string& protectedCopy);

// The 128-byte device key of the key under the device's public key (PEM);
// "" when the key is not 16 bytes or the public key cannot be used.
[[nodiscard]] std::string makeDeviceKey(const std::string& publicKeyPem, const std::string& accountKey);

// Opens a device key given as hex text, as the sign-in reply carries it,
// with the device's private key (PEM). Tested in this order: empty text
// (DeviceKeyEmpty), decryption (DeviceKeyUndecodable), at least 64 bytes
// (DeviceKeyTooShort), the md5 of bytes 0-31 equal to bytes 32-63 and the
// first 32 bytes hex digits (CheckFailed). Bytes past 64 are ignored.
[[nodiscard]] OpenedKey openDeviceKey(const std::string& privateKeyPem, const std::string& deviceKeyHex);

} // namespace authcode
