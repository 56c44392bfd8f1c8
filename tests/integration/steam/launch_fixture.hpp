#pragma once

#include <gtest/gtest.h>

#include "core/utf8.hpp"
#include "fake_steam.hpp"
#include "platform/environment_variables.hpp"
#include "platform/steam_client.hpp"
#include "stand_in.hpp"
#include "steam/game_install.hpp"
#include "steam/launch.hpp"
#include "temporary_app_data.hpp"

namespace velmora {

// A fake Steam with the game installed in it, and stand-ins for whatever the launcher starts:
// on Windows the game itself (DayZ_x64.exe, and DayZ_BE.exe when a test adds it), on Linux the
// `steam` and `flatpak` programs, found on PATH. Each records what it was given. A launch is
// handed `settings` as its snapshot; a fresh AppData keeps the settings file of whatever reads
// one on the launcher's behalf (the command line, provisioning) away from the user's own.
class LaunchTest : public ::testing::Test {
  protected:
    explicit LaunchTest(testsupport::SteamLayout layout = testsupport::SteamLayout::standard)
        : steam(layout) {
        platform::setEnvironmentVariable(testsupport::standInRecordVariable, pathToUtf8(record));
        if (throughSteam) {
            exe = steam.installGame(steam.steamFolder());
            std::filesystem::path bin = steam.root() / "bin";
            std::filesystem::create_directories(bin);
            for (const char* name : {"steam", "flatpak"}) {
                std::filesystem::copy_file(testsupport::standInProgram(), bin / name);
            }
            platform::setEnvironmentVariable(
                "PATH", pathToUtf8(bin) + ":" + previousPath.value_or("/usr/bin:/bin"));
        } else {
            exe = steam.installGame(steam.steamFolder(), true, true, testsupport::standInProgram());
        }
        gameFolder = pathToUtf8(pathFromUtf8(exe).parent_path());
    }

    ~LaunchTest() override {
        platform::setEnvironmentVariable(testsupport::standInRecordVariable, std::nullopt);
        platform::setEnvironmentVariable("PATH", previousPath);
    }

    // What the started program must receive for these game arguments.
    std::vector<std::string> received(std::vector<std::string> gameArguments) const {
        if (!throughSteam) {
            return gameArguments;
        }
        std::vector<std::string> arguments(steamCommand.begin() + 1, steamCommand.end());
        arguments.insert(arguments.end(), {"-applaunch", "221100"});
        arguments.insert(arguments.end(), gameArguments.begin(), gameArguments.end());
        return arguments;
    }

    // The folder the program started in, as the program sees it.
    std::string realGameFolder() const {
        return pathToUtf8(std::filesystem::canonical(pathFromUtf8(gameFolder)));
    }

    // A mod's Workshop folder, where the fake Steam puts it.
    std::string workshopFolder(std::string_view id) const {
        return pathToUtf8(workshopDir(pathFromUtf8(exe)) / pathFromUtf8(id));
    }

    Status launch(const std::string& nick, const std::vector<ModInfo>& mods = {}) {
        return launchGame({"127.0.0.1", 2302, nick, mods}, settings, steps);
    }

    const std::optional<std::string> previousPath = platform::environmentVariable("PATH");
    testsupport::TemporaryAppData appData;
    testsupport::FakeSteam steam;
    const std::vector<std::string> steamCommand = platform::steamLaunchCommand();
    const bool throughSteam = !steamCommand.empty();
    std::filesystem::path record = steam.root() / "started.json";
    Config settings{"Survivor", "", ""};
    std::string exe;
    std::string gameFolder;
    LaunchSteps steps;
};

}  // namespace velmora
