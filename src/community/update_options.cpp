/*
 * Supplies the self-update's defaults: file operations that really rename and launch, and options
 * filled from constants generated for the build.
 */
#include "community/update_options.hpp"

#include <velmora/build_settings.hpp>

#include "platform/start_process.hpp"

namespace velmora {

SwapOperations SwapOperations::system() {
    return {[](const std::filesystem::path& from, const std::filesystem::path& to,
               std::error_code& error) { std::filesystem::rename(from, to, error); },
            [](const std::filesystem::path& program, const std::filesystem::path& workingFolder) {
                return platform::startDetached(program, workingFolder);
            }};
}

UpdateOptions compiledUpdateOptions() {
    UpdateOptions options;
    // Widened to 64 bits before the shift: 4096 MiB becomes 4294967296 bytes, which 32 bits could
    // not hold.
    options.sizeLimit = std::uint64_t{generated::updateSizeLimitMiB} << 20;
    options.publicKey = std::string(generated::updatePublicKey);
    return options;
}

}  // namespace velmora
