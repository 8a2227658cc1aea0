// A server RSA key pair for the link's tests, made once per test program by
// the openssl command (1024 bits, public key as SubjectPublicKeyInfo PEM).
#pragma once

#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <string>

namespace nettest {

struct RsaKeyPair {
    std::string privatePem;
    std::string publicPem;
};

inline const RsaKeyPair& serverKeys() {
    static const RsaKeyPair keys = [] {
        RsaKeyPair made;
        std::string pattern = tess::test::homeFile("tess-net-keys-XXXXXX");
        char* folder = mkdtemp(pattern.data());
        if (folder == nullptr) {
            return made;
        }
        const std::string privatePath = std::string(folder) + "/private.pem";
        const std::string publicPath = std::string(folder) + "/public.pem";
        if (tess::test::runTool({"openssl", "genrsa", "-out", privatePath, "1024"}) &&
            tess::test::runTool({"openssl", "rsa", "-in", privatePath, "-pubout", "-out", publicPath})) {
            made.privatePem = tess::test::readFile(privatePath);
            made.publicPem = tess::test::readFile(publicPath);
        }
        tess::test::removeTree(folder);
        return made;
    }();
    return keys;
}

// A fixed 16-byte account key.
inline std::string accountKey() {
    return std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16);
}

} // namespace nettest
