#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "community/update_progress.hpp"
#include "core/result.hpp"

namespace velmora {

// The file operations that swap the new launcher in and start it; tests replace one to make
// that step fail.
struct SwapOperations {
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::error_code& error)>
        rename;
    std::function<Status(const std::filesystem::path& program,
                         const std::filesystem::path& workingFolder)>
        start;

    // The real ones.
    static SwapOperations system();
};

struct UpdateOptions {
    std::chrono::milliseconds timeLimit{300'000};
    // Larger downloads are refused, so a hostile server cannot fill the disk.
    std::uint64_t sizeLimit = std::uint64_t{256} << 20;
    // Base64 of the community's public key (DER); when set, only a download whose signature
    // in the manifest it verifies is installed.
    std::string publicKey;
    SwapOperations swap = SwapOperations::system();
    // Where the download's progress is published; none when null.
    std::shared_ptr<UpdateProgressRecord> progress;
};

// The options this launcher was built with.
UpdateOptions compiledUpdateOptions();

}  // namespace velmora
