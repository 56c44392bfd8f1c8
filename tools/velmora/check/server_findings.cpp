/*
 * Compares what a game server answers about itself with its entry in the manifest. serverFindings
 * first needs the info answer and stops without it; then it checks the port, the rules answer and
 * the password. A readable rules answer goes to compareMods, which appends to the same list of
 * findings, so the order of the checks is the order of the output.
 */
#include "server_findings.hpp"

#include <set>
#include <string>

#include "check_texts.hpp"
#include "core/text.hpp"
#include "manifest_findings.hpp"
#include "steam/launch_inputs.hpp"

namespace velmora::check {
namespace {

// Both sides are matched by id first, and only the leftovers by name. A server with 111 "Trader"
// against a manifest with 222 "trader" gives one mod-id-differs, not a missing mod plus an
// unloaded one.
void compareMods(std::size_t index, const ServerStatus& server, const ServerRules& rules,
                 std::vector<Finding>& findings) {
    // A named empty list keeps both branches of the conditional lvalues, so `listed` refers to the
    // manifest's mods without copying them.
    const std::vector<ModInfo> noMods;
    const std::vector<ModInfo>& listed = server.Mods ? *server.Mods : noMods;
    std::vector<std::string> listedIds;
    std::set<std::string> manifestIds;
    for (const ModInfo& mod : listed) {
        listedIds.push_back(canonicalModId(mod.ID));
        if (!listedIds.back().empty()) {
            manifestIds.insert(listedIds.back());
        }
    }
    std::set<std::string> serverIds;
    for (const ModInfo& mod : rules.Mods) {
        serverIds.insert(mod.ID);
    }
    // The manifest's mods the server does not load, each id once; a mod whose id is no Workshop
    // number is among them only to pair with one the server names alike.
    std::vector<bool> unloaded(listed.size(), false);
    std::set<std::string> seen;
    for (std::size_t m = 0; m < listed.size(); ++m) {
        const std::string& id = listedIds[m];
        // Manifest ids 111, 111, 222 against a server loading 222 give true, false, false:
        // insert() reports only the first 111 as new.
        unloaded[m] = id.empty() || (!serverIds.contains(id) && seen.insert(id).second);
    }
    for (const ModInfo& mod : rules.Mods) {
        if (mod.ID.empty() || manifestIds.contains(mod.ID)) {
            continue;
        }
        // listed.size() stands for no pair found; the loop's condition ends it at the first match.
        std::size_t pair = listed.size();
        for (std::size_t m = 0; m < listed.size() && pair == listed.size(); ++m) {
            if (unloaded[m] && equalsIgnoringAsciiCase(listed[m].Name, mod.Name)) {
                pair = m;
            }
        }
        if (pair == listed.size()) {
            findings.push_back(serverFinding(index, "mod-missing-in-manifest",
                                             serverPath(index, "mods"),
                                             texts::modMissing(mod.ID, mod.Name)));
            continue;
        }
        // A paired entry is used up: no later server mod can pair with it, and the last loop does
        // not report it again.
        unloaded[pair] = false;
        findings.push_back(serverFinding(
            index, "mod-id-differs", modPath(index, pair, "id"),
            texts::modIdDiffers(mod.ID, mod.Name, listed[pair].ID, listed[pair].Name)));
    }
    for (std::size_t m = 0; m < listed.size(); ++m) {
        if (unloaded[m] && !listedIds[m].empty()) {
            findings.push_back(serverFinding(index, "mod-not-on-server", modPath(index, m),
                                             texts::modNotLoaded(listed[m].ID, listed[m].Name)));
        }
    }
}

}  // namespace

std::vector<Finding> serverFindings(std::size_t index, const ServerStatus& server,
                                    const ServerAnswer& answer, bool comparePort) {
    std::vector<Finding> findings;
    if (!answer.info) {
        findings.push_back(serverFinding(index, "not-answering", serverPath(index, "query"),
                                         texts::notAnswering(server.Query, answer.info.error())));
        // Everything below dereferences the info answer, so nothing more can be judged.
        return findings;
    }
    const A2SInfo& info = *answer.info;
    // An announced port of 0 is not compared.
    if (comparePort && info.GamePort != 0 && info.GamePort != server.Port) {
        findings.push_back(serverFinding(index, "game-port-differs", serverPath(index, "port"),
                                         texts::gamePortDiffers(info.GamePort, server.Port)));
    }
    if (!answer.rules) {
        findings.push_back(serverFinding(index, "rules-unreadable", serverPath(index, "mods"),
                                         texts::rulesUnreadable(answer.rules.error())));
    } else {
        compareMods(index, server, *answer.rules, findings);
        if (server.Badge.empty()) {
            for (const std::string& dlc : answer.rules->DLC) {
                findings.push_back(serverFinding(index, "dlc-without-badge",
                                                 serverPath(index, "badge"),
                                                 texts::dlcWithoutBadge(dlc)));
            }
        }
    }
    // This needs only the info answer, so it is told even when the rules could not be read.
    if (info.Passworded) {
        findings.push_back(
            serverFinding(index, "passworded", serverPath(index), texts::passworded()));
    }
    return findings;
}

}  // namespace velmora::check
