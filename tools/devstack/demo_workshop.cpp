/*
 * Writes a text of download states for each numeric mod id, with one entry per phase and the
 * installed state last. installedFromPhase() sets the timeline: the mod at index i waits for i * 6
 * phases, downloads for 6 and is then installed. For index 1 that means waiting in phases 0 to 5
 * and installed from 12.
 */
#include "demo_workshop.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/text.hpp"

namespace velmora::devstack {
namespace {

constexpr std::size_t phasesPerMod = 6;

constexpr std::uint32_t installed = 4;
constexpr std::uint32_t downloading = 16;
constexpr std::uint32_t downloadPending = 32;

}  // namespace

std::size_t installedFromPhase(std::size_t index) {
    return (index + 1) * phasesPerMod;
}

fake_steam_client::Script workshopDownloads(const std::vector<ModInfo>& mods) {
    fake_steam_client::Script script;
    for (std::size_t index = 0; index < mods.size(); ++index) {
        const std::string& id = mods[index].ID;
        // Only Workshop numbers are downloaded; the launcher links other ids as they are.
        if (id.empty() || id.size() > 19 || !std::all_of(id.begin(), id.end(), isAsciiDigit)) {
            // A skipped id still uses up its six phases, as the timeline follows the index in
            // mods.
            continue;
        }
        // Mods of a few MiB each, the later ones larger.
        const std::uint64_t size = (3 + 8 * index) * 1024 * 1024 + 123457 * index;
        std::string phases;
        for (std::size_t phase = 0; phase < installedFromPhase(index); ++phase) {
            if (phase < installedFromPhase(index) - phasesPerMod) {
                phases += std::to_string(downloadPending) + " ";
            } else {
                // Runs from 0 to 5: at index 1, phases 6 to 11 show 0/6 to 5/6 of the size, so the
                // full size never appears before the installed state.
                const std::uint64_t step = phase + phasesPerMod - installedFromPhase(index);
                phases += std::to_string(downloading) + "@" +
                          std::to_string(size * step / phasesPerMod) + "/" + std::to_string(size) +
                          " ";
            }
        }
        script.items[std::stoull(id)] = phases + std::to_string(installed);
    }
    return script;
}

}  // namespace velmora::devstack
