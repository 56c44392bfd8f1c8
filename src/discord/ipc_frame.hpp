#pragma once

// Every message between the launcher and the Discord client, in either direction, is one frame:
// a signed 32-bit little-endian opcode, a signed 32-bit little-endian payload length, then the
// payload, JSON text in UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velmora {

inline constexpr std::int32_t handshakeOpcode = 0;
inline constexpr std::int32_t commandOpcode = 1;
inline constexpr std::size_t frameHeaderSize = 8;

// The frame, header and payload together, ready for one write. Fails for a payload longer than
// the length field can tell.
Result<std::string> encodeFrame(std::int32_t opcode, std::string_view payload);

struct FrameHeader {
    std::int32_t opcode = 0;
    std::int32_t length = 0;
};

// The header at the start of `bytes`, which holds at least frameHeaderSize bytes.
FrameHeader decodeFrameHeader(std::string_view bytes);

}  // namespace velmora
