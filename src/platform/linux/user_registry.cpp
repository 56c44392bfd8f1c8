/*
 * Opening a key turns its path into a list of block names, looks for that block in each candidate
 * file in turn and keeps the block's pairs in memory. Later reads search only those pairs, so a
 * change to the file shows only after the key is opened again. Values stay as they stand in the
 * file until text() decodes their escapes.
 */
#include "platform/user_registry.hpp"

#include <array>
#include <charconv>
#include <vector>

#include "core/key_values.hpp"
#include "core/text.hpp"
#include "platform/linux/home_folder.hpp"
#include "platform/read_regular_file.hpp"

namespace velmora::platform {
namespace {

// Steam's registry.vdf holds a few hundred lines; anything far larger is not Steam's.
constexpr std::size_t registryFileLimit = 16 * 1024 * 1024;

std::vector<std::filesystem::path> registryFiles() {
    std::filesystem::path home = homeFolder();
    if (home.empty()) {
        return {};
    }
    return {home / ".steam" / "registry.vdf",
            home / ".var" / "app" / "com.valvesoftware.Steam" / ".steam" / "registry.vdf"};
}

// `Software\Valve` becomes Registry, HKCU, Software, Valve. Empty elements are skipped, so
// doubled, leading or trailing backslashes change nothing. The views point into the caller's text,
// which must outlive the result.
std::vector<std::string_view> keyPath(std::string_view path) {
    std::vector<std::string_view> elements{"Registry", "HKCU"};
    while (!path.empty()) {
        std::size_t separator = path.find('\\');
        std::string_view element = path.substr(0, separator);
        if (!element.empty()) {
            elements.push_back(element);
        }
        path =
            separator == std::string_view::npos ? std::string_view() : path.substr(separator + 1);
    }
    return elements;
}

// Backslash escapes as Steam writes them.
std::string unescaped(std::string_view raw) {
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            char next = raw[++i];
            text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            text += raw[i];
        }
    }
    return text;
}

}  // namespace

struct UserRegistryKey::Handle {
    std::string path;
    KeyValuePairs values;

    // The first match wins when names differ only in case. The pointer leads into `values` and is
    // good only as long as this object.
    const std::string* find(std::string_view name) const {
        for (const auto& [key, value] : values) {
            if (equalsIgnoringAsciiCase(key, name)) {
                return &value;
            }
        }
        return nullptr;
    }

    Failure missing(std::string_view name) const {
        return Failure{"в registry.vdf нет значения " + std::string(name) + " в ключе " + path,
                       ErrorKind::notFound};
    }
};

// The special members are defined here because unique_ptr needs the complete Handle to delete it.
UserRegistryKey::UserRegistryKey(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
UserRegistryKey::UserRegistryKey(UserRegistryKey&&) noexcept = default;
UserRegistryKey& UserRegistryKey::operator=(UserRegistryKey&&) noexcept = default;
UserRegistryKey::~UserRegistryKey() = default;

Result<UserRegistryKey> UserRegistryKey::open(std::string_view path) {
    const std::vector<std::string_view> elements = keyPath(path);
    for (const std::filesystem::path& file : registryFiles()) {
        Result<std::string> text = readRegularFile(file, registryFileLimit);
        // A file that cannot be read, or that lacks the key, only moves the search on; the failure
        // below comes after the last candidate.
        if (!text) {
            continue;
        }
        if (std::optional<KeyValuePairs> values = keyValuesBlock(*text, elements)) {
            return UserRegistryKey(
                std::make_unique<Handle>(Handle{std::string(path), std::move(*values)}));
        }
    }
    return Failure{"в registry.vdf Steam нет ключа " + std::string(path), ErrorKind::notFound};
}

Result<std::string> UserRegistryKey::text(std::string_view name) const {
    const std::string* value = handle_->find(name);
    if (value == nullptr) {
        return handle_->missing(name);
    }
    return unescaped(*value);
}

Result<std::uint64_t> UserRegistryKey::number(std::string_view name) const {
    const std::string* value = handle_->find(name);
    if (value == nullptr) {
        return handle_->missing(name);
    }
    std::uint64_t number = 0;
    const char* end = value->data() + value->size();
    auto [stop, error] = std::from_chars(value->data(), end, number);
    // from_chars stops at the first character that is no digit, so "12a" leaves `stop` short of
    // `end` and is refused. A minus sign or a number above 64 bits sets `error`.
    if (value->empty() || error != std::errc{} || stop != end) {
        return Failure{"значение " + std::string(name) + " в registry.vdf не является числом",
                       ErrorKind::invalidInput};
    }
    return number;
}

}  // namespace velmora::platform
