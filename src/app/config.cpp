#include "app/config.hpp"

#include <mutex>
#include <string>
#include <system_error>
#include <tuple>

#include "core/json_reader.hpp"
#include "core/json_writer.hpp"
#include "platform/read_regular_file.hpp"
#include "platform/settings_folder.hpp"
#include "platform/symlink_target.hpp"
#include "platform/write_file_atomically.hpp"

namespace velmora {
namespace {

constexpr const char* defaultNick = "Survivor";

// Loads and saves take this for their whole read or write, so saves never overlap and a load
// never meets a save half done.
std::mutex fileLock;

Config defaults() {
    return Config{defaultNick, "", ""};
}

// Every key on a line of its own, two spaces in, and no line end after the closing brace.
std::string fileText(const Config& settings) {
    std::string text = "{";
    bool first = true;
    std::apply(
        [&](const auto&... fields) {
            ((text += (first ? "\n  " : ",\n  "), text += toJson(std::string(fields.key)),
              text += ": ", text += toJson(settings.*fields.member), first = false),
             ...);
        },
        JsonFields<Config>::fields);
    return text + "\n}";
}

}  // namespace

std::filesystem::path configPath() {
    std::filesystem::path folder = platform::settingsFolder() / "VelmoraLauncher";
    std::error_code ignored;
    if (std::filesystem::create_directories(folder, ignored)) {
        std::filesystem::permissions(
            folder,
            std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                std::filesystem::perms::others_exec,
            ignored);
    }
    return folder / "config.json";
}

Config loadConfig() {
    Config settings = defaults();
    {
        std::lock_guard lock(fileLock);
        Result<std::string> text = platform::readRegularFile(configPath(), configSizeLimit);
        // A file that cannot be read changes nothing; a type error keeps that field's default
        // and lets the others through.
        if (text) {
            std::ignore = readJson(*text, settings);
        }
    }
    if (settings.Nick.empty()) {
        settings.Nick = defaultNick;
    }
    return settings;
}

Status saveConfig(const Config& settings) {
    std::string text = fileText(settings);
    // A file the next load would not read loses every setting at once, the old ones included.
    if (text.size() > configSizeLimit) {
        return Failure{"Не удалось сохранить настройки: они длиннее " +
                           std::to_string(configSizeLimit >> 20) + " МиБ",
                       ErrorKind::invalidInput};
    }
    std::lock_guard lock(fileLock);
    // A link at the path stays a link: the file it names gets the new content.
    Result<std::filesystem::path> target = platform::symlinkTarget(configPath());
    Status written = target ? platform::writeFileAtomically(*target, text) : target.failure();
    if (!written) {
        Failure failure = written.failure();
        failure.message = "Не удалось сохранить настройки: " + failure.message;
        return failure;
    }
    return {};
}

}  // namespace velmora
