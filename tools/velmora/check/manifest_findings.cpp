/*
 * Turns the reading of a manifest into a list of findings, in a fixed order: the reader's notes,
 * then missing or faulty servers, then the download's hash and signature. The paths of wrongly
 * typed values are gathered before the servers are checked, so that a host, port or mod id
 * reported for its type is not judged a second time. Paths share one format,
 * "servers[2].mods[0].id", which ties the notes to the server checks.
 */
#include "manifest_findings.hpp"

#include <algorithm>
#include <charconv>

#include "check_texts.hpp"
#include "community/download_check.hpp"
#include "core/text.hpp"
#include "css_colour.hpp"
#include "steam/launch_inputs.hpp"

namespace velmora::check {
namespace {

// Edits between two keys apart from ASCII letter case, two neighbours swapped counting as one.
std::size_t editDistance(std::string_view a, std::string_view b) {
    const std::string x = asciiLower(a);
    const std::string y = asciiLower(b);
    std::vector<std::vector<std::size_t>> d(x.size() + 1, std::vector<std::size_t>(y.size() + 1));
    for (std::size_t i = 0; i <= x.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= y.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= x.size(); ++i) {
        for (std::size_t j = 1; j <= y.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
            // Two swapped neighbours cost one edit instead of two. For "prot" and "port" at i = 3,
            // j = 3 the letters r and o cross over, so the cell becomes d[1][1] + 1 = 1, and the
            // equal last letter keeps the distance at 1.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[x.size()][y.size()];
}

// The server a path lies in: "servers[3].mods" is in server 3.
std::optional<std::size_t> serverOf(std::string_view path) {
    constexpr std::string_view prefix = "servers[";
    if (!asciiLower(path.substr(0, prefix.size())).starts_with(prefix)) {
        return std::nullopt;
    }
    std::size_t server = 0;
    const char* first = path.data() + prefix.size();
    const char* last = path.data() + path.size();
    auto [end, error] = std::from_chars(first, last, server);
    // The number must be followed by a closing bracket. The end is tested before the character
    // there is read, so "servers[3" gives no server instead of a read past the path.
    if (error != std::errc() || end == last || *end != ']') {
        return std::nullopt;
    }
    return server;
}

// A finding where the reader saw it: in a server's entry or elsewhere in the document.
Finding documentFinding(std::string code, std::string path, std::string text) {
    // The index is a plain number and not a view into the path, so the path can be moved into the
    // finding afterwards.
    if (std::optional<std::size_t> server = serverOf(path)) {
        return serverFinding(*server, std::move(code), std::move(path), std::move(text));
    }
    return manifestFinding(std::move(code), std::move(path), std::move(text));
}

std::string keyPath(const JsonReadNote& note) {
    return note.path.empty() ? note.key : note.path + "." + note.key;
}

std::optional<std::string_view> meantKey(const JsonReadNote& note) {
    if (!note.path.empty()) {
        return likelyMeant(note.key, note.knownKeys);
    }
    // At the top the download keys are known as well.
    std::vector<std::string_view> known(note.knownKeys.begin(), note.knownKeys.end());
    // The views copied here point at the key names and not at this vector, so the answer stays
    // valid after the vector is gone.
    known.insert(known.end(), manifestDownloadKeys.begin(), manifestDownloadKeys.end());
    return likelyMeant(note.key, known);
}

void addNotes(const ManifestReading& reading, std::vector<Finding>& findings) {
    for (const JsonReadNote& note : reading.notes) {
        switch (note.kind) {
            case JsonReadNote::Kind::wrongType:
                findings.push_back(documentFinding("wrong-type", note.path,
                                                   texts::wrongType(note.expected, note.found)));
                break;
            case JsonReadNote::Kind::unknownKey:
                findings.push_back(documentFinding("unknown-key", keyPath(note),
                                                   texts::unknownKey(note.key, meantKey(note))));
                break;
            case JsonReadNote::Kind::listCut:
                findings.push_back(
                    documentFinding("list-cut", note.path, texts::listCut(note.items, note.kept)));
                break;
        }
    }
}

void addServerFields(std::size_t index, const ServerStatus& server, const SkippedValues& skipped,
                     std::vector<Finding>& findings) {
    auto judged = [&](const std::string& path) { return !skipped.contains(path); };
    // An entry that was itself of the wrong type has no fields worth judging, and its note already
    // tells of it.
    if (!judged(serverPath(index))) {
        return;
    }
    if (std::string path = serverPath(index, "host"); judged(path)) {
        if (Status host = checkHost(server.Host); !host) {
            findings.push_back(
                serverFinding(index, "bad-host", path, texts::launchWouldRefuse(host.error())));
        }
    }
    if (std::string path = serverPath(index, "port"); judged(path)) {
        if (Status port = checkPort(server.Port); !port) {
            findings.push_back(
                serverFinding(index, "bad-port", path, texts::launchWouldRefuse(port.error())));
        }
    }
    if (std::string path = serverPath(index, "query"); judged(path) && !checkPort(server.Query)) {
        findings.push_back(
            serverFinding(index, "bad-query-port", path, texts::badQueryPort(server.Query)));
    }
    if (server.Mods) {
        for (std::size_t m = 0; m < server.Mods->size(); ++m) {
            const std::string item = modPath(index, m);
            const std::string path = modPath(index, m, "id");
            if (!judged(item) || !judged(path)) {
                continue;
            }
            // Each mod is checked in a list of its own, so that a refusal can be tied to this
            // mod's path.
            if (Result<std::vector<ModInfo>> mod = checkedMods({(*server.Mods)[m]}); !mod) {
                findings.push_back(serverFinding(index, "bad-mod-id", path,
                                                 texts::launchWouldRefuse(mod.error())));
            }
        }
    }
    // mayBeCssColour refuses empty text, so without the first test a server with an empty colour
    // would be reported.
    if (!server.BadgeColor.empty() && !mayBeCssColour(server.BadgeColor)) {
        findings.push_back(serverFinding(index, "bad-badge-color", serverPath(index, "badgeColor"),
                                         texts::badBadgeColor(server.BadgeColor)));
    }
}

}  // namespace

SkippedValues::SkippedValues(const ManifestReading& reading) {
    for (const JsonReadNote& note : reading.notes) {
        if (note.kind == JsonReadNote::Kind::wrongType) {
            // Stored and looked up in lower case, so a note on "Servers[0].Port" also covers the
            // path "servers[0].port" that serverPath builds.
            paths_.insert(asciiLower(note.path));
        }
    }
}

bool SkippedValues::contains(std::string_view path) const {
    return paths_.contains(asciiLower(path));
}

// Built by appending: GCC 12 warns falsely about "x" + std::string&& at -O3.
std::string serverPath(std::size_t server, std::string_view field) {
    std::string path = "servers[";
    path += std::to_string(server);
    path += ']';
    if (!field.empty()) {
        path += '.';
        path += field;
    }
    return path;
}

std::string modPath(std::size_t server, std::size_t mod, std::string_view field) {
    // The open bracket travels as the end of the field name: serverPath(1, "mods[") gives
    // "servers[1].mods[", and the index and closing bracket complete it to "servers[1].mods[0]".
    std::string path = serverPath(server, "mods[");
    path += std::to_string(mod);
    path += ']';
    if (!field.empty()) {
        path += '.';
        path += field;
    }
    return path;
}

std::optional<std::string_view> likelyMeant(std::string_view key,
                                            std::span<const std::string_view> knownKeys) {
    std::optional<std::string_view> best;
    std::size_t bestDistance = 0;
    for (std::string_view known : knownKeys) {
        // Where both keys have at most four letters one edit is allowed, otherwise two. "prot" is
        // 1 away from "port" and is taken, while "pots" is 2 away from "port" and is not.
        const std::size_t allowed = std::max(key.size(), known.size()) <= 4 ? 1 : 2;
        // No fewer edits than the lengths differ by: a long key from outside is never compared.
        if (std::max(key.size(), known.size()) - std::min(key.size(), known.size()) > allowed) {
            continue;
        }
        const std::size_t distance = editDistance(key, known);
        // The strict comparison keeps the first of two equally near keys, so the order of
        // knownKeys decides a tie. A key that differs in letter case alone has distance 0.
        if (distance <= allowed && (!best || distance < bestDistance)) {
            best = known;
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<Finding> manifestFindings(const ManifestReading& reading) {
    std::vector<Finding> findings;
    const bool typeErrors = std::any_of(
        reading.notes.begin(), reading.notes.end(),
        [](const JsonReadNote& note) { return note.kind == JsonReadNote::Kind::wrongType; });
    // A refusal with no wrong types is reported alone, and the checks below are skipped. With type
    // errors the notes name the places, and the values that were read are still checked.
    if (reading.refusal && !typeErrors) {
        findings.push_back(
            documentFinding("not-json", "", texts::manifestNotJson(reading.refusal->message)));
        return findings;
    }
    addNotes(reading, findings);

    const List<ServerStatus>& servers = reading.asRead.Servers;
    if (!servers || servers->empty()) {
        findings.push_back(documentFinding("no-servers", "servers", texts::noServers()));
    } else {
        const SkippedValues skipped(reading);
        for (std::size_t i = 0; i < servers->size(); ++i) {
            addServerFields(i, (*servers)[i], skipped, findings);
        }
    }

    if (reading.downloadSha256 && !Sha256Check::canMatch(*reading.downloadSha256)) {
        findings.push_back(updateFinding("bad-sha256", std::string(manifestSha256Key),
                                         texts::badSha256(*reading.downloadSha256)));
    }
    // An absent signature is left alone, while one that is present must be both non-empty and
    // decodable. Whether it matches a download is not tested here.
    if (reading.downloadSignature &&
        (reading.downloadSignature->empty() || !base64Decode(*reading.downloadSignature))) {
        findings.push_back(updateFinding("bad-signature", std::string(manifestSignatureKey),
                                         texts::badSignature()));
    }
    return findings;
}

}  // namespace velmora::check
