#include "platform/executable_format.hpp"

#include <cstdint>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <string>

namespace velmora::platform {
namespace {

// The fields compared, at the same offsets in 32- and 64-bit headers.
constexpr std::size_t typeOffset = 16;
constexpr std::size_t machineOffset = 18;
constexpr std::size_t comparedSize = machineOffset + 2;

const std::string& ownHead() {
    static const std::string head = [] {
        std::string bytes(comparedSize, '\0');
        std::ifstream("/proc/self/exe", std::ios::binary).read(bytes.data(), comparedSize);
        return bytes;
    }();
    return head;
}

}  // namespace

bool isProgramForThisSystem(std::string_view head) {
    const std::string& own = ownHead();
    if (head.size() < comparedSize || std::memcmp(head.data(), ELFMAG, SELFMAG) != 0 ||
        head[EI_CLASS] != own[EI_CLASS] || head[EI_DATA] != own[EI_DATA] ||
        head.substr(machineOffset, 2) != std::string_view(own).substr(machineOffset, 2)) {
        return false;
    }
    // Read in the launcher's own byte order, which the download was just found to share.
    std::uint16_t type = 0;
    std::memcpy(&type, head.data() + typeOffset, sizeof type);
    return type == ET_EXEC || type == ET_DYN;
}

}  // namespace velmora::platform
