#pragma once

// The A2S_RULES datagrams: the request, a reply that may come split over several datagrams, and
// the list of rules in a whole reply. Pure code over bytes, so that hostile replies can be fed
// to it directly.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace velmora {

inline constexpr std::string_view compressedReplyText =
    "сервер прислал сжатый ответ, лаунчер такие не читает";
inline constexpr std::string_view oversizedReplyText = "ответ сервера слишком велик";

// A whole reply, all its pieces together, is refused beyond this size: a DayZ server's rules
// take a few dozen KiB at most.
inline constexpr std::size_t maxRulesReplySize = 1024 * 1024;

// The rules request with the challenge bytes exactly as the server handed them out; without
// them it carries FF FF FF FF, which asks the server for a challenge.
std::string a2sRulesRequest(std::string_view challenge = "\xFF\xFF\xFF\xFF");

// Whether a datagram is a piece of a reply split over several: FE FF FF FF at offset 0.
bool isSplitPiece(std::string_view datagram);

// Puts one split reply together from its pieces, which may come in any order. A piece is laid
// out as FE FF FF FF, the reply's id (4 bytes; the top bit marks a compressed reply), the number
// of pieces, this piece's number from 0, and, from some servers, a 2-byte size field; then its
// share of the reply. Whether the size field is there is told by the first piece, whose share
// begins with the whole reply's own FF FF FF FF and kind byte.
class SplitReply {
  public:
    // The whole reply once its last piece has come; nothing while pieces are missing; a failure
    // for a compressed reply, a header that contradicts itself or the pieces before it, or a
    // reply grown beyond maxRulesReplySize. The first piece fixes the id: a piece of another
    // reply, and a second copy of a piece, are passed over.
    Result<std::optional<std::string>> add(std::string_view piece);

  private:
    bool started_ = false;
    std::uint64_t id_ = 0;
    std::vector<std::optional<std::string>> pieces_;
    std::size_t received_ = 0;
    std::size_t bytes_ = 0;
};

// One rule of a rules reply, viewing into the reply.
struct A2SRule {
    std::string_view key;
    std::string_view value;
};

// Reads a whole rules reply: "E" at offset 4, the number of rules (2 bytes), then each rule as
// its key and value, both ended by a 00 byte, in the order the server sent them. A reply of
// another kind is "неожиданный ответ сервера"; one that ends before its last rule is complete
// is "короткий ответ". Bytes after the last rule are ignored.
Result<std::vector<A2SRule>> parseA2SRules(std::string_view reply);

}  // namespace velmora
