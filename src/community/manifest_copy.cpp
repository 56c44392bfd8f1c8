/*
 * Saves one document to disk and reads it back with the time it was last confirmed. load() and
 * keep() share known_, the text this object believes the file holds, and keep() compares each new
 * document with it to choose between renewing the file's time and rewriting the file.
 */
#include "community/manifest_copy.hpp"

#include <chrono>
#include <system_error>
#include <utility>

#include "core/log.hpp"
#include "platform/error_text.hpp"
#include "platform/read_regular_file.hpp"
#include "platform/write_file_atomically.hpp"

namespace velmora {

ManifestCopy::ManifestCopy(std::filesystem::path file, std::size_t sizeLimit)
    : file_(std::move(file)), sizeLimit_(sizeLimit) {}

std::optional<ManifestCopy::Saved> ManifestCopy::load() {
    if (file_.empty()) {
        return std::nullopt;
    }
    Result<std::string> body = platform::readRegularFile(file_, sizeLimit_);
    if (!body) {
        // A missing file is the normal state before the first keep(), so it goes unlogged.
        if (body.failure().kind != ErrorKind::notFound) {
            logLine("manifest copy " + file_.string() + " not read: " + body.error());
        }
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(file_, error);
    if (error) {
        logLine("manifest copy " + file_.string() + " has no time: " + platform::errorText(error));
        return std::nullopt;
    }
    // Copied before the body is moved out below. It is set only once both the text and the time
    // were read, so after a failed load() the next keep() does not take the file as unchanged on
    // its account.
    known_ = *body;
    const auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(written));
    return Saved{std::move(*body), seconds.time_since_epoch().count()};
}

void ManifestCopy::keep(std::string_view body) {
    if (file_.empty()) {
        return;
    }
    std::error_code error;
    // An unset known_ equals no body, not even an empty one, so without a known text the file is
    // written. If the time cannot be set, for example because the file was deleted meanwhile,
    // control falls through to the full write.
    if (known_ == body) {
        // Beside a game that runs for hours, a list that has not changed costs no disk write.
        std::filesystem::last_write_time(file_, std::filesystem::file_time_type::clock::now(),
                                         error);
        if (!error) {
            return;
        }
    }
    std::filesystem::create_directories(file_.parent_path(), error);
    if (Status written = platform::writeFileAtomically(file_, body); !written) {
        logLine("manifest copy " + file_.string() + " not written: " + written.error());
        // Forgetting the text makes the next keep() write again, even for the same body.
        known_.reset();
        return;
    }
    known_ = std::string(body);
}

}  // namespace velmora
