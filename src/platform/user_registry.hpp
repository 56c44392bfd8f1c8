#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velmora::platform {

// A key of the current user's registry, opened to read values and nothing more, and closed
// with the object. On Windows it is the HKCU hive. On Linux it is Steam's copy of it,
// registry.vdf (~/.steam/registry.vdf, else Flatpak Steam's
// ~/.var/app/com.valvesoftware.Steam/.steam/registry.vdf), read once when the key is opened;
// the key `Software\Valve\Steam` stands there at `Registry/HKCU/Software/Valve/Steam`, and every
// value is text.
class UserRegistryKey {
  public:
    // `path` is separated by backslashes, as in `Software\Valve\Steam`.
    static Result<UserRegistryKey> open(std::string_view path);

    UserRegistryKey(UserRegistryKey&&) noexcept;
    UserRegistryKey& operator=(UserRegistryKey&&) noexcept;
    ~UserRegistryKey();

    // A text value; any other type, or a missing value, fails with the system's text.
    Result<std::string> text(std::string_view name) const;
    // A 32- or 64-bit integer value (on Linux: decimal digits).
    Result<std::uint64_t> number(std::string_view name) const;

  private:
    struct Handle;
    explicit UserRegistryKey(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

}  // namespace velmora::platform
