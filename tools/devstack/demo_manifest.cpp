/*
 * Turns one parsed JSON document into scripts for the fake game servers, a list of Workshop mods
 * and a manifest text with the query ports filled in. The constructor makes sure that servers is
 * an array, which the other methods rely on, and they leave document_ unchanged. Servers are
 * matched by position, so the ports passed to withQueryPorts() must be in the order of the scripts
 * from gameServers().
 */
#include "demo_manifest.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace velmora::devstack {
namespace {

// What the game servers report, by their place in the manifest: a little different each, so the
// list reads like a real community's: a queue on one, night on another, first-person only on
// two, and a DLC that one server requires without a badge in the manifest.
struct ServerState {
    const char* map;
    std::uint8_t players;
    const char* keywords;
    std::uint16_t dlcFlags;
};
constexpr ServerState serverStates[] = {
    {"chernarusplus", 37, "battleye,external,privHive,shard,lqs0,etm4.000000,entm2.000000,9:30", 0},
    {"enoch", 12, "battleye,no3rd,external,privHive,shard,lqs3,etm4.000000,entm2.000000,22:40",
     0x1},
    {"chernarusplus", 48, "battleye,external,privHive,shard,lqs0,etm4.000000,entm2.000000,mod,6:10",
     0},
    {"sakhal", 9, "battleye,no3rd,external,privHive,shard,lqs0,etm4.000000,entm2.000000,13:05",
     0x2},
};

// The server's own mod list: the manifest's, as the server would report it.
testsupport::FakeServerRules rulesOf(const nlohmann::ordered_json& server,
                                     const ServerState& state) {
    testsupport::FakeServerRules rules;
    rules.dlcFlags = state.dlcFlags;
    rules.description = server.value("label", "Velmora");
    for (const auto& mod : server.value("mods", nlohmann::ordered_json::array())) {
        const std::string id = mod.value("id", "0");
        testsupport::FakeMod entry;
        // Text that does not start with a number becomes 0, the same as an entry without an id.
        entry.id = std::strtoull(id.c_str(), nullptr, 10);
        entry.name = mod.value("name", "");
        rules.mods.push_back(std::move(entry));
    }
    // Only changes an island rule that plainRules already holds; none is added when it is missing.
    for (auto& [key, value] : rules.plainRules) {
        if (key == "island") {
            value = state.map;
        }
    }
    return rules;
}

}  // namespace

DemoManifest::DemoManifest(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // With exceptions turned off, bad JSON gives a discarded value, so it ends in the same
    // runtime_error as a missing file or list.
    document_ = nlohmann::ordered_json::parse(std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>(), nullptr, false);
    if (!in || document_.is_discarded() || !document_.contains("servers") ||
        !document_["servers"].is_array()) {
        throw std::runtime_error("no demo manifest with a list of servers in " + file.string());
    }
}

std::vector<testsupport::FakeA2SScript> DemoManifest::gameServers(
    std::chrono::milliseconds replyDelay) const {
    std::vector<testsupport::FakeA2SScript> scripts;
    for (const auto& server : document_["servers"]) {
        // scripts.size() is the index of the current server; a fifth server would get the first
        // state again, as 4 % 4 is 0.
        const ServerState& state = serverStates[scripts.size() % std::size(serverStates)];
        testsupport::FakeA2SScript script;
        script.info.name = server.value("label", "Velmora");
        script.info.map = state.map;
        script.info.players = state.players;
        script.info.gamePort = server.value("port", std::uint16_t{2302});
        script.info.keywords = state.keywords;
        script.rules = rulesOf(server, state);
        script.infoDelay = replyDelay;
        scripts.push_back(std::move(script));
    }
    return scripts;
}

std::vector<ModInfo> DemoManifest::workshopMods() const {
    std::vector<ModInfo> mods;
    std::set<std::string> seen;
    for (const auto& server : document_["servers"]) {
        for (const auto& mod : server.value("mods", nlohmann::ordered_json::array())) {
            std::string id = mod.value("id", "");
            // The first entry with an id decides its place and name; later ones are dropped even
            // if their name differs. Entries without an id share the empty one, so at most one of
            // them stays.
            if (seen.insert(id).second) {
                mods.push_back({id, mod.value("name", "")});
            }
        }
    }
    return mods;
}

std::string DemoManifest::withQueryPorts(const std::vector<std::uint16_t>& ports) const {
    nlohmann::ordered_json manifest = document_;
    // With fewer ports than servers, the remaining servers keep what the file says; surplus ports
    // are ignored.
    for (std::size_t i = 0; i < manifest["servers"].size() && i < ports.size(); ++i) {
        manifest["servers"][i]["query"] = ports[i];
    }
    return manifest.dump(2);
}

}  // namespace velmora::devstack
