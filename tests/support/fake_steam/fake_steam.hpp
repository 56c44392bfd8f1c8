#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::testsupport {

// Where Steam lives. On Windows the registry names the folder, so every layout is `standard`;
// the others are Linux's: Flatpak Steam, Snap Steam and a folder named by $STEAM_DIR.
enum class SteamLayout { standard, flatpak, snap, steamDirVariable };

struct FakeAccount {
    std::string steamId;
    std::string personaName;  // empty: no PersonaName key
    std::string mostRecent;   // empty: no MostRecent key
};

class SystemSteam;

// A Steam installation made of real files in a fresh temporary folder, known to this process
// as the real one would be for as long as the object lives: on Windows through the current
// user's registry (SteamPath, ActiveProcess\ActiveUser), on Linux through a home folder of its
// own ($HOME, with registry.vdf) and for `steamDirVariable` $STEAM_DIR. Everything is put back
// and removed afterwards. Paths are UTF-8 text in the system's form.
class FakeSteam {
  public:
    explicit FakeSteam(SteamLayout layout = SteamLayout::standard);
    ~FakeSteam();
    FakeSteam(const FakeSteam&) = delete;
    FakeSteam& operator=(const FakeSteam&) = delete;

    // The temporary folder that holds everything, for files a test adds of its own.
    const std::filesystem::path& root() const { return root_; }
    // The Steam folder as the launcher finds it.
    const std::string& steamFolder() const { return steamFolder_; }

    // A new empty library folder beside the Steam folder.
    std::string addLibrary(std::string_view name);
    // steamapps/libraryfolders.vdf naming these folders: the current form with "path" keys, or
    // the old form with numbered keys.
    void writeLibraryFolders(const std::vector<std::string>& libraries);
    void writeOldLibraryFolders(const std::vector<std::string>& libraries);
    // Any file inside the Steam folder, given by its path relative to it with "/" separators.
    void writeSteamFile(std::string_view relative, std::string_view content);

    // The game in a library: steamapps/appmanifest_221100.acf and
    // steamapps/common/DayZ/DayZ_x64.exe, each when asked for. The executable is a copy of
    // `program` when one is given, else a few bytes. Returns the executable's path.
    std::string installGame(std::string_view library, bool manifest = true, bool executable = true,
                            const std::filesystem::path& program = {});
    // steamapps/workshop/content/221100/<id> of a library, holding one file.
    std::string addWorkshopItem(std::string_view library, std::string_view id);

    void writeLoginUsers(const std::vector<FakeAccount>& accounts);
    void writeAvatar(std::string_view steamId, std::string_view bytes);
    // The signed-in account as Steam records it while it runs. On Linux registry.vdf names the
    // Steam process beside it: this test process unless `pid` names another.
    void setActiveUser(std::uint64_t account, std::optional<std::uint64_t> pid = std::nullopt);
    // The system no longer names any Steam folder; the files stay.
    void forget();

  private:
    std::filesystem::path root_;
    std::unique_ptr<SystemSteam> system_;
    std::string steamFolder_;
};

// How a FakeSteam is made known to this process; one implementation per platform.
class SystemSteam {
  public:
    virtual ~SystemSteam() = default;
    // Makes the Steam folder for `layout` under `root` and points the system at it.
    static std::unique_ptr<SystemSteam> install(const std::filesystem::path& root,
                                                SteamLayout layout);
    virtual std::filesystem::path steamFolder() const = 0;
    virtual void setActiveUser(std::uint64_t account, std::optional<std::uint64_t> pid) = 0;
    virtual void forget() = 0;
};

}  // namespace velmora::testsupport
