#include "community/a2s/a2s_reply.hpp"

#include <utility>

#include "community/a2s/byte_reader.hpp"
#include "community/a2s/server_keywords.hpp"

namespace velmora {
namespace {

constexpr std::string_view infoRequest{"\xFF\xFF\xFF\xFFTSource Engine Query\0", 25};
constexpr std::size_t kindOffset = 4;
constexpr std::size_t challengeOffset = 5;
constexpr std::size_t challengeSize = 4;
constexpr unsigned char challengeKind = 0x41;
constexpr unsigned char infoKind = 0x49;
constexpr std::size_t nameOffset = 6;
// From the position after the game's text: game identifier (2), players, maximum players, bots,
// server type, environment, then the visibility byte.
constexpr std::size_t visibilityOffset = 7;

// Extra data flags: which optional fields follow the version, in the order they come.
constexpr std::uint8_t gamePortFlag = 0x80;
constexpr std::uint8_t steamIdFlag = 0x10;
constexpr std::uint8_t sourceTvFlag = 0x40;
constexpr std::uint8_t keywordsFlag = 0x20;

unsigned char byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

// Reads the text that starts at `at` up to its 00 byte or the end of the reply, and returns the
// position one past that end.
std::size_t readText(std::string_view reply, std::size_t at, std::string& text) {
    std::size_t end = reply.find('\0', at);
    if (end == std::string_view::npos) {
        end = reply.size();
    }
    text.assign(reply.substr(at, end - at));
    return end + 1;
}

// The fields after the maximum-players byte, read while they last: the visibility byte (not 0
// when a password is asked), VAC, the version, then the extra data up to the keywords, which
// are the last field the launcher needs: the game port on the way.
void readLaterFields(std::string_view reply, std::size_t afterGame, A2SInfo& info) {
    ByteReader reader(reply, afterGame + visibilityOffset);
    std::uint8_t visibility = 0;
    if (!reader.byte(visibility)) {
        return;
    }
    info.Passworded = visibility != 0;
    std::string_view version;
    std::uint8_t extraData = 0;
    if (!reader.skip(1) || !reader.terminated(version) || !reader.byte(extraData)) {
        return;
    }
    if ((extraData & gamePortFlag) != 0) {
        std::uint64_t gamePort = 0;
        if (!reader.little(2, gamePort)) {
            return;
        }
        info.GamePort = static_cast<std::int64_t>(gamePort);
    }
    if ((extraData & steamIdFlag) != 0 && !reader.skip(8)) {
        return;
    }
    std::string_view sourceTvName;
    if ((extraData & sourceTvFlag) != 0 && (!reader.skip(2) || !reader.terminated(sourceTvName))) {
        return;
    }
    if ((extraData & keywordsFlag) == 0) {
        return;
    }
    std::string_view field;
    bool mayBeCut = false;
    if (!reader.terminated(field)) {
        field = reader.rest();
        mayBeCut = true;
    }
    mayBeCut = mayBeCut || field.size() + 1 >= keywordFieldSize;
    ServerKeywords keywords = readServerKeywords(field, mayBeCut);
    info.Queue = keywords.queue;
    info.TimeOfDay = std::move(keywords.timeOfDay);
    info.FirstPersonOnly = keywords.firstPersonOnly;
    info.BattlEye = keywords.battlEye;
}

}  // namespace

std::string a2sInfoRequest() {
    return std::string(infoRequest);
}

std::string a2sInfoRequest(std::string_view challenge) {
    std::string request(infoRequest);
    request.append(challenge);
    return request;
}

bool isA2SChallenge(std::string_view reply) {
    return reply.size() > challengeOffset + challengeSize - 1 &&
           byteAt(reply, kindOffset) == challengeKind;
}

std::string_view a2sChallengeBytes(std::string_view reply) {
    return reply.substr(challengeOffset, challengeSize);
}

Result<A2SInfo> parseA2SInfo(std::string_view reply) {
    const std::size_t n = reply.size();
    if (n < nameOffset || byteAt(reply, kindOffset) != infoKind) {
        return Failure{std::string(unexpectedReplyText), ErrorKind::protocol};
    }
    A2SInfo info;
    std::size_t position = readText(reply, nameOffset, info.Name);
    std::string ignored;
    for (std::string* text : {&info.Map, &ignored, &ignored}) {
        if (position < n) {
            position = readText(reply, position, *text);
        }
    }
    // Two bytes of game identifier come first.
    if (n <= position + 3) {
        return Failure{std::string(shortReplyText), ErrorKind::protocol};
    }
    info.Players = byteAt(reply, position + 2);
    info.Max = byteAt(reply, position + 3);
    readLaterFields(reply, position, info);
    return info;
}

}  // namespace velmora
