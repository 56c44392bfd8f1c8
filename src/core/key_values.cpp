/*
 * Walks nested key-value text with a tokenizer and two counters instead of building a tree. Tokens
 * cuts the text into braces and text slices, and keyValuesBlock pulls them one at a time, taking
 * text tokens alternately as key and value. Comparing the depth with the number of matched path
 * elements tells whether the current block lies on the path. Tokens are views into the caller's
 * text; only collected pairs are copied.
 */
#include "core/key_values.hpp"

#include "core/text.hpp"

namespace velmora {
namespace {

constexpr bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

struct Token {
    enum class Kind { open, close, text, end } kind = Kind::end;
    std::string_view text;
};

class Tokens {
  public:
    explicit Tokens(std::string_view text) : text_(text) {}

    Token next() {
        for (;;) {
            while (at_ < text_.size() && isSpace(text_[at_])) {
                ++at_;
            }
            // at_ may stand past the end after an unclosed quote, hence >= here; further calls
            // keep returning the end token.
            if (at_ >= text_.size()) {
                return {};
            }
            if (text_.substr(at_, 2) == "//") {
                std::size_t lineEnd = text_.find('\n', at_);
                at_ = lineEnd == std::string_view::npos ? text_.size() : lineEnd;
                continue;
            }
            char c = text_[at_];
            if (c == '{' || c == '}') {
                ++at_;
                return {c == '{' ? Token::Kind::open : Token::Kind::close, {}};
            }
            Token token = c == '"' ? quoted() : bare();
            // A condition such as [$WIN32] qualifies the pair before it; it is no key.
            if (c != '"' && token.text.starts_with('[')) {
                continue;
            }
            return token;
        }
    }

  private:
    Token quoted() {
        std::size_t start = ++at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            at_ += text_[at_] == '\\' ? 2u : 1u;
        }
        // A backslash as the last character steps two places and can overshoot the text, so the
        // end is clamped.
        std::size_t end = at_ < text_.size() ? at_ : text_.size();
        at_ = end + 1;
        return {Token::Kind::text, text_.substr(start, end - start)};
    }

    Token bare() {
        std::size_t start = at_;
        while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != '"' &&
               text_[at_] != '{' && text_[at_] != '}') {
            ++at_;
        }
        return {Token::Kind::text, text_.substr(start, at_ - start)};
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<KeyValuePairs> keyValuesBlock(std::string_view text,
                                            std::span<const std::string_view> path) {
    Tokens tokens(text);
    std::size_t depth = 0;
    // How many elements of `path` the blocks enclosing the current position match.
    std::size_t matched = 0;
    // An empty path means the top level itself, where depth and matched are both 0.
    bool found = path.empty();
    KeyValuePairs pairs;
    std::optional<std::string_view> key;
    for (Token token = tokens.next(); token.kind != Token::Kind::end; token = tokens.next()) {
        switch (token.kind) {
            case Token::Kind::open:
                // matched equals depth only while all enclosing blocks are on the path: for path
                // a, b, a block b inside x does not count.
                if (key && !found && matched == depth && matched < path.size() &&
                    equalsIgnoringAsciiCase(*key, path[matched])) {
                    ++matched;
                    found = matched == path.size();
                }
                ++depth;
                key.reset();
                break;
            case Token::Kind::close:
                if (found && depth == matched) {
                    return pairs;
                }
                if (depth > 0) {
                    // Leaving a block on the path gives its element back, so a later sibling can
                    // match: for path a, b, closing an a without b lowers matched from 1 to 0, and
                    // the next a is tried.
                    if (matched == depth) {
                        --matched;
                    }
                    --depth;
                }
                // A key still without a value is dropped, not paired with text after the brace.
                key.reset();
                break;
            case Token::Kind::text:
                if (!key) {
                    key = token.text;
                } else {
                    if (found && depth == matched) {
                        pairs.emplace_back(*key, token.text);
                    }
                    key.reset();
                }
                break;
            case Token::Kind::end:
                break;
        }
    }
    if (found) {
        return pairs;
    }
    return std::nullopt;
}

}  // namespace velmora
