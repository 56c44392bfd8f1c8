/*
 * Turns bytes into rules in two stages. SplitReply::add checks and stores each piece until none is
 * missing, then strips the piece headers and joins the shares in number order; parseA2SRules walks
 * the whole reply, whether joined or received in one datagram. The result's keys and values point
 * into that reply, so it must outlive them.
 */
#include "community/a2s/rules_reply.hpp"

#include <utility>

#include "community/a2s/a2s_reply.hpp"
#include "community/a2s/byte_reader.hpp"

namespace velmora {
namespace {

constexpr std::string_view rulesRequestHead{"\xFF\xFF\xFF\xFF\x56", 5};
constexpr std::string_view splitMark{"\xFE\xFF\xFF\xFF", 4};
// The head of a whole rules reply: the single-datagram mark and the kind "E".
constexpr std::string_view rulesReplyHead{"\xFF\xFF\xFF\xFF\x45", 5};
constexpr std::size_t kindOffset = 4;
constexpr unsigned char rulesKind = 0x45;
constexpr std::uint64_t compressedFlag = 0x80000000;
constexpr std::size_t headerWithSize = 12;
// Mark 4, id 4, piece count 1 and piece number 1 make 10 bytes; the 2-byte size field brings it to
// 12.
constexpr std::size_t headerWithoutSize = 10;

Failure unexpectedReply() {
    return Failure{std::string(unexpectedReplyText), ErrorKind::protocol};
}

// Where the reply's own bytes start in every piece, told by the first piece.
std::optional<std::size_t> shareOffset(std::string_view firstPiece) {
    for (std::size_t offset : {headerWithSize, headerWithoutSize}) {
        // substr throws when its start lies past the end, so the length is checked first. A first
        // piece of exactly the header's length yields an empty share and no match.
        if (offset <= firstPiece.size() &&
            firstPiece.substr(offset, rulesReplyHead.size()) == rulesReplyHead) {
            return offset;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string a2sRulesRequest(std::string_view challenge) {
    std::string request(rulesRequestHead);
    request.append(challenge);
    return request;
}

bool isSplitPiece(std::string_view datagram) {
    return datagram.starts_with(splitMark);
}

Result<std::optional<std::string>> SplitReply::add(std::string_view piece) {
    ByteReader reader(piece, splitMark.size());
    std::uint64_t id = 0;
    std::uint8_t total = 0;
    std::uint8_t number = 0;
    if (!reader.little(4, id) || !reader.byte(total) || !reader.byte(number)) {
        return unexpectedReply();
    }
    if ((id & compressedFlag) != 0) {
        return Failure{std::string(compressedReplyText), ErrorKind::protocol};
    }
    // Compared before the counts, so that a stray piece of another reply is skipped rather than
    // taken for a contradiction.
    if (started_ && id != id_) {
        return std::optional<std::string>{};
    }
    // Keeps the index below in range: with a total of 3, only numbers 0 to 2 pass.
    if (total == 0 || number >= total || (started_ && total != pieces_.size())) {
        return unexpectedReply();
    }
    if (!started_) {
        started_ = true;
        id_ = id;
        pieces_.resize(total);
    }
    // A copy must not be counted, or piece 0 sent twice would complete a two-piece reply with
    // piece 1 still empty.
    if (pieces_[number]) {
        return std::optional<std::string>{};
    }
    // Counts the headers too, so the limit is met slightly before the joined reply itself would
    // reach it.
    bytes_ += piece.size();
    if (bytes_ > maxRulesReplySize) {
        return Failure{std::string(oversizedReplyText), ErrorKind::protocol};
    }
    pieces_[number] = std::string(piece);
    if (++received_ < pieces_.size()) {
        return std::optional<std::string>{};
    }

    // Settled only now because the first piece may be the last to arrive.
    const std::optional<std::size_t> offset = shareOffset(*pieces_.front());
    if (!offset) {
        return unexpectedReply();
    }
    std::string reply;
    reply.reserve(bytes_);
    for (const std::optional<std::string>& each : pieces_) {
        // A piece that is all header adds nothing, but a shorter one would make append throw.
        if (each->size() < *offset) {
            return unexpectedReply();
        }
        reply.append(*each, *offset);
    }
    return std::optional<std::string>(std::move(reply));
}

Result<std::vector<A2SRule>> parseA2SRules(std::string_view reply) {
    if (reply.size() <= kindOffset || static_cast<unsigned char>(reply[kindOffset]) != rulesKind) {
        return unexpectedReply();
    }
    const Failure cut{std::string(shortReplyText), ErrorKind::protocol};
    ByteReader reader(reply, kindOffset + 1);
    std::uint64_t count = 0;
    if (!reader.little(2, count)) {
        return cut;
    }
    std::vector<A2SRule> rules;
    // The count is the server's claim, so nothing is reserved from it. If it says 2 and only one
    // rule is complete, the whole reply fails and the rule already read is dropped.
    for (std::uint64_t i = 0; i < count; ++i) {
        A2SRule rule;
        if (!reader.terminated(rule.key) || !reader.terminated(rule.value)) {
            return cut;
        }
        rules.push_back(rule);
    }
    return rules;
}

}  // namespace velmora
