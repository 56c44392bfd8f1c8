#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::fake_steam_client {

// What the fake Steam client library does, written by a test beside the library before the
// launcher loads it.
//
// Items move through phases: phase 0 lasts until the first SteamAPI_RunCallbacks call, phase n
// until the (n+1)th, and the last phase given lasts for ever. A phase is written
// "STATE[,STATE...][@DOWNLOADED/TOTAL]": the states answer GetItemState one read after the
// other within the phase, the last one repeating, and the counters answer
// GetItemDownloadInfo (0/0 when left out). "0 16@50/100 4" is an item that is missing in the
// first pass, half downloaded in the first poll cycle and installed from the second on.
// While a hold file beside the library names a phase, the phases stop there: a test that must
// see one phase in the launcher's window holds it until it has, whatever the machine's speed.
// Counters may be negative ("16@-5/100"): the library writes them into its unsigned counters as
// they are.
//
// The library misbehaves as closed libraries do when told to: the first call of `fault.call`
// (an exported function's name) exits the process, aborts it, crashes it or never returns; and
// DownloadItem refuses the items listed in `refused`, as Steam does for a removed item.
// Every build but the legacy one exports the Apps interface, whose BIsDlcInstalled answers from
// `dlc`.
struct Fault {
    std::string call;
    std::string action;  // "exit" (code 7), "abort", "crash" or "hang"
};

struct Script {
    bool initResult = true;
    // The accessor that yields the Workshop interface; every other one yields none.
    std::string handleFrom = "SteamAPI_SteamUGC_v021";
    // Item id -> its phases separated by spaces. An item not listed is in state 0.
    std::map<std::uint64_t, std::string> items;
    Fault fault;
    std::set<std::uint64_t> refused;
    // The DLC app ids BIsDlcInstalled answers true for; every other one is not installed.
    std::set<std::uint32_t> dlc;
};

struct Phase {
    std::vector<std::uint32_t> states;
    std::uint64_t downloaded = 0;
    std::uint64_t total = 0;
};

std::string formatScript(const Script& script);
Script parseScript(std::string_view text);
// Throws std::invalid_argument on a phase that does not follow the form above.
std::vector<Phase> parsePhases(std::string_view text);

inline constexpr std::string_view scriptFileName = "fake_steam_client.script";
inline constexpr std::string_view journalFileName = "fake_steam_client.journal";
inline constexpr std::string_view holdFileName = "fake_steam_client.hold";

}  // namespace velmora::fake_steam_client
