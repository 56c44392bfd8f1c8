#include "discord/ipc_frame.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(IpcFrame, HeaderIsLittleEndianOpcodeThenPayloadLengthInBytes) {
    struct Case {
        std::int32_t opcode;
        std::string payload;
        std::string header;
    };
    const Case cases[] = {
        {handshakeOpcode, "", std::string("\0\0\0\0\0\0\0\0", 8)},
        {commandOpcode, "{}", std::string("\1\0\0\0\2\0\0\0", 8)},
        // Length counts bytes, not characters: six Cyrillic letters are twelve bytes.
        {commandOpcode, "\"Сервер\"", std::string("\1\0\0\0\x0E\0\0\0", 8)},
        {commandOpcode, std::string(0x0201, 'x'), std::string("\1\0\0\0\x01\x02\0\0", 8)},
    };
    for (const Case& c : cases) {
        Result<std::string> frame = encodeFrame(c.opcode, c.payload);
        ASSERT_TRUE(frame) << frame.error();
        EXPECT_EQ(*frame, c.header + c.payload) << c.payload.size();
        FrameHeader header = decodeFrameHeader(*frame);
        EXPECT_EQ(header.opcode, c.opcode);
        EXPECT_EQ(header.length, static_cast<std::int32_t>(c.payload.size()));
    }
}

TEST(IpcFrame, DecodesSignedFields) {
    FrameHeader header = decodeFrameHeader(std::string("\xFE\xFF\xFF\xFF\x00\x00\x00\x80", 8));
    EXPECT_EQ(header.opcode, -2);
    EXPECT_EQ(header.length, std::numeric_limits<std::int32_t>::min());
}

}  // namespace
}  // namespace velmora
