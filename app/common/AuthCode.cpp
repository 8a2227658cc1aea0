// The account key's plain key text, code-protected copy and device key.
#include "app/common/AuthCode.h"

#include "app/common/Crypto.h"
#include "app/common/MD5.h"
#include "app/common/QelUtils.h"

namespace authcode {

namespace {

// Empty text passes, so the caller has to fix the length.
bool isLowerHex(const std::string& text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// The key inside the first 64 characters of an opened text, whose length
// the caller has checked.
OpenedKey keyFromPlainText(const std::string& plain) {
    OpenedKey opened;
    const std::string keyHex = plain.substr(0, kKeyHexLength);
    const std::string check = plain.substr(kKeyHexLength, kKeyHexLength);
    // A matching md5 proves only that the two halves agree, not that the first is hex, so both
    // tests come before the hex decoding.
    if (md5(keyHex) != check || !isLowerHex(keyHex)) {
        opened.result = OpenResult::CheckFailed;
        return opened;
    }
    opened.accountKey = QelUtils::HexStringtoString(keyHex);
    if (opened.accountKey.size() != kAccountKeyBytes) {
        opened.accountKey.clear();
        opened.result = OpenResult::CheckFailed;
        return opened;
    }
    opened.result = OpenResult::Opened;
    return opened;
}

} // namespace

std::string plainKeyText(const std::string& accountKey) {
    if (accountKey.size() != kAccountKeyBytes) {
        return "";
    }
    const std::string keyHex = QelUtils::aToHexString(accountKey);
    return keyHex + md5(keyHex);
}

std::string codeKey(const std::string& code) {
    return md5(code);
}

std::string protectWithCode(const std::string& code, const std::string& accountKey) {
    const std::string plain = plainKeyText(accountKey);
    if (plain.empty()) {
        return "";
    }
    // The 64 characters already fill four AES blocks, so padding adds a whole fifth one of 16
    // bytes, which makes 80.
    return EncodeAES(codeKey(code), plain, true);
}

OpenedKey openWithCode(const std::string& code, const std::string& protectedCopy) {
    // A wrong code often ends as CheckFailed, not WrongLength: from 80 bytes DecodeAES drops 16
    // when the garbled last byte is 16 or more, leaving 64. A last byte of 5 leaves 75, which is
    // WrongLength.
    const std::string plain = DecodeAES(codeKey(code), protectedCopy, true);
    if (plain.size() != kPlainKeyTextLength) {
        OpenedKey opened;
        opened.result = OpenResult::WrongLength;
        return opened;
    }
    return keyFromPlainText(plain);
}

std::string makeDeviceKey(const std::string& publicKeyPem, const std::string& accountKey) {
    const std::string plain = plainKeyText(accountKey);
    if (plain.empty() || publicKeyPem.empty()) {
        return "";
    }
    // The text fits one raw RSA block: its first byte is an ASCII hex digit, at most 0x66, while a
    // 1024-bit modulus starts with 0x80 or more.
    return EncodeRSAData(publicKeyPem, plain, kRsaBlockBytes);
}

OpenedKey openDeviceKey(const std::string& privateKeyPem, const std::string& deviceKeyHex) {
    OpenedKey opened;
    if (deviceKeyHex.empty()) {
        opened.result = OpenResult::DeviceKeyEmpty;
        return opened;
    }
    const std::string plain =
        DecodeRSAData(privateKeyPem, QelUtils::HexStringtoString(deviceKeyHex), kRsaBlockBytes);
    if (plain.empty()) {
        opened.result = OpenResult::DeviceKeyUndecodable;
        return opened;
    }
    // A decrypted block has 128 bytes, 64 of text and 64 of zero fill, so longer results are
    // accepted here, unlike in openWithCode.
    if (plain.size() < kPlainKeyTextLength) {
        opened.result = OpenResult::DeviceKeyTooShort;
        return opened;
    }
    return keyFromPlainText(plain);
}

} // namespace authcode
