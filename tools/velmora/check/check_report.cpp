/*
 * Renders a finished CheckReport as a table for people or as JSON for scripts. Both forms take
 * their findings from inTableOrder(), so they agree on order. The table adds group titles and
 * aligned columns and makes outside text printable, while the JSON passes the strings to the
 * writer as they are. The report is only read.
 */
#include "check_report.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "check_texts.hpp"
#include "core/json_writer.hpp"
#include "terminal_text.hpp"

namespace velmora::check {
namespace {

// The document's findings first, then each server's in the manifest's order, then the update's;
// within a group, in the order found.
std::vector<const Finding*> inTableOrder(const CheckReport& report) {
    // Holds pointers into report.findings, so the result is valid only while the report lives
    // unchanged.
    std::vector<const Finding*> ordered;
    for (const Finding& finding : report.findings) {
        ordered.push_back(&finding);
    }
    // Pairs compare by group first and server index second: {0, 0} for the manifest, {1, 0} and
    // {1, 2} for servers 0 and 2, {2, 0} for the update. A server finding without an index takes
    // the largest value and follows the numbered ones.
    auto rank = [](const Finding* finding) {
        constexpr std::size_t last = std::numeric_limits<std::size_t>::max();
        switch (finding->group) {
            case Finding::Group::manifest:
                return std::pair<int, std::size_t>{0, 0};
            case Finding::Group::server:
                return std::pair<int, std::size_t>{1, finding->server.value_or(last)};
            case Finding::Group::update:
                return std::pair<int, std::size_t>{2, 0};
        }
        return std::pair<int, std::size_t>{3, 0};
    };
    // Stability keeps findings of equal rank in the order found.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const Finding* a, const Finding* b) { return rank(a) < rank(b); });
    return ordered;
}

std::string groupTitle(const CheckReport& report, const Finding& finding) {
    switch (finding.group) {
        case Finding::Group::manifest:
            return texts::manifestGroup();
        case Finding::Group::server:
            // The index is checked against the list before use; a server finding that names no
            // listed server gets the manifest's title.
            if (finding.server && *finding.server < report.servers.size()) {
                const ServerStatus& server = report.servers[*finding.server];
                return texts::serverGroup(server.Label, server.Host, server.Port);
            }
            return texts::manifestGroup();
        case Finding::Group::update:
            return texts::updateGroup();
    }
    return {};
}

// These names are part of the JSON that scripts read, so they stay fixed when the titles people
// see change.
const char* groupName(Finding::Group group) {
    switch (group) {
        case Finding::Group::manifest:
            return "manifest";
        case Finding::Group::server:
            return "server";
        case Finding::Group::update:
            return "update";
    }
    return "";
}

}  // namespace

// Goes over the findings twice: the first pass finds the widest place, the second needs that width
// to align the texts.
std::string reportTable(const CheckReport& report) {
    const std::vector<const Finding*> ordered = inTableOrder(report);
    std::vector<std::string> places;
    std::size_t width = 0;
    for (const Finding* finding : ordered) {
        // Made printable before it is measured, so the width is that of what is shown.
        places.push_back(
            cli::printable(finding->path.empty() ? texts::wholeDocument() : finding->path));
        width = std::max(width, cli::displayWidth(places.back()));
    }
    std::string table = cli::printable(texts::source(report.source)) + "\n";
    std::string group;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        std::string title = cli::printable(groupTitle(report, *ordered[i]));
        // The first finding needs its own test, since `group` starts out empty and an empty title
        // would otherwise be dropped.
        if (i == 0 || title != group) {
            table += "\n" + title + "\n";
            group = std::move(title);
        }
        // Pads to the widest place plus two: with a width of 20, a place 12 wide gets 10 spaces
        // and the widest gets 2. The subtraction cannot wrap, because `width` is the maximum of
        // these same places.
        table += "  " + places[i] + std::string(width - cli::displayWidth(places[i]) + 2, ' ') +
                 cli::printable(ordered[i]->text) + "\n";
    }
    // Appended piece by piece: GCC 12 warns falsely about "x" + std::string&& at -O3.
    table += "\n";
    table += texts::findingCount(ordered.size());
    table += "\n";
    return table;
}

std::string reportJson(const CheckReport& report) {
    JsonWriter json;
    json.beginObject();
    json.key("source");
    json.string(report.source);
    json.key("count");
    json.integer(static_cast<std::int64_t>(report.findings.size()));
    json.key("findings");
    json.beginArray();
    for (const Finding* finding : inTableOrder(report)) {
        json.beginObject();
        json.key("group");
        json.string(groupName(finding->group));
        // Both keys are left out unless the index names a listed server, so readers must treat
        // them as optional.
        if (finding->server && *finding->server < report.servers.size()) {
            json.key("server");
            json.integer(static_cast<std::int64_t>(*finding->server));
            json.key("label");
            json.string(report.servers[*finding->server].Label);
        }
        json.key("code");
        json.string(finding->code);
        json.key("path");
        // Stays empty for a finding about the whole document, where the table prints a phrase.
        json.string(finding->path);
        json.key("text");
        json.string(finding->text);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.take() + "\n";
}

}  // namespace velmora::check
