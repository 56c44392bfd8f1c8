// Compiled into each test target that uses the stand-in, which knows where it lies from there.
#include "core/utf8.hpp"
#include "platform/executable_path.hpp"
#include "stand_in.hpp"

namespace velmora::testsupport {

std::filesystem::path standInProgram() {
    return (platform::executablePath()->parent_path() / pathFromUtf8(VELMORA_STAND_IN_FROM_TESTS))
        .lexically_normal();
}

}  // namespace velmora::testsupport
