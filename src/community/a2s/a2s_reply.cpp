#include "community/a2s/a2s_reply.hpp"

namespace velmora {
namespace {

constexpr std::string_view infoRequest{"\xFF\xFF\xFF\xFFTSource Engine Query\0", 25};
constexpr std::size_t kindOffset = 4;
constexpr std::size_t challengeOffset = 5;
constexpr std::size_t challengeSize = 4;
constexpr unsigned char challengeKind = 0x41;
constexpr unsigned char infoKind = 0x49;
constexpr std::size_t nameOffset = 6;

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
    return info;
}

}  // namespace velmora
