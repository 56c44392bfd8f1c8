/*
 * Compares the installed runtime with the minimum version and, when it falls short, takes the user
 * through consent, download, verification and installation. A step that returns a failure ends the
 * sequence, and that failure is shown and passed on; a refusal by the user is returned without a
 * message.
 */
#include "shell/webview2/runtime_check.hpp"

#include <array>
#include <charconv>
#include <cstdint>

namespace velmora::shell::webview2 {
namespace {

using Version = std::array<std::uint64_t, 4>;

std::optional<Version> readVersion(std::string_view text) {
    Version parts{};
    for (std::size_t index = 0; index < parts.size(); ++index) {
        std::size_t dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        if (part.empty()) {
            return std::nullopt;
        }
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), parts[index]);
        if (error != std::errc() || end != part.data() + part.size()) {
            return std::nullopt;
        }
        if (dot == std::string_view::npos) {
            return index == parts.size() - 1 ? std::optional(parts) : std::nullopt;
        }
        text.remove_prefix(dot + 1);
    }
    return std::nullopt;
}

}  // namespace

RuntimeState judgeRuntime(const std::optional<std::string>& version) {
    if (!version) {
        return RuntimeState::missing;
    }
    std::optional<Version> installed = readVersion(*version);
    if (!installed || *installed < *readVersion(minimumRuntimeVersion)) {
        return RuntimeState::outdated;
    }
    return RuntimeState::ready;
}

Status ensureRuntime(RuntimeState state, RuntimeInstaller& installer) {
    if (state == RuntimeState::ready) {
        return {};
    }
    if (!installer.askToInstall(state == RuntimeState::missing ? runtimeRequiredText
                                                               : runtimeOutdatedText)) {
        return Failure{std::string(runtimeNotInstalledError), ErrorKind::notFound};
    }
    auto fail = [&](const Failure& failure) -> Status {
        installer.showError(failure.message);
        return failure;
    };
    Result<std::filesystem::path> target = installer.bootstrapperPath();
    if (!target) {
        return fail(target.failure());
    }
    if (Status downloaded = installer.download(*target); !downloaded) {
        installer.remove(*target);
        return fail(downloaded.failure());
    }
    // Must stay between download and run, so that a file that fails verification is never started.
    if (Status trusted = installer.verify(*target); !trusted) {
        installer.remove(*target);
        return fail(trusted.failure());
    }
    Result<unsigned long> status = installer.runAndWait(*target);
    // Removed before the result is examined, so the file goes whether or not the installer could
    // be run.
    installer.remove(*target);
    if (!status) {
        return fail(status.failure());
    }
    if (*status != 0) {
        installer.showError(installFailedText);
    }
    return {};
}

}  // namespace velmora::shell::webview2
