#include "platform/steam_client.hpp"

#include "platform/user_registry.hpp"

namespace velmora::platform {

Result<std::string> steamFolder() {
    Result<UserRegistryKey> key = UserRegistryKey::open("Software\\Valve\\Steam");
    if (!key) {
        return Failure{"Steam не найден в реестре", ErrorKind::notFound};
    }
    return key->text("SteamPath");
}

std::uint64_t steamActiveUser() {
    Result<UserRegistryKey> key = UserRegistryKey::open("Software\\Valve\\Steam\\ActiveProcess");
    if (!key) {
        return 0;
    }
    Result<std::uint64_t> user = key->number("ActiveUser");
    return user ? *user : 0;
}

std::vector<std::string> steamLaunchCommand() {
    return {};
}

}  // namespace velmora::platform
