/*
 * Looks up Steam's folder and its active user in the current user's registry; the two command
 * queries have nothing to offer on Windows.
 */
#include "platform/steam_client.hpp"

#include "core/utf8.hpp"
#include "platform/user_registry.hpp"

namespace velmora::platform {

Result<std::filesystem::path> steamFolder() {
    Result<UserRegistryKey> key = UserRegistryKey::open("Software\\Valve\\Steam");
    // Whatever kept the key from opening is reported as not found, while a failure to read the
    // value below is passed on unchanged.
    if (!key) {
        return Failure{"Steam не найден в реестре", ErrorKind::notFound};
    }
    Result<std::string> folder = key->text("SteamPath");
    if (!folder) {
        return folder.failure();
    }
    // Steam writes the value with "/"; nothing else of it is changed.
    return pathFromUtf8(*folder).make_preferred();
}

std::uint64_t steamActiveUser() {
    Result<UserRegistryKey> key = UserRegistryKey::open("Software\\Valve\\Steam\\ActiveProcess");
    if (!key) {
        return 0;
    }
    Result<std::uint64_t> user = key->number("ActiveUser");
    // Zero also stands for a value that is missing or unreadable.
    return user ? *user : 0;
}

std::vector<std::string> steamLaunchCommand() {
    return {};
}

Result<std::optional<SteamCommand>> steamGameCommand() {
    // A success that holds no command, not a failure.
    return std::optional<SteamCommand>();
}

}  // namespace velmora::platform
