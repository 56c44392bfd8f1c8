#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.hpp"

namespace velmora::testsupport {

// Records what the back end asks of the window instead of doing it.
class FakeShellContext : public shell::ShellContext {
  public:
    void minimise() override { record("minimise"); }
    void toggleMaximise() override { record("toggleMaximise"); }
    void quit() override { record("quit"); }
    void openLink(const std::string& link) override { record("open " + link); }
    Status copyText(const std::string& text) override {
        record("copy " + text);
        if (copyRefusal) {
            return *copyRefusal;
        }
        return {};
    }
    void log(std::string_view line) override { record("log " + std::string(line)); }

    // What copyText answers, when set: the clipboard refused.
    std::optional<Failure> copyRefusal;

    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void record(std::string request) {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace velmora::testsupport
