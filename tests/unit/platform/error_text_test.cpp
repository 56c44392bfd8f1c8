#include "platform/error_text.hpp"

#include <gtest/gtest.h>

#include "core/utf8.hpp"

namespace velmora::platform {
namespace {

TEST(ErrorText, IsOneLineOfValidUtf8ForSystemAndGenericErrors) {
    const std::error_code errors[] = {
        std::make_error_code(std::errc::no_such_file_or_directory),
        std::make_error_code(std::errc::permission_denied),
        std::error_code(2, std::system_category()),
        std::error_code(5, std::system_category()),
    };
    for (const auto& error : errors) {
        std::string text = errorText(error);
        EXPECT_FALSE(text.empty()) << error.value();
        EXPECT_EQ(toValidUtf8(text), text) << text;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace velmora::platform
