#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "community/manifest.hpp"
#include "finding.hpp"

namespace velmora::check {

// Where the launcher reads the document other than it was written, from how the one reader read
// it: text that is not JSON; each value of the wrong type (which makes the launcher refuse the
// whole document); each key it passes over, with the known key it most likely stands for; each
// list cut to the limit; no servers at all. Then each server's fields that the launch or the
// page would refuse (host, game port, query port, mod ids, badgeColor) and download keys that
// match no file (a sha256 that is not 64 hex digits, a signature that is not Base64). A field
// whose value was skipped for its type is not judged again.
std::vector<Finding> manifestFindings(const ManifestReading& reading);

// The values the reader skipped for their type, by path apart from letter case: what the
// admin wrote there cannot be judged any further.
class SkippedValues {
  public:
    explicit SkippedValues(const ManifestReading& reading);
    bool contains(std::string_view path) const;

  private:
    std::set<std::string> paths_;
};

// The key among `knownKeys` that `key` most likely misspells, apart from letter case: at most
// one edit (a letter added, dropped, changed, or two neighbours swapped) for keys of up to four
// letters, two for longer ones; of equally close keys the first.
std::optional<std::string_view> likelyMeant(std::string_view key,
                                            std::span<const std::string_view> knownKeys);

// The path of a server's field, as the reader writes paths: "servers[2].port"; of the server
// itself without a field.
std::string serverPath(std::size_t server, std::string_view field = {});
// The same of a server's mod: "servers[2].mods[1].id"; of the mod itself without a field.
std::string modPath(std::size_t server, std::size_t mod, std::string_view field = {});

}  // namespace velmora::check
