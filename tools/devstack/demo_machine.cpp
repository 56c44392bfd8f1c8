/*
 * Assembles the demo in an order where each part feeds the next. The manifest gives the scripts of
 * the game servers, and the ports those servers got are written into the manifest that the
 * community service hands out. The same manifest gives the Workshop mods, which are added to the
 * fake Steam library and scripted as downloads. The paths gathered on the way become
 * launcherEnvironment(). A started game is known only through the file at gameRecord_:
 * startedGame() reads it, forgetStartedGame() deletes it, and the destructor needs it to find the
 * process to stop.
 */
#include "demo_machine.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "core/utf8.hpp"
#include "demo_manifest.hpp"
#include "demo_workshop.hpp"
#include "fake_steam_control.hpp"
#include "platform/current_process.hpp"
#include "platform/environment_variables.hpp"
#include "platform/processes.hpp"

namespace velmora::devstack {
namespace {

const std::filesystem::path devstackFolder = VELMORA_DEVSTACK_FOLDER;

std::string readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns its own argument, so the constructor can create the folder inside the initializer list,
// before community_ is given it. The reference is valid only as long as the argument.
const std::filesystem::path& created(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return folder;
}

// Subtracts the base of the individual id range: 76561198000000001 gives 39734273. std::stoull
// throws when the text does not start with a number.
std::uint64_t accountNumber(std::string_view steamId) {
    return std::stoull(std::string(steamId)) - 76561197960265728ULL;
}

}  // namespace

DemoMachine::DemoMachine(DemoOptions options)
    : community_(created(options.stateFolder), options.sitePort),
      gameRunsFor_(options.gameRunsFor),
      path_(platform::environmentVariable("PATH").value_or("/usr/local/bin:/usr/bin:/bin")) {
    testsupport::FakeDiscordOptions discord;
    discord.onFrame = std::move(options.onDiscordFrame);
    discord_ = std::make_unique<testsupport::FakeDiscord>(std::move(discord));

    manifest_ = std::make_unique<DemoManifest>(devstackFolder / "launcher.json");
    const DemoManifest& manifest = *manifest_;
    gameServers_ = std::make_unique<testsupport::FakeA2SServer>(
        "127.0.0.1", manifest.gameServers(options.queryDelay), options.firstQueryPort);
    // Publishes the manifest for the first time, with the ports the game servers really got, so
    // manifest_ and gameServers_ must be set before this.
    silenceServer(std::nullopt);
    for (const char* page : {"discord", "telegram", "webview2-bootstrapper"}) {
        community_.setReply(
            std::string("/") + page,
            testsupport::Reply{.headers = {{"Content-Type", "text/html; charset=utf-8"}},
                               .body = readWhole(devstackFolder / (std::string(page) + ".html"))});
    }

    // The account that signed in last, with Steam running as this process.
    steam_.writeLoginUsers({{std::string(demoSteamId), std::string(demoPersonaName), "1"}});
    steam_.writeAvatar(demoSteamId, readWhole(VELMORA_DEMO_AVATAR));
    steam_.setActiveUser(accountNumber(demoSteamId),
                         static_cast<std::uint64_t>(platform::currentProcessId()));
    const std::string library = steam_.steamFolder();
    steam_.writeLibraryFolders({library});
    gameExecutable_ = pathFromUtf8(steam_.installGame(library, true, true, VELMORA_STAND_IN));
    mods_ = manifest.workshopMods();
    for (const ModInfo& mod : mods_) {
        steam_.addWorkshopItem(library, mod.ID);
    }
    fake_steam_client::install(fake_steam_client::Variant::full, gameFolder());
    fake_steam_client::writeScript(gameFolder(), workshopDownloads(mods_));

    // The fake Steam made this process's home its own.
    home_ = pathFromUtf8(platform::environmentVariable("HOME").value_or(""));
    // Steam's own program, as the launcher finds it on PATH.
    programs_ = steam_.root() / "bin";
    std::filesystem::create_directories(programs_);
    std::filesystem::copy_file(VELMORA_STAND_IN, programs_ / "steam");
    gameRecord_ = steam_.root() / "game-started.json";
}

DemoMachine::~DemoMachine() {
    if (std::optional<testsupport::StandInRecord> game = startedGame()) {
        // The recorded id must also belong to a process of this name, so a number the system has
        // since given to another program is not ended.
        for (std::uint32_t id : platform::processIdsNamed("DayZ_x64.exe")) {
            if (id == game->processId) {
                (void)platform::terminateOwnProcess(id);
            }
        }
    }
}

void DemoMachine::silenceServer(std::optional<std::size_t> index) {
    // Starts from the real ports on each call, so at most one server is silent and a new index
    // brings the previous one back. An index past the end silences none.
    std::vector<std::uint16_t> ports = gameServers_->ports();
    if (index && *index < ports.size()) {
        // Made on first need and then kept, so later calls reuse its port.
        if (!silentServer_) {
            testsupport::FakeA2SScript silent;
            silent.silent = true;
            silentServer_ = std::make_unique<testsupport::FakeA2SServer>(
                "127.0.0.1", std::vector<testsupport::FakeA2SScript>{silent});
        }
        ports[*index] = silentServer_->ports()[0];
    }
    community_.setReply("/launcher.json",
                        testsupport::Reply{.body = manifest_->withQueryPorts(ports)});
}

std::vector<std::pair<std::string, std::string>> DemoMachine::launcherEnvironment() const {
    const std::string home = pathToUtf8(home_);
    return {
        {"HOME", home},
        {"AppData", home + "/.config"},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_RUNTIME_DIR", pathToUtf8(discordFolder_.folder())},
        {"STEAM_DIR", ""},
        {"PATH", pathToUtf8(programs_) + ":" + path_},
        {testsupport::standInGameVariable, pathToUtf8(gameExecutable_)},
        {testsupport::standInRecordVariable, pathToUtf8(gameRecord_)},
        {testsupport::standInStayVariable, std::to_string(gameRunsFor_.count())},
    };
}

void DemoMachine::holdDownloads(std::optional<std::size_t> phase) const {
    fake_steam_client::holdPhases(gameFolder(), phase);
}

std::optional<testsupport::StandInRecord> DemoMachine::startedGame() const {
    return testsupport::readStandInRecord(gameRecord_);
}

void DemoMachine::forgetStartedGame() const {
    // With an error code, remove reports a failure here instead of throwing, and a record that
    // does not exist is no error at all.
    std::error_code ignored;
    std::filesystem::remove(gameRecord_, ignored);
}

}  // namespace velmora::devstack
