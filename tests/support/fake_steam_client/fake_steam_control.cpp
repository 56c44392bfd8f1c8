/*
 * Prepares one copy of the fake library and talks to it through files in a single folder.
 * `install` places the library and `writeScript` puts the script and an empty journal beside it,
 * both before the library is loaded. From then on `holdPhases` steers it through the hold file,
 * and `readJournal` shows what it has recorded so far.
 */
#include "fake_steam_control.hpp"

#include <fstream>
#include <stdexcept>

namespace velmora::fake_steam_client {
namespace {

std::filesystem::path built(Variant variant) {
    switch (variant) {
        case Variant::full:
            return FAKE_STEAM_CLIENT_FULL;
        case Variant::withoutInit:
            return FAKE_STEAM_CLIENT_WITHOUT_INIT;
        case Variant::legacy:
            return FAKE_STEAM_CLIENT_LEGACY;
        case Variant::withoutDownloadItem:
            return FAKE_STEAM_CLIENT_WITHOUT_DOWNLOAD_ITEM;
    }
    // Reached only by a value cast into Variant that matches no enumerator.
    throw std::invalid_argument("unknown fake Steam client variant");
}

}  // namespace

std::filesystem::path install(Variant variant, const std::filesystem::path& folder) {
    std::filesystem::path source = built(variant);
    std::filesystem::path target = folder / source.filename();
    std::filesystem::create_directories(folder);
    // Without overwrite_existing the copy would throw when the same folder is used a second time.
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

void writeScript(const std::filesystem::path& folder, const Script& script) {
    std::ofstream(folder / scriptFileName, std::ios::binary | std::ios::trunc)
        << formatScript(script);
    // Opening with trunc and writing nothing is enough to drop the entries of an earlier run.
    std::ofstream(folder / journalFileName, std::ios::binary | std::ios::trunc);
}

void holdPhases(const std::filesystem::path& folder, std::optional<std::size_t> last) {
    std::filesystem::path hold = folder / holdFileName;
    if (!last) {
        std::filesystem::remove(hold);
        return;
    }
    // Replaced whole, so the library never reads a number half written.
    std::filesystem::path pending = folder / (std::string(holdFileName) + ".part");
    // The temporary stream closes at the end of this statement, so the number is complete before
    // the rename.
    std::ofstream(pending, std::ios::binary | std::ios::trunc) << *last;
    std::filesystem::rename(pending, hold);
}

std::vector<std::string> readJournal(const std::filesystem::path& folder) {
    // A journal that does not exist gives an empty list, not an error.
    std::ifstream file(folder / journalFileName, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace velmora::fake_steam_client
