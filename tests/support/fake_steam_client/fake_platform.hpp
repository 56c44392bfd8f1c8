#pragma once

#include <filesystem>
#include <string>

namespace velmora::fake_steam_client {

// The folder the fake library was loaded from, where its script and journal lie.
std::filesystem::path ownFolder();

// A variable of the process environment as the real library would read it: on Windows from the
// process block, which the C runtime's copy does not follow after start. Empty when unset.
std::string environmentValue(const char* name);

// Ends the process as a crash would: SIGSEGV on Linux, an access violation on Windows.
[[noreturn]] void crash();

}  // namespace velmora::fake_steam_client
