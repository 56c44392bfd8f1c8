#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The last manifest document the community's site gave, kept in the settings folder so that a
// start without the site still lists the community's servers. The file holds the document
// exactly as the site sent it, and its modification time is when the site last gave it.
// Not safe for concurrent use: the manifest cache calls it under its own lock.
class ManifestCopy {
  public:
    struct Saved {
        std::string body;
        std::int64_t fetchedAt = 0;  // seconds since the Unix epoch
    };

    // An empty `file` keeps nothing and finds nothing.
    ManifestCopy(std::filesystem::path file, std::size_t sizeLimit);

    // The copy, when the file is a regular file of at most the size limit whose time can be read.
    std::optional<Saved> load();

    // Keeps `body` as given by the site now. A document unchanged since the last one kept or
    // loaded only renews the file's time; another one replaces the file whole and atomically. A
    // failure is logged and changes nothing.
    void keep(std::string_view body);

  private:
    std::filesystem::path file_;
    std::size_t sizeLimit_;
    // What the file holds, as far as this process knows.
    std::optional<std::string> known_;
};

}  // namespace velmora
