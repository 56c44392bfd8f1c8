#pragma once

// The A2S_INFO datagrams: building the requests and reading the replies. Pure functions over
// bytes, so that hostile replies can be fed to them directly.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velmora {

inline constexpr std::string_view unexpectedReplyText = "неожиданный ответ сервера";
inline constexpr std::string_view shortReplyText = "короткий ответ";

// The 25-byte info request.
std::string a2sInfoRequest();

// The info request followed by the four challenge bytes exactly as the server sent them.
std::string a2sInfoRequest(std::string_view challenge);

// Whether a reply hands out a challenge worth answering: more than 8 bytes, "A" at offset 4.
bool isA2SChallenge(std::string_view reply);

// The four challenge bytes of a reply for which isA2SChallenge holds.
std::string_view a2sChallengeBytes(std::string_view reply);

// What a server reports about itself, with the ping of the exchange that got it: the one record
// of the live fields from the query until they are copied into the server's ServerStatus.
struct A2SInfo {
    std::string Name;
    std::string Map;
    std::int64_t Players = 0;
    std::int64_t Max = 0;
    std::int64_t PingMs = 0;  // filled by the query, not by the reply
    // From the reply's later fields, each empty when the reply ends before it.
    std::int64_t Queue = 0;
    std::string TimeOfDay;
    bool FirstPersonOnly = false;
    bool BattlEye = false;
    bool Passworded = false;
    std::int64_t GamePort = 0;  // the port the game connects to; 0 when the reply does not say
};

// Reads an info reply; anything that is not one, or that ends before the maximum-players byte,
// is a protocol error with the text the page shows. What follows that byte is read to the end
// as far as it goes, extra data included, for the visibility byte and the keywords: a reply
// that stops early, or whose later fields are cut, still reads, without what is missing.
Result<A2SInfo> parseA2SInfo(std::string_view reply);

}  // namespace velmora
