#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.hpp"

namespace velmora::platform {

// A shared library loaded from a full path, unloaded by `unload` or when the object goes away.
// Failures carry only the system's own text; callers add what they were doing. On Windows the
// path must be absolute, and what the library imports is looked for only in its own folder and
// in System32, never in the current folder or along PATH.
class DynamicLibrary {
  public:
    // Any function pointer type converts from this one without a cast warning.
    using Procedure = void (*)();

    static Result<DynamicLibrary> load(const std::filesystem::path& path);

    DynamicLibrary(DynamicLibrary&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)) {}
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept {
        if (this != &other) {
            unload();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary() { unload(); }

    // The address of an exported function, or the system's text when it is not exported.
    Result<Procedure> procedure(std::string_view name) const;

    // `Function` must be the exact type the library exports `name` with.
    template <class Function>
    Result<Function*> function(std::string_view name) const {
        Result<Procedure> found = procedure(name);
        if (!found) {
            return found.failure();
        }
        return reinterpret_cast<Function*>(*found);
    }

    void unload();

  private:
    explicit DynamicLibrary(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

}  // namespace velmora::platform
