// The WS-Security header: its digest checked by python3's hashlib, its
// times, nonces and escaping.
#include "app/onvif/ONVIFEnvelopes.h"
#include "app/onvif/ONVIFText.h"
#include "app/onvif/ONVIFUtil.h"
#include "engine/base/Clock.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>

namespace {

struct Token {
    std::string user;
    std::string digest;
    std::string nonce;
    std::string created;
};

std::string valueOf(const std::string& xml, const std::string& name) {
    const std::vector<ONVIFUtil::XMLElement> found = onvif::findElements(xml, name);
    EXPECT_EQ(found.size(), 1u) << name << " in " << xml;
    return found.empty() ? "" : found.front().value;
}

Token tokenOf(const std::string& header) {
    return {valueOf(header, "Username"), valueOf(header, "Password"), valueOf(header, "Nonce"),
            valueOf(header, "Created")};
}

// Base64(SHA-1(nonce text + created + password)) as python3 computes it,
// from the Base64 nonce the header carries.
const char* const kDigest = R"(
import base64, hashlib, sys
nonce = base64.b64decode(sys.argv[1], validate=True)
assert nonce.isdigit() and 1 <= len(nonce) <= 10 and (len(nonce) == 1 or nonce[:1] != b"0"), nonce
print(base64.b64encode(hashlib.sha1(nonce + sys.argv[2].encode() + sys.argv[3].encode()).digest()).decode())
)";

bool wellFormed(const std::string& xml) {
    return tess::test::runProgram({"xmllint", "--noout", "-"}, xml).exitCode == 0;
}

class ManualClock {
public:
    explicit ManualClock(int64_t seconds) { tess::Clock::setManual(seconds * 1000000, 0); }
    ~ManualClock() { tess::Clock::useSystem(); }
};

TEST(AuthHeader, TheDigestIsTheUsernameTokenProfileDigest) {
    for (const std::string password : {"secret", "", "p@ss:/w\xC3\xB6rd <&>"}) {
        const Token token = tokenOf(ONVIFUtil::generateAuthStr("admin", password));
        EXPECT_EQ(token.user, "admin");
        EXPECT_EQ(token.digest.size(), 28u);
        EXPECT_EQ(token.digest.back(), '=');
        const tess::test::RunResult python = tess::test::runPython(kDigest, {token.nonce, token.created, password});
        ASSERT_EQ(python.exitCode, 0) << token.nonce;
        EXPECT_EQ(python.output, token.digest + "\n") << "password '" << password << "'";
    }
}

TEST(AuthHeader, CreatedIsUtcWithTheFixedFraction) {
    const std::string pattern = R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.123Z)";
    EXPECT_TRUE(std::regex_match(tokenOf(ONVIFUtil::generateAuthStr("u", "p")).created, std::regex(pattern)));

    // 2024-12-31 23:59:59 UTC, whatever the local time zone.
    const char* zone = getenv("TZ");
    const std::string saved = zone ? zone : "";
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    {
        ManualClock clock(1735689599);
        EXPECT_EQ(tokenOf(ONVIFUtil::generateAuthStr("u", "p")).created, "2024-12-31T23:59:59.123Z");
    }
    if (zone) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(AuthHeader, NoncesAreFreshAndThePasswordNeverAppears) {
    std::set<std::string> nonces;
    for (int i = 0; i < 20; ++i) {
        const std::string header = ONVIFUtil::generateAuthStr("admin", "Very$ecret");
        EXPECT_EQ(header.find("Very$ecret"), std::string::npos);
        nonces.insert(tokenOf(header).nonce);
    }
    EXPECT_GE(nonces.size(), 19u);
    // The process's own random() sequence is left alone.
    srandom(42);
    const long first = random();
    srandom(42);
    ONVIFUtil::generateAuthStr("admin", "x");
    EXPECT_EQ(random(), first);
}

TEST(AuthHeader, EveryEnvelopeIsWellFormedWhateverTheUserName) {
    using namespace onvif::envelope;
    for (const std::string user : {"admin", "", "a<b&c\"d'e>", "[Auth_Nonce]"}) {
        const std::string header = ONVIFUtil::generateAuthStr(user, "pw");
        EXPECT_EQ(tokenOf(header).user, user);
        for (const char* templateText : {actionGetCapabilitiesFmtStr, actionGetProfileFmtStr, actionGetStreamUriFmtStr,
                                         actionGetSnapshotUriFmtStr}) {
            const std::string envelope = onvif::fillPlaceholders(
                templateText, {{"[MessageID]", "urn:uuid:" + ONVIFUtil::getUUID()},
                               {"[AuthString]", header},
                               {"[ProfileToken]", onvif::xmlEscape("t<&\"'>")}});
            EXPECT_TRUE(wellFormed(envelope)) << envelope;
        }
    }
    for (const char* bare : {actionGetCapabilitiesFmtStr2, actionGetProfileFmtStr2, actionGetStreamUriFmtStr2,
                             actionGetSnapshotUriFmtStr2, actionRelativeMoveFmtStr, actionRelativeMoveFmtStr2,
                             actionProbeFmtStr, actionProbeFmtStr2}) {
        EXPECT_TRUE(wellFormed(bare)) << bare;
    }
}

TEST(AuthHeader, UuidsAreVersion4) {
    const std::regex pattern("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string first = ONVIFUtil::getUUID();
    EXPECT_TRUE(std::regex_match(first, pattern)) << first;
    EXPECT_NE(first, ONVIFUtil::getUUID());
}

} // namespace
