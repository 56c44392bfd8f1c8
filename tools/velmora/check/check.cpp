/*
 * Judges a community's manifest, game servers and update by the launcher's rules and gathers the
 * differences as findings in one report. The manifest text comes first, from a file or the site,
 * and is read into a ManifestReading on which the rest depends. The update is then examined on its
 * own thread while the servers are queried. Findings are appended in a fixed order, manifest,
 * servers, update, whichever answer arrives first.
 */
#include "check.hpp"

#include <future>
#include <utility>

#include "check_texts.hpp"
#include "community/a2s/ask_servers.hpp"
#include "community/http_client.hpp"
#include "core/utf8.hpp"
#include "manifest_findings.hpp"
#include "platform/read_regular_file.hpp"
#include "server_findings.hpp"
#include "steam/launch_inputs.hpp"
#include "update_findings.hpp"

namespace velmora::check {
namespace {

// How much of a file is read to tell how much longer than the limit it is.
constexpr std::size_t fileReadFactor = 16;

// The manifest's text as the launcher would get it (cut to the limit), or nothing with the
// finding that says why there is none.
std::optional<std::string> manifestText(const CheckInput& input, CheckReport& report) {
    const std::size_t limit = input.manifest.bodyLimit;
    std::string body;
    if (input.file) {
        report.source = pathToUtf8(*input.file);
        Result<std::string> text = platform::readRegularFile(*input.file, limit * fileReadFactor);
        if (!text) {
            report.findings.push_back(manifestFinding("manifest-unavailable", "",
                                                      texts::manifestUnavailable(text.error())));
            return std::nullopt;
        }
        body = std::move(*text);
    } else {
        HttpRequest request;
        request.url = input.settings.siteBaseURL + "/launcher.json";
        request.timeLimit = input.manifest.timeLimit;
        request.caFile = input.settings.caFile;
        report.source = request.url;
        // One byte past the limit tells a document the launcher would cut.
        Result<TextReply> reply = fetchText(request, limit + 1, 200);
        if (!reply) {
            report.findings.push_back(manifestFinding("manifest-unavailable", "",
                                                      texts::manifestUnavailable(reply.error())));
            return std::nullopt;
        }
        if (reply->status.code != 200) {
            report.findings.push_back(manifestFinding("manifest-status", "",
                                                      texts::manifestStatus(reply->status.text())));
            return std::nullopt;
        }
        body = std::move(reply->body);
    }
    // A body of exactly the limit passes. With a limit of 1000, 1001 bytes give the finding and
    // are cut to 1000, and the check goes on with what is left, which may then fail to parse.
    if (body.size() > limit) {
        report.findings.push_back(
            manifestFinding("manifest-too-long", "", texts::manifestTooLong(limit)));
        body.resize(limit);
    }
    return body;
}

// Whether the launcher would ask this server at all, with the values the admin wrote.
bool askable(std::size_t index, const ServerStatus& server, const SkippedValues& skipped) {
    // The skipped paths are consulted as well as the values, because a skipped field does not hold
    // what the admin wrote, and a default could pass checkHost() or checkPort().
    return !skipped.contains(serverPath(index)) && !skipped.contains(serverPath(index, "host")) &&
           !skipped.contains(serverPath(index, "query")) && checkHost(server.Host) &&
           checkPort(server.Query);
}

}  // namespace

CheckReport checkCommunity(const CheckInput& input) {
    CheckReport report;
    std::optional<std::string> body = manifestText(input, report);
    // manifestText() has already put the reason into the report.
    if (!body) {
        return report;
    }
    ManifestReading reading;
    manifestFromText(*body, input.settings, input.manifest, &reading);
    std::vector<Finding> found = manifestFindings(reading);
    report.findings.insert(report.findings.end(), found.begin(), found.end());
    // Only a refusal without notes ends the check here; one with notes continues with whatever was
    // read.
    if (reading.refusal && reading.notes.empty()) {
        return report;
    }
    // Server findings carry an index into this list, so it must keep the manifest's order and
    // length.
    if (reading.asRead.Servers) {
        report.servers = *reading.asRead.Servers;
    }

    UpdateToCheck update;
    update.downloadUrl = reading.asRead.DownloadURL;
    update.sha256 = reading.downloadSha256;
    update.signature = reading.downloadSignature;
    update.caFile = input.settings.caFile;
    update.options = input.update;
    update.download = input.download;
    update.askTimeLimit = input.askTimeLimit;
    // The task holds a reference to `update`, which must therefore outlive it. The future is
    // declared later and so destroyed first, and its destructor waits for the task, even when an
    // exception leaves this function.
    std::future<std::vector<Finding>> updateFound =
        std::async(std::launch::async, [&update] { return updateFindings(update); });

    const SkippedValues skipped(reading);
    // Maps each answer back to its server. If server 1 of 0, 1, 2 is not askable, this holds {0,
    // 2}, and answers[1] belongs to server 2. It relies on one answer per address, in the same
    // order.
    std::vector<std::size_t> asked;
    std::vector<QueryAddress> addresses;
    for (std::size_t i = 0; i < report.servers.size(); ++i) {
        if (askable(i, report.servers[i], skipped)) {
            asked.push_back(i);
            addresses.push_back({report.servers[i].Host, report.servers[i].Query});
        }
    }
    const std::vector<ServerAnswer> answers = askServers(addresses, input.queries);
    for (std::size_t a = 0; a < asked.size(); ++a) {
        const std::size_t i = asked[a];
        // A port that was skipped in the manifest is not what the admin wrote, so it is not
        // compared with the announced one.
        const bool comparePort = !skipped.contains(serverPath(i, "port"));
        found = serverFindings(i, report.servers[i], answers[a], comparePort);
        report.findings.insert(report.findings.end(), found.begin(), found.end());
    }
    // Waits for the update task and rethrows here anything it threw.
    found = updateFound.get();
    report.findings.insert(report.findings.end(), found.begin(), found.end());
    return report;
}

}  // namespace velmora::check
