#pragma once

#include <windows.h>

#include <string>

#include "shell/webview2/runtime_lookup.hpp"

namespace velmora::testsupport {

// A runtime's client and client-state keys of the test's own under the user's Software key,
// removed again at the end, so the tests never touch the keys a real runtime installer writes.
class TestRuntimeKey {
  public:
    explicit TestRuntimeKey(const std::wstring& name)
        : path_(L"Software\\VelmoraTests\\" + name + L"-" +
                std::to_wstring(GetCurrentProcessId())) {}
    ~TestRuntimeKey() { clear(); }
    TestRuntimeKey(const TestRuntimeKey&) = delete;
    TestRuntimeKey& operator=(const TestRuntimeKey&) = delete;

    shell::webview2::RuntimeKey key() const {
        return {HKEY_CURRENT_USER, client(), path_ + L"\\ClientState"};
    }

    // A value of the client key ("pv", "location").
    void setText(const wchar_t* name, const std::wstring& value) const {
        setText(client(), name, value);
    }
    void setNumber(const wchar_t* name, DWORD value) const {
        RegSetKeyValueW(HKEY_CURRENT_USER, client().c_str(), name, REG_DWORD, &value, sizeof value);
    }
    // A value of the client-state key ("EBWebView").
    void setStateText(const wchar_t* name, const std::wstring& value) const {
        setText(key().clientState, name, value);
    }
    void clear() const { RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()); }

  private:
    std::wstring client() const { return path_ + L"\\Client"; }
    static void setText(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
        RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

    std::wstring path_;
};

}  // namespace velmora::testsupport
