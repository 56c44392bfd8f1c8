/*
 * Points this process at a fake Steam by changing HOME and STEAM_DIR, which are process-wide. The
 * constructor remembers both variables, chooses the Steam folder and the registry.vdf path for the
 * layout, creates the folders and only then switches HOME. The destructor puts the remembered
 * values back, so objects whose lifetimes overlap must be destroyed in reverse order of creation.
 * forget() changes the variables again but not the remembered values, so restoring works after it
 * too.
 */
#include <fstream>
#include <optional>
#include <unistd.h>

#include "fake_steam.hpp"
#include "platform/environment_variables.hpp"

namespace velmora::testsupport {
namespace {

// Linux Steam is found through the home folder (or $STEAM_DIR), so the fake one gets a home of
// its own.
class LinuxSteam final : public SystemSteam {
  public:
    // The previous values are read in the initializer list because the body overwrites both
    // variables.
    LinuxSteam(const std::filesystem::path& root, SteamLayout layout)
        : root_(root),
          home_(root / "home"),
          previousHome_(platform::environmentVariable("HOME")),
          previousSteamDir_(platform::environmentVariable("STEAM_DIR")) {
        const std::filesystem::path flatpak = home_ / ".var" / "app" / "com.valvesoftware.Steam";
        // The default place for registry.vdf; of the four layouts, only Flatpak moves it, into its
        // own home folder.
        registryFile_ = home_ / ".steam" / "registry.vdf";
        // Cleared before the switch, so that a STEAM_DIR from the environment the tests run in
        // can't lead the search away from the fake folder. The steamDirVariable case sets it again
        // below, which is why this has to come first.
        platform::setEnvironmentVariable("STEAM_DIR", std::nullopt);
        switch (layout) {
            case SteamLayout::standard:
                // As Steam's installer leaves it: the folder in ~/.local/share and two links to
                // it in ~/.steam.
                folder_ = home_ / ".local" / "share" / "Steam";
                std::filesystem::create_directories(home_ / ".steam");
                // Both links dangle until folder_ is created after the switch; a symbolic link
                // doesn't need its target to exist.
                std::filesystem::create_directory_symlink(folder_, home_ / ".steam" / "root");
                std::filesystem::create_directory_symlink(folder_, home_ / ".steam" / "steam");
                break;
            case SteamLayout::flatpak:
                folder_ = flatpak / ".local" / "share" / "Steam";
                registryFile_ = flatpak / ".steam" / "registry.vdf";
                break;
            case SteamLayout::snap:
                folder_ = home_ / "snap" / "steam" / "common" / ".local" / "share" / "Steam";
                break;
            case SteamLayout::steamDirVariable:
                // Outside the fake home, so the folder can be found through STEAM_DIR but not by
                // searching HOME.
                folder_ = root / "CustomSteam";
                platform::setEnvironmentVariable("STEAM_DIR", folder_.string());
                break;
        }
        std::filesystem::create_directories(folder_ / "steamapps");
        // The registry's folder is not always made by the cases above: Snap, for one, keeps its
        // files elsewhere but still uses .steam in the home folder. Without this, setActiveUser
        // could not open its file.
        std::filesystem::create_directories(registryFile_.parent_path());
        platform::setEnvironmentVariable("HOME", home_.string());
    }

    ~LinuxSteam() override {
        platform::setEnvironmentVariable("HOME", previousHome_);
        platform::setEnvironmentVariable("STEAM_DIR", previousSteamDir_);
    }

    std::filesystem::path steamFolder() const override { return folder_; }

    void setActiveUser(std::uint64_t account, std::optional<std::uint64_t> pid) override {
        // Writes the whole file anew, so an earlier account or pid is gone. The stream is a
        // temporary that closes at the end of the statement, so the file is complete when the
        // method returns. Without a pid it names this process, which is certain to be running; a
        // test passes another to describe a Steam that has ended.
        std::ofstream(registryFile_, std::ios::trunc)
            << "\"Registry\"\n{\n\t\"HKCU\"\n\t{\n\t\t\"Software\"\n\t\t{\n\t\t\t\"Valve\"\n"
               "\t\t\t{\n\t\t\t\t\"Steam\"\n\t\t\t\t{\n\t\t\t\t\t\"language\"\t\t\"english\"\n"
               "\t\t\t\t\t\"ActiveProcess\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"pid\"\t\t\""
            << pid.value_or(static_cast<std::uint64_t>(getpid()))
            << "\"\n\t\t\t\t\t\t\"SteamClientDll\"\t\t\"\"\n\t\t\t\t\t\t\"ActiveUser\"\t\t\""
            << account << "\"\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
    }

    void forget() override {
        // A separate empty home, since the first one still holds the Steam files, which must stay.
        const std::filesystem::path empty = root_ / "home-without-steam";
        std::filesystem::create_directories(empty);
        platform::setEnvironmentVariable("HOME", empty.string());
        platform::setEnvironmentVariable("STEAM_DIR", std::nullopt);
    }

  private:
    std::filesystem::path root_;
    std::filesystem::path home_;
    std::filesystem::path folder_;
    std::filesystem::path registryFile_;
    // Optional, so that a variable that was unset before is told apart from one that was empty.
    std::optional<std::string> previousHome_;
    std::optional<std::string> previousSteamDir_;
};

}  // namespace

std::unique_ptr<SystemSteam> SystemSteam::install(const std::filesystem::path& root,
                                                  SteamLayout layout) {
    return std::make_unique<LinuxSteam>(root, layout);
}

}  // namespace velmora::testsupport
