#include "community/http_client.hpp"

#include <algorithm>
#include <optional>

#include "community/http_backend.hpp"
#include "core/text.hpp"

namespace velmora {
namespace {

bool isRedirect(int code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

bool hasScheme(std::string_view url) {
    std::size_t colon = url.find(':');
    return colon != std::string_view::npos && colon > 0 && url.find_first_of("/?#") > colon &&
           std::all_of(url.begin(), url.begin() + static_cast<long>(colon), [](char c) {
               return isAsciiLetter(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
           });
}

// The address a Location header names, relative forms resolved against the current address.
std::string resolveLocation(const std::string& current, const std::string& location) {
    if (hasScheme(location)) {
        return location;
    }
    std::size_t schemeEnd = current.find("://");
    if (location.starts_with("//")) {
        return current.substr(0, schemeEnd + 1) + location;
    }
    std::size_t pathStart = current.find('/', schemeEnd + 3);
    std::string origin = current.substr(0, pathStart);
    if (location.starts_with("/")) {
        return origin + location;
    }
    std::string path = pathStart == std::string::npos ? "/" : current.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

// Passes a final reply through to the caller's reader and keeps a redirect to itself.
class RedirectCatcher final : public ReplyReader {
  public:
    explicit RedirectCatcher(ReplyReader& reader) : reader_(reader) {}

    bool wantBody(const ReplyStatus& status) override {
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
    explicit TextCollector(std::size_t limit) : limit_(limit) {}

    bool wantBody(const ReplyStatus&) override { return limit_ > 0; }
    Result<Next> take(std::string_view piece) override {
        body_.append(piece.substr(0, limit_ - body_.size()));
        return body_.size() < limit_ ? Next::more : Next::enough;
    }

    std::string& body() { return body_; }

  private:
    std::size_t limit_;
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
    constexpr std::string_view scheme = "https://";
    return url.size() > scheme.size() &&
           equalsIgnoringAsciiCase(url.substr(0, scheme.size()), scheme);
}

Result<ReplyStatus> sendRequest(const HttpRequest& request, ReplyReader& reader) {
    if (!isHttpsUrl(request.url)) {
        return Failure{"запрос отклонён: адрес не https", ErrorKind::invalidInput};
    }
    const detail::Deadline deadline = std::chrono::steady_clock::now() + request.timeLimit;
    HttpRequest hop = request;
    for (int redirects = 0;; ++redirects) {
        RedirectCatcher catcher(reader);
        Result<ReplyStatus> status = detail::sendOnce(hop, deadline, catcher);
        if (!status || !catcher.redirect()) {
            return status;
        }
        if (redirects == maxRedirects) {
            return Failure{
                "запрос отклонён: больше " + std::to_string(maxRedirects) + " перенаправлений",
                ErrorKind::protocol};
        }
        hop.url = resolveLocation(hop.url, catcher.redirect()->location);
        if (!isHttpsUrl(hop.url)) {
            return Failure{"запрос отклонён: перенаправление на адрес не https",
                           ErrorKind::protocol};
        }
        const int code = catcher.redirect()->code;
        if (code == 303 || ((code == 301 || code == 302) && hop.method == "POST")) {
            hop.method = "GET";
            hop.contentType.clear();
            hop.body.clear();
        }
    }
}

Result<TextReply> fetchText(const HttpRequest& request, std::size_t bodyLimit) {
    TextCollector collector(bodyLimit);
    Result<ReplyStatus> status = sendRequest(request, collector);
    if (!status) {
        return status.failure();
    }
    return TextReply{std::move(*status), std::move(collector.body())};
}

}  // namespace velmora
