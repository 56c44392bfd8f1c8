/*
 * Builds a Steam installation out of real files, so code that searches for Steam can run against a
 * temporary folder. The constructor makes a root folder and hands it to SystemSteam::install,
 * which picks the Steam folder for the layout and points the platform at it. That folder is then
 * kept as UTF-8 text, and the writers of files inside it go through writeSteamFile. Library
 * folders lie beside the Steam folder, and creating one doesn't register it: a test passes the
 * returned paths to writeLibraryFolders or writeOldLibraryFolders. Both write the same
 * libraryfolders.vdf, so the later call wins.
 */
#include "fake_steam.hpp"

#include <fstream>
#include <random>
#include <stdexcept>

#include "core/utf8.hpp"

namespace velmora::testsupport {
namespace {

// VDF writes a backslash or a quote of a value with a backslash before it.
std::string vdfQuoted(std::string_view value) {
    // For example, the value D:\Games comes out as "D:\\Games", surrounding quotes included.
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// Creates missing parent folders, so callers can name a deep path at once, and replaces a file
// that is already there. Binary mode keeps "\n" as one byte on Windows too.
void writeFile(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + pathToUtf8(file));
    }
}

}  // namespace

FakeSteam::FakeSteam(SteamLayout layout) {
    // Test processes may run side by side, so the name is random rather than counted.
    root_ = std::filesystem::temp_directory_path() /
            ("velmora-fake-steam-" + std::to_string(std::random_device{}()) + "-" +
             std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root_);
    // The root must exist by now, because install builds the Steam folder inside it. The folder's
    // path is copied to text afterwards, so steamFolder() and the writers keep working after
    // forget().
    system_ = SystemSteam::install(root_, layout);
    steamFolder_ = pathToUtf8(system_->steamFolder());
}

FakeSteam::~FakeSteam() {
    // Putting the system's settings back comes first, so that they stop naming the fake folder
    // before it is deleted. The removal takes an error_code because a destructor must not throw: a
    // file still in use leaves the folder behind instead of ending the test process.
    system_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string FakeSteam::addLibrary(std::string_view name) {
    std::filesystem::path library = root_ / "libraries" / pathFromUtf8(name);
    std::filesystem::create_directories(library);
    return pathToUtf8(library);
}

void FakeSteam::writeLibraryFolders(const std::vector<std::string>& libraries) {
    std::string text = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        // Keys count from "0" in this form. Each entry lists app 221100, whether or not
        // installGame has put the game into that library.
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t" + vdfQuoted(libraries[i]) +
                "\n\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"4242\"\n\t\t\"apps\"\n\t\t{\n"
                "\t\t\t\"221100\"\t\t\"15000000000\"\n\t\t}\n\t}\n";
    }
    writeSteamFile("steamapps/libraryfolders.vdf", text + "}\n");
}

void FakeSteam::writeOldLibraryFolders(const std::vector<std::string>& libraries) {
    std::string text =
        "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n"
        "\t\"ContentStatsID\"\t\t\"-4242\"\n";
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        // Here the path is the value of the number itself, and numbering starts at 1: two
        // libraries become the keys "1" and "2", after the two statistics keys that are not
        // libraries.
        text += "\t\"" + std::to_string(i + 1) + "\"\t\t" + vdfQuoted(libraries[i]) + "\n";
    }
    writeSteamFile("steamapps/libraryfolders.vdf", text + "}\n");
}

void FakeSteam::writeSteamFile(std::string_view relative, std::string_view content) {
    // Normalizing turns the "/" of the relative path into the system's own separator.
    writeFile((pathFromUtf8(steamFolder_) / pathFromUtf8(relative)).lexically_normal(), content);
}

std::string FakeSteam::installGame(std::string_view library, bool manifest, bool executable,
                                   const std::filesystem::path& program) {
    std::filesystem::path steamapps = pathFromUtf8(library) / "steamapps";
    std::filesystem::path exe = steamapps / "common" / "DayZ" / "DayZ_x64.exe";
    // The game folder is made even when both flags are false, so a test can have the folder
    // without a manifest or an executable. The path returned at the end is likewise given whether
    // or not the file exists.
    std::filesystem::create_directories(exe.parent_path());
    if (manifest) {
        writeFile(steamapps / "appmanifest_221100.acf",
                  "\"AppState\"\n{\n\t\"appid\"\t\t\"221100\"\n\t\"name\"\t\t\"DayZ\"\n}\n");
    }
    if (executable) {
        if (program.empty()) {
            writeFile(exe, "MZ");
        } else {
            std::filesystem::copy_file(program, exe,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    return pathToUtf8(exe.lexically_normal());
}

std::string FakeSteam::addWorkshopItem(std::string_view library, std::string_view id) {
    // The id is used as the folder name unchecked, so a test can also pass one that is not a
    // number.
    std::filesystem::path item =
        pathFromUtf8(library) / "steamapps" / "workshop" / "content" / "221100" / pathFromUtf8(id);
    writeFile(item / "meta.cpp", "name = \"" + std::string(id) + "\";\n");
    return pathToUtf8(item.lexically_normal());
}

void FakeSteam::writeLoginUsers(const std::vector<FakeAccount>& accounts) {
    std::string text = "\"users\"\n{\n";
    for (const FakeAccount& account : accounts) {
        text += "\t\"" + account.steamId + "\"\n\t{\n\t\t\"AccountName\"\t\t\"account\"\n";
        // An empty field drops the whole key rather than writing an empty value, which lets a test
        // cover files where the key is absent.
        if (!account.personaName.empty()) {
            text += "\t\t\"PersonaName\"\t\t\"" + account.personaName + "\"\n";
        }
        text += "\t\t\"RememberPassword\"\t\t\"1\"\n";
        if (!account.mostRecent.empty()) {
            text += "\t\t\"MostRecent\"\t\t\"" + account.mostRecent + "\"\n";
        }
        text += "\t\t\"Timestamp\"\t\t\"1700000000\"\n\t}\n";
    }
    writeSteamFile("config/loginusers.vdf", text + "}\n");
}

void FakeSteam::writeAvatar(std::string_view steamId, std::string_view bytes) {
    writeSteamFile("config/avatarcache/" + std::string(steamId) + ".png", bytes);
}

void FakeSteam::setActiveUser(std::uint64_t account, std::optional<std::uint64_t> pid) {
    system_->setActiveUser(account, pid);
}

void FakeSteam::forget() {
    system_->forget();
}

}  // namespace velmora::testsupport
