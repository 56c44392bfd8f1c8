#pragma once

// The one HTTPS client of the launcher. Only https addresses are accepted, at the start and at
// every redirect; certificates are always verified; at most 10 redirects are followed; one
// time limit covers connecting, every redirect and the whole body.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velmora {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string contentType;  // sent, with `body`, when not empty
    std::string body;
    std::chrono::milliseconds timeLimit{30'000};
    std::filesystem::path caFile;  // extra CA bundle to trust; empty = the system's store only
};

struct ReplyStatus {
    int code = 0;
    std::string reason;    // empty when the reply gives none
    std::string location;  // the Location header, empty when absent
    std::optional<std::uint64_t> contentLength;
    // The body's end is marked (a length, chunks, or the frames of HTTP/2), so a connection
    // that breaks off fails the request. An unframed body ends where the connection closes,
    // and a cut one cannot be told from a whole one.
    bool framed = false;

    // The three-digit code and, when the reply gives one, a space and the reason phrase.
    std::string text() const;
};

// Receives the final reply of a request: its status once, then its body piece by piece.
class ReplyReader {
  public:
    enum class Next { more, enough };

    virtual ~ReplyReader() = default;
    // False closes the body unread.
    virtual bool wantBody(const ReplyStatus& status) = 0;
    // `enough` ends the exchange successfully without reading further; a failure ends it with
    // that failure.
    virtual Result<Next> take(std::string_view piece) = 0;
};

inline constexpr int maxRedirects = 10;

// True when the scheme, apart from letter case, is https and a host follows.
bool isHttpsUrl(std::string_view url);

// Sends the request and hands the final reply to `reader`. Fails with the platform's text when
// no final reply arrives or the body breaks off, and without sending anything for an address
// that is not https.
Result<ReplyStatus> sendRequest(const HttpRequest& request, ReplyReader& reader);

struct TextReply {
    ReplyStatus status;
    std::string body;
};

// Sends the request and keeps at most the first `bodyLimit` bytes of the body; the rest is
// never read. With `onlyStatus`, the body of a reply with any other status is closed unread.
Result<TextReply> fetchText(const HttpRequest& request, std::size_t bodyLimit,
                            std::optional<int> onlyStatus = std::nullopt);

}  // namespace velmora
