// The hex-text forms of the RSA and AES helpers.
#include "app/common/QelUtils.h"

#include "app/common/Crypto.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A fresh 1024-bit pair as PEM texts (SubjectPublicKeyInfo, PKCS#8).
void makeKeyPair(std::string* publicPem, std::string* privatePem) {
    EVP_PKEY* key = EVP_RSA_gen(1024);
    ASSERT_NE(key, nullptr);
    BIO* out = BIO_new(BIO_s_mem());
    ASSERT_EQ(PEM_write_bio_PUBKEY(out, key), 1);
    char* data = nullptr;
    long length = BIO_get_mem_data(out, &data);
    publicPem->assign(data, static_cast<size_t>(length));
    BIO_free(out);
    out = BIO_new(BIO_s_mem());
    ASSERT_EQ(PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr), 1);
    length = BIO_get_mem_data(out, &data);
    privatePem->assign(data, static_cast<size_t>(length));
    BIO_free(out);
    EVP_PKEY_free(key);
}

} // namespace

TEST(QelUtilsCryptoTest, AesHexFormsWrapTheByteForms) {
    const std::string key(32, 'k');
    const std::string hex = QelUtils::EncodeAESPassword(key, "secret text", true);
    EXPECT_EQ(hex, QelUtils::aToHexString(EncodeAES(key, "secret text", true)));
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(QelUtils::DecodeAESPassword(key, hex, true), "secret text");
    EXPECT_EQ(QelUtils::DecodeAESPassword(key, "not hex", true), "");
    EXPECT_EQ(QelUtils::EncodeAESPassword("short", "x", true), "");
}

TEST(QelUtilsCryptoTest, RsaHexFormsWrapTheByteForms) {
    std::string publicPem;
    std::string privatePem;
    makeKeyPair(&publicPem, &privatePem);
    const std::string hex = QelUtils::EncodeRSADataPassword(publicPem, "pin 1234", 128);
    ASSERT_EQ(hex.size(), 256u);
    EXPECT_EQ(QelUtils::HexStringtoString(hex).size(), 128u);
    std::string expected = "pin 1234";
    expected.resize(128, '\0');
    EXPECT_EQ(QelUtils::DecodeRSADataPassword(privatePem, hex, 128), expected);
    EXPECT_EQ(QelUtils::DecodeRSADataPassword(privatePem, "zz" + hex.substr(2), 128), "");
    EXPECT_EQ(QelUtils::EncodeRSADataPassword("no key", "pin", 128), "");
}
