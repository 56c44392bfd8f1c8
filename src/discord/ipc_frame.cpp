/*
 * Packs and unpacks the eight-byte header by shifting, so the byte order in a frame does not
 * depend on the machine's. Encoding checks the length first; decoding checks nothing, so a
 * negative length comes out as it stands.
 */
#include "discord/ipc_frame.hpp"

#include <limits>

namespace velmora {
namespace {

void appendLittleEndian(std::string& out, std::int32_t value) {
    // Shifting an unsigned copy keeps a negative value's bits: -2 goes out as FE FF FF FF.
    auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((bits >> shift) & 0xFFu);
    }
}

std::int32_t readLittleEndian(std::string_view bytes) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Through unsigned char first: a char of 0x80 or more may be negative, and its sign would
        // spread over the higher bytes.
        bits |= std::uint32_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

}  // namespace

Result<std::string> encodeFrame(std::int32_t opcode, std::string_view payload) {
    if (payload.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return Failure{"сообщение для Discord слишком длинное", ErrorKind::invalidInput};
    }
    std::string frame;
    frame.reserve(frameHeaderSize + payload.size());
    appendLittleEndian(frame, opcode);
    appendLittleEndian(frame, static_cast<std::int32_t>(payload.size()));
    frame += payload;
    return frame;
}

FrameHeader decodeFrameHeader(std::string_view bytes) {
    return {readLittleEndian(bytes.substr(0, 4)), readLittleEndian(bytes.substr(4, 4))};
}

}  // namespace velmora
