#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.hpp"
#include "core/result.hpp"

namespace velmora {

// The log file an admin asks a player for: `launcher.log` in the settings folder, one line per
// log line, `2026-12-17T00:40:12.345Z INFO text`, in UTC. Each line is appended whole in one
// write, so a crash loses at most the line being written, and the next start begins on a line
// of its own after a torn one. Once the next line would take the file past `sizeLimit`, the
// file becomes `launcher.log.1` (replacing the one before) and a new one starts: both together
// stay within about twice the limit.
class LogFile {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit LogFile(std::filesystem::path folder, Clock clock = std::chrono::system_clock::now,
                     std::uint64_t sizeLimit = 1 << 20);

    // Fails with the system's reason when the file cannot be rotated or written; the line is
    // then lost to the file only.
    Status append(LogLevel level, std::string_view text);

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& previousPath() const { return previous_; }

  private:
    Status rotateBefore(std::uint64_t adding);

    const std::filesystem::path path_;
    const std::filesystem::path previous_;
    const Clock clock_;
    const std::uint64_t sizeLimit_;
    std::mutex lock_;
    // Whether the file as this process found it has been seen to end with a line end.
    bool endChecked_ = false;
};

// The last `count` lines of the log in `folder` (both files), oldest first.
std::vector<std::string> lastLogLines(const std::filesystem::path& folder, std::size_t count);

// The folder of the launcher's log: the settings file's own.
std::filesystem::path launcherLogFolder();

// From now on every log line also goes to the launcher's log file. A file that cannot be written
// stops nothing: the standard error stream still gets every line, and a line there says once
// why the file does not. Returns the copy it replaces (core/log.hpp), for a caller that puts it
// back.
LogCopy attachLauncherLog();

}  // namespace velmora
