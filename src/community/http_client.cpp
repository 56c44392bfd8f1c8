/*
 * Carries a request over https and follows redirects itself, one detail::sendOnce exchange per
 * hop. Each hop runs behind a RedirectCatcher, so the caller's reader sees the final reply alone.
 * fetchText builds on this with a reader that gathers the body up to a limit.
 */
#include "community/http_client.hpp"

#include <optional>

#include "community/http_backend.hpp"
#include "core/url.hpp"

namespace velmora {
namespace {

// Other 3xx codes, such as 304, count as final replies.
bool isRedirect(int code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// The address a Location header names, relative forms resolved against the current address;
// nothing when it is no address at all.
std::optional<std::string> resolveLocation(const std::string& current,
                                           const std::string& location) {
    const std::optional<Url> base = parseUrl(current);
    const std::optional<Url> reference = parseUrl(location);
    if (!base || !reference) {
        return std::nullopt;
    }
    return resolveUrl(*base, *reference).text();
}

// Passes a final reply through to the caller's reader and keeps a redirect to itself.
class RedirectCatcher final : public ReplyReader {
  public:
    explicit RedirectCatcher(ReplyReader& reader) : reader_(reader) {}

    bool wantBody(const ReplyStatus& status) override {
        // A redirect code without a Location leads nowhere, so it goes to the caller as a final
        // reply. Returning false leaves the redirect's body unread.
        if (isRedirect(status.code) && !status.location.empty()) {
            redirect_ = status;
            return false;
        }
        return reader_.wantBody(status);
    }
    Result<Next> take(std::string_view piece) override { return reader_.take(piece); }

    const std::optional<ReplyStatus>& redirect() const { return redirect_; }

  private:
    ReplyReader& reader_;
    std::optional<ReplyStatus> redirect_;
};

class TextCollector final : public ReplyReader {
  public:
    TextCollector(std::size_t limit, std::optional<int> onlyStatus)
        : limit_(limit), onlyStatus_(onlyStatus) {}

    bool wantBody(const ReplyStatus& status) override {
        return limit_ > 0 && (!onlyStatus_ || status.code == *onlyStatus_);
    }
    Result<Next> take(std::string_view piece) override {
        // body_ never outgrows limit_, so the subtraction cannot wrap. With a limit of 10 and 8
        // bytes held, a piece of 5 adds 2 and ends the exchange with `enough`.
        body_.append(piece.substr(0, limit_ - body_.size()));
        return body_.size() < limit_ ? Next::more : Next::enough;
    }

    std::string& body() { return body_; }

  private:
    std::size_t limit_;
    std::optional<int> onlyStatus_;
    std::string body_;
};

}  // namespace

std::string ReplyStatus::text() const {
    std::string out = std::to_string(code);
    if (!reason.empty()) {
        out += ' ';
        out += reason;
    }
    return out;
}

bool isHttpsUrl(std::string_view url) {
    const std::optional<Url> parsed = parseUrl(url);
    return parsed && parsed->scheme == "https" && parsed->hasAuthority && !parsed->host.empty();
}

Result<ReplyStatus> sendRequest(const HttpRequest& request, ReplyReader& reader) {
    if (!isHttpsUrl(request.url)) {
        return Failure{"запрос отклонён: адрес не https", ErrorKind::invalidInput};
    }
    // Fixed once, so each hop gets just the time the earlier ones left.
    const detail::Deadline deadline = std::chrono::steady_clock::now() + request.timeLimit;
    HttpRequest hop = request;
    for (int redirects = 0;; ++redirects) {
        // A fresh catcher per hop: one that was reused would still hold the previous redirect and
        // the loop would never see a final reply.
        RedirectCatcher catcher(reader);
        Result<ReplyStatus> status = detail::sendOnce(hop, deadline, catcher);
        if (!status || !catcher.redirect()) {
            return status;
        }
        // `redirects` counts those already followed. Ten are followed, and an eleventh redirect
        // fails, after at most 11 exchanges.
        if (redirects == maxRedirects) {
            return Failure{
                "запрос отклонён: больше " + std::to_string(maxRedirects) + " перенаправлений",
                ErrorKind::protocol};
        }
        // Resolved against this hop's address, not the first one, as a relative Location refers to
        // the page that sent it.
        std::optional<std::string> next = resolveLocation(hop.url, catcher.redirect()->location);
        if (!next || !isHttpsUrl(*next)) {
            return Failure{"запрос отклонён: перенаправление на адрес не https",
                           ErrorKind::protocol};
        }
        hop.url = std::move(*next);
        const int code = catcher.redirect()->code;
        // 303 turns any method into GET, 301 and 302 do so for POST, and 307 and 308 repeat the
        // request with method and body intact. The content type goes with the body it described.
        if (code == 303 || ((code == 301 || code == 302) && hop.method == "POST")) {
            hop.method = "GET";
            hop.contentType.clear();
            hop.body.clear();
        }
    }
}

Result<TextReply> fetchText(const HttpRequest& request, std::size_t bodyLimit,
                            std::optional<int> onlyStatus) {
    TextCollector collector(bodyLimit, onlyStatus);
    Result<ReplyStatus> status = sendRequest(request, collector);
    if (!status) {
        return status.failure();
    }
    return TextReply{std::move(*status), std::move(collector.body())};
}

}  // namespace velmora
