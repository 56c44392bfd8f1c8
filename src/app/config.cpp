#include "app/config.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "core/json_copy.hpp"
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

// Everything the file holds: the settings, the server marks, and the members this version does
// not know, as JSON, in file order. A file written by a newer launcher keeps what it added
// through every save of this one.
struct SettingsFile {
    Config settings = defaults();
    ServerMarks marks;
    std::vector<std::pair<std::string, std::string>> others;
};

template <JsonRecord Record>
bool namesAFieldOf(std::string_view key) {
    return std::apply(
        [&](const auto&... fields) { return (keyMatchesIgnoringCase(key, fields.key) || ...); },
        JsonFields<Record>::fields);
}

// Called with fileLock held. A file that cannot be read or is not well-formed gives defaults;
// a value of the wrong type keeps that field's default and lets the others through.
SettingsFile readSettingsFile() {
    SettingsFile file;
    Result<std::string> text = platform::readRegularFile(configPath(), configSizeLimit);
    if (!text) {
        return file;
    }
    Result<JsonDocument> document = JsonDocument::parse(*text);
    if (!document) {
        return file;
    }
    std::ignore = readJson(*document, JsonDocument::root, file.settings);
    std::ignore = readJson(*document, JsonDocument::root, file.marks);
    // A key of the wrong type read as empty text names no server.
    if (file.marks.Favourites) {
        std::erase(*file.marks.Favourites, std::string());
    }
    if (document->node(JsonDocument::root).kind != JsonDocument::Kind::object) {
        return file;
    }
    for (std::size_t child = JsonDocument::firstChild(JsonDocument::root);
         child < document->end(JsonDocument::root); child = document->nextSibling(child)) {
        std::string_view key = document->node(child).key;
        if (!namesAFieldOf<Config>(key) && !namesAFieldOf<ServerMarks>(key)) {
            JsonWriter value;
            copyJsonValue(value, *document, child);
            file.others.emplace_back(key, value.take());
        }
    }
    return file;
}

// Every key on a line of its own, two spaces in, and no line end after the closing brace. The
// three settings always come first, as older launchers wrote them; marks only when set, so
// that a file without any keeps the shape it always had.
std::string fileText(const SettingsFile& file) {
    std::string text = "{";
    auto member = [&](std::string_view key, const std::string& json) {
        text += text.size() == 1 ? "\n  " : ",\n  ";
        text += toJson(std::string(key));
        text += ": ";
        text += json;
    };
    std::apply(
        [&](const auto&... fields) {
            (member(fields.key, toJson(file.settings.*fields.member)), ...);
        },
        JsonFields<Config>::fields);
    if (!file.marks.LastServer.empty()) {
        member("lastServer", toJson(file.marks.LastServer));
    }
    if (file.marks.Favourites && !file.marks.Favourites->empty()) {
        member("favourites", toJson(file.marks.Favourites));
    }
    for (const auto& [key, json] : file.others) {
        member(key, json);
    }
    return text + "\n}";
}

// Called with fileLock held.
Status writeSettingsFile(const SettingsFile& file) {
    std::string text = fileText(file);
    // A file the next load would not read loses every setting at once, the old ones included.
    if (text.size() > configSizeLimit) {
        return Failure{"Не удалось сохранить настройки: они длиннее " +
                           std::to_string(configSizeLimit >> 20) + " МиБ",
                       ErrorKind::invalidInput};
    }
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

// Rewrites the file with one change, keeping everything else it holds.
template <class Change>
Status updateSettingsFile(Change change) {
    std::lock_guard lock(fileLock);
    SettingsFile file = readSettingsFile();
    change(file);
    return writeSettingsFile(file);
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
    Config settings;
    {
        std::lock_guard lock(fileLock);
        settings = readSettingsFile().settings;
    }
    if (settings.Nick.empty()) {
        settings.Nick = defaultNick;
    }
    return settings;
}

Status saveConfig(const Config& settings) {
    return updateSettingsFile([&](SettingsFile& file) { file.settings = settings; });
}

ServerMarks loadServerMarks() {
    std::lock_guard lock(fileLock);
    ServerMarks marks = readSettingsFile().marks;
    if (!marks.Favourites) {
        marks.Favourites.emplace();
    }
    return marks;
}

Status saveLastServer(const std::string& key) {
    return updateSettingsFile([&](SettingsFile& file) { file.marks.LastServer = key; });
}

Status markFavourite(const std::string& key, bool favourite) {
    if (key.empty()) {
        return Failure{"Не указан сервер для избранного", ErrorKind::invalidInput};
    }
    return updateSettingsFile([&](SettingsFile& file) {
        std::vector<std::string>& keys = file.marks.Favourites.emplace(
            file.marks.Favourites.value_or(std::vector<std::string>{}));
        const bool marked = std::find(keys.begin(), keys.end(), key) != keys.end();
        if (!favourite) {
            std::erase(keys, key);
        } else if (!marked) {
            keys.push_back(key);
        }
    });
}

}  // namespace velmora
