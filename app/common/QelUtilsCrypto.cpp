// The RSA and AES helpers with their cipher side written as hex text.
#include "app/common/QelUtils.h"

#include "app/common/Crypto.h"

// Joins the RSA and AES functions to the hex text helpers, so each decoder takes the text its
// encoder returns; hex holding a character that is not a hex digit reaches the cipher as an empty
// byte text, not a partial one.
std::string QelUtils::EncodeRSADataPassword(const std::string& key, const std::string& data,
                                            int length) {
    return aToHexString(EncodeRSAData(key, data, length));
}

std::string QelUtils::DecodeRSADataPassword(const std::string& key, const std::string& hex,
                                            int length) {
    return DecodeRSAData(key, HexStringtoString(hex), length);
}

std::string QelUtils::EncodeAESPassword(const std::string& key, const std::string& data, bool pad) {
    return aToHexString(EncodeAES(key, data, pad));
}

std::string QelUtils::DecodeAESPassword(const std::string& key, const std::string& hex, bool pad) {
    return DecodeAES(key, HexStringtoString(hex), pad);
}
