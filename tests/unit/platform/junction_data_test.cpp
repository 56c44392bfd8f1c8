#include "platform/junction_data.hpp"

#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

// The bytes Windows keeps for a junction, checked here because Wine cannot make one: the
// layout of REPARSE_DATA_BUFFER's MountPointReparseBuffer, little-endian.
TEST(JunctionData, IsAMountPointReparseBuffer) {
    EXPECT_EQ(junctionTargetName(u"C:\\Steam\\a"), u"\\??\\C:\\Steam\\a");
    EXPECT_EQ(junctionTargetName(u"\\\\server\\share\\a"), u"\\??\\UNC\\server\\share\\a");

    Result<std::vector<unsigned char>> data = mountPointReparseData(u"\\??\\C:\\x", u"C:\\x");
    ASSERT_TRUE(data);
    const std::vector<unsigned char> expected = {
        0x03, 0x00, 0x00, 0xA0,  // IO_REPARSE_TAG_MOUNT_POINT
        0x24, 0x00,              // data length: 8 + (16 + 2) + (8 + 2)
        0x00, 0x00,              // reserved
        0x00, 0x00, 0x10, 0x00,  // substitute name: offset 0, 16 bytes
        0x12, 0x00, 0x08, 0x00,  // print name: offset 18, 8 bytes
        '\\', 0,    '?',  0,    '?', 0, '\\', 0, 'C',  0, ':', 0, '\\', 0,
        'x',  0,    0,    0,    'C', 0, ':',  0, '\\', 0, 'x', 0, 0,    0,
    };
    EXPECT_EQ(*data, expected);

    // A reparse point holds at most 16 KiB.
    std::u16string longPath(8000, u'a');
    EXPECT_FALSE(mountPointReparseData(junctionTargetName(longPath), longPath));
}

}  // namespace
}  // namespace velmora::platform
