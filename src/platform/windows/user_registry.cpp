/*
 * Opens keys under HKEY_CURRENT_USER for reading and returns their values as text or unsigned
 * numbers. `text` and `number` both fetch the raw bytes through `queryValue` and then check the
 * stored type, so a value of an unsuitable type is a failure and is not converted. An open key
 * belongs to one UserRegistryKey and is closed with it.
 */
#include "platform/user_registry.hpp"

#include <windows.h>

#include <cstring>
#include <system_error>
#include <vector>

#include "platform/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::platform {
namespace {

// Registry functions return their error code directly, so it is taken from the status and not from
// GetLastError.
Failure registryError(LSTATUS status) {
    return systemFailure(static_cast<int>(status));
}

struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// The value's type and bytes; the value may grow between the two queries, hence the loop.
Result<RawValue> queryValue(HKEY key, std::string_view name) {
    std::wstring wideName = toWide(name);
    RawValue value;
    for (;;) {
        DWORD size = static_cast<DWORD>(value.bytes.size());
        LSTATUS status =
            RegQueryValueExW(key, wideName.c_str(), nullptr, &value.type,
                             value.bytes.empty() ? nullptr : value.bytes.data(), &size);
        // Success without a buffer has only told the size, so another pass follows. For a
        // REG_DWORD the first pass reports 4, the buffer grows to 6 bytes, and the second pass
        // fills it and cuts it back to 4.
        if (status == ERROR_SUCCESS && !value.bytes.empty()) {
            value.bytes.resize(size);
            return value;
        }
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
            return registryError(status);
        }
        // An empty value still gets a buffer, so the next query can succeed.
        value.bytes.resize(size + sizeof(wchar_t));
    }
}

}  // namespace

struct UserRegistryKey::Handle {
    HKEY key = nullptr;
    // `open` creates a Handle only once the key has opened, so there is a key to close.
    ~Handle() { RegCloseKey(key); }
};

UserRegistryKey::UserRegistryKey(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
// The move operations and the destructor are defaulted here, where Handle is a complete type that
// unique_ptr can delete. A moved-from object has no handle, so `text` and `number` must not be
// called on it.
UserRegistryKey::UserRegistryKey(UserRegistryKey&&) noexcept = default;
UserRegistryKey& UserRegistryKey::operator=(UserRegistryKey&&) noexcept = default;
UserRegistryKey::~UserRegistryKey() = default;

Result<UserRegistryKey> UserRegistryKey::open(std::string_view path) {
    HKEY key = nullptr;
    LSTATUS status =
        RegOpenKeyExW(HKEY_CURRENT_USER, toWide(path).c_str(), 0, KEY_QUERY_VALUE, &key);
    if (status != ERROR_SUCCESS) {
        return registryError(status);
    }
    auto handle = std::make_unique<Handle>();
    handle->key = key;
    return UserRegistryKey(std::move(handle));
}

Result<std::string> UserRegistryKey::text(std::string_view name) const {
    Result<RawValue> value = queryValue(handle_->key, name);
    if (!value) {
        return value.failure();
    }
    // A REG_EXPAND_SZ text comes back as stored, with names such as %PATH% left unexpanded.
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) {
        return registryError(ERROR_UNSUPPORTED_TYPE);
    }
    // The division drops an odd last byte: 7 bytes give 3 characters, and 6 bytes are copied.
    std::wstring text(value->bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value->bytes.data(), text.size() * sizeof(wchar_t));
    // The stored text may or may not end with its terminator; neither belongs to the value.
    while (!text.empty() && text.back() == L'\0') {
        text.pop_back();
    }
    return fromWide(text);
}

Result<std::uint64_t> UserRegistryKey::number(std::string_view name) const {
    Result<RawValue> value = queryValue(handle_->key, name);
    if (!value) {
        return value.failure();
    }
    // The registry does not enforce that a value's size fits its type, so both are checked before
    // the copy.
    if (value->type == REG_DWORD && value->bytes.size() == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, value->bytes.data(), sizeof(number));
        return std::uint64_t{number};
    }
    if (value->type == REG_QWORD && value->bytes.size() == sizeof(std::uint64_t)) {
        std::uint64_t number = 0;
        std::memcpy(&number, value->bytes.data(), sizeof(number));
        return number;
    }
    return registryError(ERROR_UNSUPPORTED_TYPE);
}

}  // namespace velmora::platform
