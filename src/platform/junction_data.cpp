/*
 * Lays out a junction's reparse data in memory: an eight-byte header, four 16-bit name fields,
 * then both names in UTF-16. The put helpers append the low byte first, so the order of the calls
 * is the layout itself. Sizes are counted in bytes and checked before anything is written, which
 * also keeps them within their 16-bit fields.
 */
#include "platform/junction_data.hpp"

#include <cstdint>

namespace velmora::platform {
namespace {

constexpr std::uint32_t mountPointTag = 0xA0000003;    // IO_REPARSE_TAG_MOUNT_POINT
constexpr std::size_t maximumReparseData = 16 * 1024;  // MAXIMUM_REPARSE_DATA_BUFFER_SIZE
constexpr std::size_t headerBytes = 8;                 // tag, data length, reserved
constexpr std::size_t mountPointHeaderBytes = 8;       // two offsets, two lengths

// Stores only the low 16 bits of the value.
void put16(std::vector<unsigned char>& bytes, std::size_t value) {
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& bytes, std::uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

void putText(std::vector<unsigned char>& bytes, std::u16string_view text) {
    for (char16_t unit : text) {
        put16(bytes, unit);
    }
    put16(bytes, 0);
}

}  // namespace

std::u16string junctionTargetName(std::u16string_view absolutePath) {
    // The UNC prefix ends in its own backslash, so both leading ones are dropped.
    if (absolutePath.starts_with(u"\\\\")) {
        return u"\\??\\UNC\\" + std::u16string(absolutePath.substr(2));
    }
    return u"\\??\\" + std::u16string(absolutePath);
}

Result<std::vector<unsigned char>> mountPointReparseData(std::u16string_view substituteName,
                                                         std::u16string_view printName) {
    const std::size_t substituteBytes = substituteName.size() * 2;
    const std::size_t printBytes = printName.size() * 2;
    const std::size_t dataBytes = mountPointHeaderBytes + substituteBytes + 2 + printBytes + 2;
    if (headerBytes + dataBytes > maximumReparseData) {
        return Failure{"путь слишком длинный для точки соединения", ErrorKind::invalidInput};
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(headerBytes + dataBytes);
    put32(bytes, mountPointTag);
    // Counts only what follows the eight header bytes, not the whole buffer.
    put16(bytes, dataBytes);
    put16(bytes, 0);
    put16(bytes, 0);                    // substitute name offset
    put16(bytes, substituteBytes);      // its length, without the terminator
    // Offsets count from the start of the first name, so this one skips that name and its
    // terminator: 18 in the example.
    put16(bytes, substituteBytes + 2);  // print name offset
    put16(bytes, printBytes);
    putText(bytes, substituteName);
    putText(bytes, printName);
    return bytes;
}

}  // namespace velmora::platform
