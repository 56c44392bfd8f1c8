#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "community/community_settings.hpp"

namespace velmora {

// The report object, written byte for byte: {"token":"…","steamid":"…"} with no white space.
// Both values are inserted unescaped: the token is letters and digits, the SteamID64 digits.
std::string reportBody(std::string_view token, std::string_view steamId64);

// The time limit of one report, for the whole exchange.
inline constexpr std::chrono::seconds launchReportTimeLimit{5};

// Posts one launch report and waits for it; an empty SteamID64 sends nothing. The reply is
// ignored and its body closed unread; nothing is retried or reported.
void sendLaunchReport(const CommunitySettings& settings, const std::string& steamId64,
                      std::chrono::milliseconds timeLimit = launchReportTimeLimit);

// Sends the launch report on a thread of its own and returns at once; `finished`, when given,
// runs once the report is over, sent or lost.
void reportLaunch(const CommunitySettings& settings, std::function<std::string()> steamId64,
                  std::function<void()> finished = {});

}  // namespace velmora
