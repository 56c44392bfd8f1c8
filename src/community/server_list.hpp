#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "community/a2s/get_servers.hpp"
#include "community/manifest.hpp"
#include "core/records.hpp"

namespace velmora {

// The community's servers as the page sees them: refreshed whole by GetServers, and watched
// while a refresh runs by GetListProgress, so that a server that answers at once is shown at
// once, whatever another one keeps the refresh waiting for.
class ServerList {
  public:
    explicit ServerList(std::shared_ptr<ManifestCache> cache, GetServersLimits limits = {});

    // GetServers: the manifest's servers in its order, each with its state, once every query has
    // ended. A call that arrives while a refresh runs waits for that one and answers its list, so
    // at most one query of the list is ever under way.
    std::vector<ServerStatus> refresh();

    // GetListProgress, at once: whether a refresh runs and the servers as far as it knows them.
    // While the refresh waits for its manifest, the newest one known stands in with every
    // server pending; between refreshes, the last one's list.
    ListProgress progress();

  private:
    // Runs one refresh; what it threw, if anything.
    std::exception_ptr run();

    std::shared_ptr<ManifestCache> cache_;
    GetServersLimits limits_;

    std::mutex mu_;
    std::condition_variable ended_;
    bool running_ = false;
    bool listed_ = false;     // the running refresh has its manifest
    bool completed_ = false;  // the last refresh gave its whole list
    std::uint64_t refreshes_ = 0;
    // The servers of the running refresh as known so far, or those of the last one.
    std::vector<ServerStatus> servers_;
    std::int64_t earlierVisitAt_ = 0;
};

}  // namespace velmora
