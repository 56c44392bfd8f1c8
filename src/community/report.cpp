#include "community/report.hpp"

#include <system_error>
#include <thread>

#include "community/http_client.hpp"
#include "core/log.hpp"

namespace velmora {
namespace {

class BodyIgnored final : public ReplyReader {
  public:
    bool wantBody(const ReplyStatus&) override { return false; }
    Result<Next> take(std::string_view) override { return Next::enough; }
};

}  // namespace

std::string reportBody(std::string_view token, std::string_view steamId64) {
    std::string body = R"({"token":")";
    body += token;
    body += R"(","steamid":")";
    body += steamId64;
    body += R"("})";
    return body;
}

void sendLaunchReport(const CommunitySettings& settings, const std::string& steamId64,
                      std::chrono::milliseconds timeLimit) {
    if (steamId64.empty()) {
        logLine("launch report not sent: no Steam account is signed in");
        return;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = settings.siteBaseURL + "/api/launcher/report";
    request.contentType = "application/json";
    request.body = reportBody(settings.reportToken, steamId64);
    request.timeLimit = timeLimit;
    request.caFile = settings.caFile;
    BodyIgnored reader;
    // A report that fails is lost on purpose. Its body carries the community's token, so only
    // the address and the outcome are logged.
    Result<ReplyStatus> sent = sendRequest(request, reader);
    if (!sent) {
        logLine(LogLevel::error, "launch report to " + request.url + " failed: " + sent.error());
    } else {
        logLine("launch report to " + request.url + ": " + sent->text());
    }
}

void reportLaunch(const CommunitySettings& settings, std::function<std::string()> steamId64,
                  std::function<void()> finished) {
    auto report = [settings, steamId64 = std::move(steamId64), finished] {
        sendLaunchReport(settings, steamId64());
        if (finished) {
            finished();
        }
    };
    try {
        std::thread(std::move(report)).detach();
    } catch (const std::system_error&) {
        // A report that cannot have a thread is lost like any failed one; the launch it
        // follows has succeeded all the same.
        if (finished) {
            finished();
        }
    }
}

}  // namespace velmora
