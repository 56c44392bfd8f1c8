#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "core/records.hpp"

namespace velmora {

// The self-update's download as the page polls it while PerformUpdate runs. Its lock is held
// only while the three fields are read or written, so the download never waits for the page.
class UpdateProgressRecord {
  public:
    // A download begins, of `total` bytes when the reply announced them.
    void begin(std::optional<std::uint64_t> total);
    void received(std::uint64_t bytes);
    void end();

    UpdateProgress get() const;

  private:
    mutable std::mutex lock_;
    UpdateProgress value_;
};

}  // namespace velmora
