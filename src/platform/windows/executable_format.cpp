/*
 * Decides from a file's first bytes whether it is a program of the same kind as the running one.
 * Machine type and optional header magic are compared with the launcher's own headers in memory,
 * so no architecture is named here. DLLs are turned down.
 */
#include "platform/executable_format.hpp"

#include <windows.h>

#include <cstring>

namespace velmora::platform {
namespace {

// The launcher's own headers, as the loader mapped them.
const IMAGE_NT_HEADERS& ownHeaders() {
    const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return *reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
}

}  // namespace

bool isProgramForThisSystem(std::string_view head) {
    IMAGE_DOS_HEADER dos;
    if (head.size() < sizeof dos) {
        return false;
    }
    std::memcpy(&dos, head.data(), sizeof dos);
    constexpr std::size_t ntPart =
        sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER) + sizeof(WORD);  // up to the optional magic
    // The sign is checked before the cast, which would turn a negative offset into a huge one.
    // ntPart is 4 + 20 + 2 = 26 bytes, so an offset of 256 needs a head of at least 282.
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0 ||
        static_cast<std::size_t>(dos.e_lfanew) + ntPart > head.size()) {
        return false;
    }
    const char* nt = head.data() + dos.e_lfanew;
    DWORD signature = 0;
    IMAGE_FILE_HEADER file;
    WORD magic = 0;
    // Copied rather than cast, since the offset comes from the file and may not be aligned.
    std::memcpy(&signature, nt, sizeof signature);
    std::memcpy(&file, nt + sizeof signature, sizeof file);
    std::memcpy(&magic, nt + sizeof signature + sizeof file, sizeof magic);
    const IMAGE_NT_HEADERS& own = ownHeaders();
    return signature == IMAGE_NT_SIGNATURE && file.Machine == own.FileHeader.Machine &&
           (file.Characteristics & IMAGE_FILE_EXECUTABLE_IMAGE) != 0 &&
           (file.Characteristics & IMAGE_FILE_DLL) == 0 && magic == own.OptionalHeader.Magic;
}

}  // namespace velmora::platform
