/*
 * Points the current user's registry at a fake Steam folder and restores the values afterwards.
 * WindowsSteam holds a SavedValue for each value it writes; these read the old contents before the
 * constructor body writes new ones, and write them back when the object is destroyed. The layout
 * plays no part here, because the registry alone names the folder.
 */
#include <windows.h>

#include <optional>
#include <stdexcept>

#include "fake_steam.hpp"

namespace velmora::testsupport {
namespace {

constexpr const wchar_t* steamKey = L"Software\\Valve\\Steam";
constexpr const wchar_t* processKey = L"Software\\Valve\\Steam\\ActiveProcess";

// One value of the current user's registry, kept as it was so that it can be put back.
class SavedValue {
  public:
    // The first call passes no buffer and only asks for the type and size; the second fetches the
    // data. When the value is missing, bytes_ stays empty, which tells the destructor to delete
    // the value instead of restoring it.
    SavedValue(const wchar_t* key, const wchar_t* name) : key_(key), name_(name) {
        DWORD size = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &type_, nullptr, &size) ==
            ERROR_SUCCESS) {
            bytes_.emplace(size, '\0');
            RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &type_, bytes_->data(), &size);
        }
    }
    ~SavedValue() {
        if (bytes_) {
            RegSetKeyValueW(HKEY_CURRENT_USER, key_, name_, type_, bytes_->data(),
                            static_cast<DWORD>(bytes_->size()));
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, key_, name_);
        }
    }
    // A copy would restore the same value a second time, at a moment of its own.
    SavedValue(const SavedValue&) = delete;
    SavedValue& operator=(const SavedValue&) = delete;

  private:
    // Only the pointers are kept, so the strings must outlive the object; the literals used here
    // do.
    const wchar_t* key_;
    const wchar_t* name_;
    DWORD type_ = REG_NONE;
    std::optional<std::string> bytes_;
};

void setValue(const wchar_t* key, const wchar_t* name, DWORD type, const void* data,
              std::size_t size) {
    if (RegSetKeyValueW(HKEY_CURRENT_USER, key, name, type, data, static_cast<DWORD>(size)) !=
        ERROR_SUCCESS) {
        throw std::runtime_error("cannot set a registry value");
    }
}

// Windows Steam is found through the registry: the fake one writes its values there.
class WindowsSteam final : public SystemSteam {
  public:
    explicit WindowsSteam(const std::filesystem::path& root) : folder_(root / "Steam") {
        std::filesystem::create_directories(folder_ / "steamapps");
        // Steam itself writes SteamPath with forward slashes.
        std::wstring path = folder_.generic_wstring();
        // The size of a REG_SZ is in bytes and includes the closing null: a path of 10 characters
        // gives (10 + 1) * 2 = 22.
        setValue(steamKey, L"SteamPath", REG_SZ, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        // Starts with no account signed in, so that one left by a real Steam doesn't show through.
        setActiveUser(0, std::nullopt);
    }

    std::filesystem::path steamFolder() const override { return folder_; }

    // The value is a 32-bit REG_DWORD, so the account is narrowed to fit. The pid is ignored, as
    // this implementation records no process.
    void setActiveUser(std::uint64_t account, std::optional<std::uint64_t>) override {
        DWORD value = static_cast<DWORD>(account);
        setValue(processKey, L"ActiveUser", REG_DWORD, &value, sizeof(value));
    }

    void forget() override { RegDeleteTreeW(HKEY_CURRENT_USER, steamKey); }

  private:
    // Both have default initializers, so they are complete before the constructor body runs. If
    // setValue throws there, they are still destroyed and put the old values back.
    SavedValue steamPath_{steamKey, L"SteamPath"};
    SavedValue activeUser_{processKey, L"ActiveUser"};
    std::filesystem::path folder_;
};

}  // namespace

std::unique_ptr<SystemSteam> SystemSteam::install(const std::filesystem::path& root, SteamLayout) {
    return std::make_unique<WindowsSteam>(root);
}

}  // namespace velmora::testsupport
