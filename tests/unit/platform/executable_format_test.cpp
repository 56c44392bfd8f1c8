#include "platform/executable_format.hpp"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/executable_path.hpp"

namespace velmora::platform {
namespace {

std::string head(std::string bytes, std::size_t size = programHeadSize) {
    bytes.resize(size, '\0');
    return bytes;
}

// Little-endian 16 and 32 bits, as both formats write their fields here.
std::string le16(unsigned value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// A PE header: "MZ", the offset of "PE\0\0" at 0x3C, then machine and characteristics.
std::string peHead(unsigned machine, unsigned characteristics) {
    std::string bytes = head("MZ", 0x40);
    bytes[0x3C] = 0x40;
    bytes += std::string("PE\0\0", 4) + le16(machine) + std::string(14, '\0') + le16(0xF0) +
             le16(characteristics) + le16(0x20B);
    return head(bytes);
}

TEST(ExecutableFormat, KnowsAProgramOfThisSystemFromAnythingElse) {
    std::string own(programHeadSize, '\0');
    std::ifstream(*executablePath(), std::ios::binary).read(own.data(), programHeadSize);
    EXPECT_TRUE(isProgramForThisSystem(own)) << "the test binary itself";

    std::string brokenMagic = own;
    brokenMagic[1] ^= 0x20;
    const std::pair<const char*, std::string> others[] = {
        {"empty", ""},
        {"an HTML error page", head("<!DOCTYPE html><html><body>502 Bad Gateway</body></html>")},
        {"zeros", head("")},
        {"the first bytes of this program only", own.substr(0, 16)},
        {"this program with its magic changed", brokenMagic},
        {"a 32-bit x86 ELF program", head("\x7F"
                                          "ELF\x01\x01\x01" +
                                          std::string(9, '\0') + le16(2) + le16(3))},
        {"an ELF program for 64-bit ARM", head("\x7F"
                                               "ELF\x02\x01\x01" +
                                               std::string(9, '\0') + le16(2) + le16(183))},
        {"a 32-bit x86 Windows program", peHead(0x14C, 0x0102)},
        {"a 64-bit Windows library", peHead(0x8664, 0x2022)},
    };
    for (const auto& [name, bytes] : others) {
        EXPECT_FALSE(isProgramForThisSystem(bytes)) << name;
    }
}

}  // namespace
}  // namespace velmora::platform
