/*
 * Runs one refresh of the server list at a time and lets other threads read its partial result.
 * The caller that finds no refresh running does the work in run(), while later callers sleep on
 * ended_ until refreshes_ changes. mu_ guards the list and the flags, and it is released during
 * the manifest fetch and the queries, so progress() can answer meanwhile.
 */
#include "community/server_list.hpp"

#include <exception>
#include <utility>

namespace velmora {
namespace {

// An absent list gives an empty one. Extras from an earlier reply are cleared, so a pending server
// shows only what the manifest says.
std::vector<ServerStatus> allPending(const List<ServerStatus>& servers) {
    std::vector<ServerStatus> pending = servers.value_or(std::vector<ServerStatus>{});
    for (ServerStatus& server : pending) {
        server.Online = false;
        server.Pending = true;
        clearReplyExtras(server);
    }
    return pending;
}

}  // namespace

ServerList::ServerList(std::shared_ptr<ManifestCache> cache, GetServersLimits limits)
    : cache_(std::move(cache)), limits_(limits) {}

std::vector<ServerStatus> ServerList::refresh() {
    std::unique_lock lock(mu_);
    for (;;) {
        if (!running_) {
            running_ = true;
            listed_ = false;
            // run() and progress() lock mu_ themselves, so holding it here would deadlock the
            // first and block the second for the whole refresh.
            lock.unlock();
            std::exception_ptr failure = run();
            lock.lock();
            running_ = false;
            completed_ = !failure;
            ++refreshes_;
            ended_.notify_all();
            if (failure) {
                std::rethrow_exception(failure);
            }
            return servers_;
        }
        // A refresh that ended by an exception leaves its waiters to run one of their own.
        const std::uint64_t seen = refreshes_;
        // The counter tells a real end from a spurious wake-up: with seen at 4, the waiter sleeps
        // on until refreshes_ is no longer 4.
        ended_.wait(lock, [&] { return refreshes_ != seen; });
        if (completed_) {
            return servers_;
        }
    }
}

std::exception_ptr ServerList::run() {
    try {
        const ManifestSnapshot manifest = cache_->snapshot();
        {
            // The list and listed_ change under one lock, so progress() never takes the previous
            // refresh's list for this one's.
            std::lock_guard lock(mu_);
            servers_ = allPending(manifest.manifest.Servers);
            earlierVisitAt_ = manifest.earlierVisitAt;
            listed_ = true;
        }
        std::vector<ServerStatus> servers =
            getServers(manifest.manifest.Servers, limits_,
                       [this](std::size_t slot, const ServerStatus& status) {
                           std::lock_guard lock(mu_);
                           // The slot indexes the list stored above, which keeps its size and
                           // order until the queries have ended.
                           servers_[slot] = status;
                       });
        std::lock_guard lock(mu_);
        servers_ = std::move(servers);
        return nullptr;
    } catch (...) {
        // Unwinding has already released any guard taken inside the try block, so locking again
        // cannot deadlock. The exception is returned rather than thrown so that refresh() can
        // clear running_ and wake the waiters first.
        std::lock_guard lock(mu_);
        // Never pending once no refresh runs: what was not found stays as the manifest gave it.
        for (ServerStatus& server : servers_) {
            server.Pending = false;
        }
        return std::current_exception();
    }
}

ListProgress ServerList::progress() {
    ListProgress progress;
    {
        std::lock_guard lock(mu_);
        progress.Active = running_;
        // While a refresh still waits for its manifest, servers_ holds the previous list, so it is
        // passed over here.
        if (!running_ || listed_) {
            progress.Servers = servers_;
            progress.EarlierVisitAt = earlierVisitAt_;
            return progress;
        }
    }
    // Reached only with mu_ released. With no manifest known, the answer is active with an empty
    // list.
    if (std::shared_ptr<const ManifestSnapshot> known = cache_->known()) {
        progress.Servers = allPending(known->manifest.Servers);
        progress.EarlierVisitAt = known->earlierVisitAt;
    }
    return progress;
}

}  // namespace velmora
