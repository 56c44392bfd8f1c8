#pragma once

// The stand-in program: a copy of it plays the game (DayZ_x64.exe, DayZ_BE.exe) or the Steam
// client (`steam`, `flatpak`) that the launcher starts, and records what it was given.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testsupport {

// The variable that names the file a started stand-in writes its record to; the launcher
// passes its environment on, so a test sets it before the launch.
inline constexpr const char* standInRecordVariable = "VELMORA_STAND_IN_RECORD";
// The game that a stand-in playing Steam starts when it is asked to launch DayZ
// (`-applaunch 221100 ...`), as the Steam client would; unset, it only records.
inline constexpr const char* standInGameVariable = "VELMORA_STAND_IN_GAME";
// How many seconds a started stand-in stays running after it recorded, as a game does until the
// player quits or the launcher stops it; unset, it ends at once.
inline constexpr const char* standInStayVariable = "VELMORA_STAND_IN_STAY";

struct StandInRecord {
    std::string program;  // the file name it was started as
    std::vector<std::string> arguments;
    std::string workingFolder;
    std::uint64_t processId = 0;
};

// The record in `file`, once a stand-in has written it whole; nothing until then.
std::optional<StandInRecord> readStandInRecord(const std::filesystem::path& file);

// Waits, at most `seconds`, for the record to appear.
std::optional<StandInRecord> awaitStandInRecord(const std::filesystem::path& file,
                                                int seconds = 20);

// The stand-in program, for a test target that velmora_use_stand_in prepared.
std::filesystem::path standInProgram();

}  // namespace velmora::testsupport
