#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/records.hpp"
#include "fake_a2s_server.hpp"

namespace velmora::devstack {

// The demo community's manifest (launcher.json beside this file) and how its game servers answer.
class DemoManifest {
  public:
    // Throws std::runtime_error when the file cannot be read or holds no list of servers.
    explicit DemoManifest(const std::filesystem::path& file);

    // One fake game server per manifest server, in the manifest's order, answering with the
    // server's label, its game port, a map, player count and keywords of its own, and with its
    // rules: the server's mods from the manifest and the DLC it requires.
    std::vector<testsupport::FakeA2SScript> gameServers(std::chrono::milliseconds replyDelay) const;

    // Every Workshop mod that a server needs, once each, in the manifest's order.
    std::vector<ModInfo> workshopMods() const;

    // The manifest with the servers' query ports replaced by `ports`, in the same order.
    std::string withQueryPorts(const std::vector<std::uint16_t>& ports) const;

  private:
    nlohmann::ordered_json document_;
};

}  // namespace velmora::devstack
