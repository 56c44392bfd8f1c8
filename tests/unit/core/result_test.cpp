#include "core/result.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Result, AskingForWhatIsNotThereThrowsInsteadOfReadingIt) {
    const Status success;
    EXPECT_THROW((void)success.error(), ResultMisuse);
    EXPECT_THROW((void)success.failure(), ResultMisuse);

    Result<std::string> value(std::string("ok"));
    EXPECT_THROW((void)value.error(), ResultMisuse);

    Result<std::string> failed(Failure{"нет сети", ErrorKind::io});
    try {
        (void)failed.value();
        ADD_FAILURE() << "value() of a failure returned";
    } catch (const ResultMisuse& misuse) {
        EXPECT_NE(std::string(misuse.what()).find("нет сети"), std::string::npos) << misuse.what();
    }
    EXPECT_THROW((void)*failed, ResultMisuse);
    EXPECT_THROW((void)std::move(failed).value(), ResultMisuse);
    EXPECT_EQ(failed.failure().kind, ErrorKind::io);
}

}  // namespace
}  // namespace velmora
