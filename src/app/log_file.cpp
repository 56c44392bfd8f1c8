/*
 * Keeps the launcher's log on disk as a current file and one predecessor, and reads the last lines
 * back across both. Each append first rotates if the new line would pass the size limit, then
 * makes sure that the file ends in a whole line, and then writes, all under one lock.
 * attachLauncherLog ties one such file to the process's log for as long as the log copy exists.
 */
#include "app/log_file.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>
#include <utility>

#include "app/config.hpp"
#include "core/utf8.hpp"
#include "platform/append_to_file.hpp"
#include "platform/error_text.hpp"
#include "platform/read_regular_file.hpp"

namespace velmora {
namespace {

std::filesystem::path withSuffix(std::filesystem::path path, const char* suffix) {
    path += suffix;
    return path;
}

// UTC with milliseconds: the time is split at midnight into a date and the rest, so 1500 ms after
// the epoch gives 1970-01-01T00:00:01.500Z.
std::string timestamp(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{floor<milliseconds>(now - day)};
    char text[32];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

// Whether the file is missing, empty or ends with a line end; a file that cannot be read is
// taken as whole.
bool endsWithLineEnd(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    // Opened at its end, the file reports its size as the position; 0 means empty and -1 a
    // failure, and neither has a last byte to look at.
    if (!file || file.tellg() <= 0) {
        return true;
    }
    file.seekg(-1, std::ios::end);
    char last = '\n';
    file.get(last);
    return !file || last == '\n';
}

// Empty lines are dropped, and a last line without a line end still counts: "a\n\nb" gives "a" and
// "b". An unreadable file gives no lines.
std::vector<std::string> linesOf(const std::filesystem::path& path, std::size_t limit) {
    std::vector<std::string> lines;
    Result<std::string> text = platform::readRegularFile(path, limit);
    if (!text) {
        return lines;
    }
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) {
            end = text->size();
        }
        if (end > start) {
            lines.emplace_back(text->substr(start, end - start));
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

// previous_ is built from path_, so path_ must stay declared before it in the class.
LogFile::LogFile(std::filesystem::path folder, Clock clock, std::uint64_t sizeLimit)
    : path_(folder / "launcher.log"),
      previous_(withSuffix(path_, ".1")),
      clock_(std::move(clock)),
      sizeLimit_(sizeLimit) {}

// Called with lock_ held. With a limit of 100 and a file of 90 bytes, 10 more still fit and 11
// cause a rotation. An empty file is never rotated, so a line longer than the limit is still
// written.
Status LogFile::rotateBefore(std::uint64_t adding) {
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path_, error);
    if (error || size == 0 || size + adding <= sizeLimit_) {
        return {};
    }
    // Removing a file that does not exist is no error, so the first rotation gets past this step
    // too.
    std::filesystem::remove(previous_, error);
    if (!error) {
        std::filesystem::rename(path_, previous_, error);
    }
    if (error) {
        // Written on regardless, the file would grow without end.
        return Failure{platform::errorText(error), ErrorKind::io};
    }
    // The path now names no file, so the next line starts a new one and there is no torn end to
    // look for.
    endChecked_ = true;
    return {};
}

Status LogFile::append(LogLevel level, std::string_view text) {
    std::string line = timestamp(clock_());
    line += ' ';
    line += logLevelName(level);
    line += ' ';
    line += text;
    line += '\n';
    // Held from the size check to the write, so two threads cannot both rotate and push the fresh
    // log out of its place as predecessor.
    std::lock_guard lock(lock_);
    if (Status rotated = rotateBefore(line.size()); !rotated) {
        return rotated;
    }
    if (!endChecked_) {
        // A line torn by a crash gets its end, so that this one is a line of its own.
        if (!endsWithLineEnd(path_)) {
            line.insert(line.begin(), '\n');
        }
    }
    Status written = platform::appendToFile(path_, line);
    // Set only after a successful write, so when the first write fails the next append looks at
    // the file's end again.
    if (written) {
        endChecked_ = true;
    }
    return written;
}

std::vector<std::string> lastLogLines(const std::filesystem::path& folder, std::size_t count) {
    LogFile file(folder);
    // Both files are bounded; a larger one is not the launcher's.
    constexpr std::size_t readLimit = 4 << 20;
    std::vector<std::string> lines = linesOf(file.path(), readLimit);
    // The older file is read only when the current one is too short: for 50 lines, with 20 here
    // and 100 there, the 120 are joined in time order and the first 70 dropped.
    if (lines.size() < count) {
        std::vector<std::string> earlier = linesOf(file.previousPath(), readLimit);
        lines.insert(lines.begin(), earlier.begin(), earlier.end());
    }
    if (lines.size() > count) {
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    }
    return lines;
}

// configPath also creates the folder if it can, so the log has a place even before any settings
// are saved.
std::filesystem::path launcherLogFolder() {
    return configPath().parent_path();
}

LogCopy attachLauncherLog() {
    auto file = std::make_shared<LogFile>(launcherLogFolder());
    // Says why the file gets nothing once, and again only after it has worked in between.
    auto failing = std::make_shared<bool>(false);
    return replaceLogCopy([file, failing](LogLevel level, std::string_view line) {
        Status written = file->append(level, line);
        if (!written && !*failing) {
            std::clog << "velmora-launcher: the log file " << pathToUtf8(file->path())
                      << " cannot be written: " << written.error() << std::endl;
        }
        *failing = !written;
    });
}

}  // namespace velmora
