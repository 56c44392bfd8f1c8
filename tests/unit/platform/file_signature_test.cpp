#include "platform/file_signature.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/text.hpp"
#include "platform/executable_path.hpp"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

// The keys and signatures the build made with openssl, beside this test binary.
fs::path beside(const std::string& name) {
    return executablePath()->parent_path() / name;
}

std::vector<unsigned char> base64File(const std::string& name) {
    std::ifstream in(beside(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return base64Decode(text.str()).value_or(std::vector<unsigned char>{});
}

TEST(FileSignature, VerifiesOnlyTheCommunitysP256SignatureOfTheWholeFile) {
    const fs::path payload = beside("signed-payload.txt");
    const auto key = base64File("update-key.pub.b64");
    const auto signature = base64File("signed-payload.update-key.sig.b64");
    ASSERT_FALSE(key.empty());
    ASSERT_FALSE(signature.empty());

    const fs::path damaged = fs::temp_directory_path() / "velmora-signed-payload-damaged.txt";
    fs::copy_file(payload, damaged, fs::copy_options::overwrite_existing);
    std::ofstream(damaged, std::ios::binary | std::ios::app) << ' ';

    auto flipped = signature;
    flipped[flipped.size() / 2] ^= 1;
    struct Case {
        const char* name;
        fs::path file;
        std::vector<unsigned char> key;
        std::vector<unsigned char> signature;
        bool valid;
    };
    const std::vector<Case> cases{
        {"the community's signature", payload, key, signature, true},
        {"signed with another key", payload, key, base64File("signed-payload.other-key.sig.b64"),
         false},
        {"checked with another key", payload, base64File("other-key.pub.b64"), signature, false},
        {"one byte more in the file", damaged, key, signature, false},
        {"one bit changed in the signature", payload, key, flipped, false},
        {"a P-384 key and its own signature", payload, base64File("p384-key.pub.b64"),
         base64File("signed-payload.p384-key.sig.b64"), false},
        {"no signature", payload, key, {}, false},
        {"no key", payload, {}, signature, false},
        {"a key cut short", payload, {key.begin(), key.end() - 1}, signature, false},
    };
    for (const Case& c : cases) {
        Result<bool> verified = verifyFileSignature(c.file, c.key, c.signature);
        ASSERT_TRUE(verified.ok()) << c.name << ": " << verified.error();
        EXPECT_EQ(*verified, c.valid) << c.name;
    }
    fs::remove(damaged);

    Result<bool> missing = verifyFileSignature(beside("no-such-file"), key, signature);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.failure().kind, ErrorKind::invalidInput);
}

}  // namespace
}  // namespace velmora::platform
