#pragma once

#include <filesystem>

namespace velmora::fake_steam_client {

// The folder the fake library was loaded from, where its script and journal lie.
std::filesystem::path ownFolder();

}  // namespace velmora::fake_steam_client
