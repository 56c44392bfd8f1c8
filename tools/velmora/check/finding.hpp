#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/records.hpp"

namespace velmora::check {

// One place where the launcher would read or meet something other than the community meant.
struct Finding {
    enum class Group { manifest, server, update };

    Group group = Group::manifest;
    // The server's position in the manifest's list, for the findings of one server.
    std::optional<std::size_t> server;
    // What was found, in a word that scripts match on: "unknown-key", "game-port-differs", ...
    std::string code;
    // Where to fix it in the manifest, as "servers[2].port"; empty for the document as a whole.
    std::string path;
    // The line an admin reads.
    std::string text;
};

// A finding of the document as a whole, or of a key outside the servers and the update.
inline Finding manifestFinding(std::string code, std::string path, std::string text) {
    return {Finding::Group::manifest, std::nullopt, std::move(code), std::move(path),
            std::move(text)};
}

// A finding of server `server` of the manifest's list.
inline Finding serverFinding(std::size_t server, std::string code, std::string path,
                             std::string text) {
    return {Finding::Group::server, server, std::move(code), std::move(path), std::move(text)};
}

inline Finding updateFinding(std::string code, std::string path, std::string text) {
    return {Finding::Group::update, std::nullopt, std::move(code), std::move(path),
            std::move(text)};
}

// Everything one check found.
struct CheckReport {
    // The manifest's address or file.
    std::string source;
    // The servers as the manifest lists them, whatever the launcher would make of the document.
    std::vector<ServerStatus> servers;
    std::vector<Finding> findings;
};

}  // namespace velmora::check
