#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "community/update_options.hpp"
#include "finding.hpp"

namespace velmora::check {

// The update a manifest offers, and how the launcher would take it.
struct UpdateToCheck {
    std::string downloadUrl;
    std::optional<std::string> sha256;
    std::optional<std::string> signature;  // Base64
    std::filesystem::path caFile;
    // The launcher's size limit, its key (empty: none) and its time for the whole download.
    UpdateOptions options;
    // Download the file and judge it, rather than only asking for it.
    bool download = false;
    // How long the address has to answer when the file is only asked for.
    std::chrono::milliseconds askTimeLimit{30'000};
};

// Where the launcher would not install the update: with a key, a manifest without a signature;
// an address that is not https. Then, without `download`, the address asked with a GET whose
// body is closed unread as soon as the reply's head is in: an address that does not answer or
// answers other than 200, a length over the size limit, a reply whose end cannot be told while
// neither a checksum nor a signature would prove the file whole. With `download`, the file is
// downloaded as the launcher downloads it into a temporary file (deleted afterwards) and each
// refusal of the launcher is told: the download's own, a sha256 that does not match, a signature
// the key does not verify. Nothing at all for a manifest that offers no update.
std::vector<Finding> updateFindings(const UpdateToCheck& update);

}  // namespace velmora::check
