#pragma once

// The stand-in program: a copy of it plays the game (DayZ_x64.exe, DayZ_BE.exe) or the Steam
// client (`steam`, `flatpak`) that the launcher starts, and records what it was given.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

// The variable that names the file a started stand-in writes its record to; the launcher
// passes its environment on, so a test sets it before the launch.
inline constexpr const char* standInRecordVariable = "VELMORA_STAND_IN_RECORD";

struct StandInRecord {
    std::string program;  // the file name it was started as
    std::vector<std::string> arguments;
    std::string workingFolder;
};

// The record in `file`, once a stand-in has written it whole; nothing until then.
std::optional<StandInRecord> readStandInRecord(const std::filesystem::path& file);

// Waits, at most `seconds`, for the record to appear.
std::optional<StandInRecord> awaitStandInRecord(const std::filesystem::path& file,
                                                int seconds = 20);

// The stand-in program, for a test target that velmora_use_stand_in prepared.
std::filesystem::path standInProgram();

}  // namespace velmora::testing
