#include "platform/dynamic_library.hpp"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <utility>

namespace velmora::platform {
namespace {

// dlerror's text belongs to this thread and is cleared by reading it.
std::string loaderError(std::string_view fallback) {
    const char* text = dlerror();
    return text != nullptr ? std::string(text) : std::string(fallback);
}

}  // namespace

Result<DynamicLibrary> DynamicLibrary::load(const std::filesystem::path& path) {
    dlerror();
    // A path with a slash is opened as it is, never searched for along the library path.
    std::string file = path.has_parent_path() ? path.string() : "./" + path.string();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // The loader's text names the cause but carries no code: the kinds follow Windows',
        // a missing file not found, one the loader refused unusable.
        std::error_code missing;
        const bool exists = std::filesystem::exists(path, missing);
        return Failure{loaderError("не удалось загрузить библиотеку"),
                       exists ? ErrorKind::invalidInput : ErrorKind::notFound};
    }
    return DynamicLibrary(handle);
}

Result<DynamicLibrary::Procedure> DynamicLibrary::procedure(std::string_view name) const {
    if (handle_ == nullptr) {
        return Failure{"библиотека не загружена", ErrorKind::invalidInput};
    }
    dlerror();
    void* address = dlsym(handle_, std::string(name).c_str());
    if (address == nullptr) {
        return Failure{loaderError("нет функции " + std::string(name)), ErrorKind::notFound};
    }
    return reinterpret_cast<Procedure>(address);
}

void DynamicLibrary::unload() {
    if (handle_ != nullptr) {
        dlclose(std::exchange(handle_, nullptr));
    }
}

}  // namespace velmora::platform
