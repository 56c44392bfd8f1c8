/*
 * Answers each request from the cheapest source that has the address: the host text itself, an
 * entry of lookups_ found earlier, or one blocking lookup handed to the pool. For the last,
 * resolve parks a waiter with its own timer under the host, and either finishLookup or expire
 * takes it off the list and calls its handler, whichever comes first. The pool thread touches no
 * resolver state; it posts its result to the loop through the bridge. lookups_ has no lock, so
 * resolve must be called on the thread that runs the loop.
 */
#include "community/a2s/host_resolver.hpp"

#include <algorithm>
#include <utility>

#include <asio/error.hpp>
#include <asio/post.hpp>

namespace velmora {
namespace {

constexpr std::int64_t highestPort = 65535;

}  // namespace

BlockingLookup systemLookup() {
    return [](const std::string& host, std::error_code& ec) -> asio::ip::address {
        asio::io_context io;
        asio::ip::udp::resolver resolver(io);
        // Only the address is wanted here, so the service is a plain "0"; each waiter puts its own
        // port on the address later.
        const auto results =
            resolver.resolve(host, "0", asio::ip::resolver_base::numeric_service, ec);
        if (ec) {
            return {};
        }
        const auto ipv4 = std::find_if(results.begin(), results.end(), [](const auto& entry) {
            return entry.endpoint().address().is_v4();
        });
        if (ipv4 != results.end()) {
            return ipv4->endpoint().address();
        }
        if (results.begin() == results.end()) {
            ec = asio::error::host_not_found;
            return {};
        }
        return results.begin()->endpoint().address();
    };
}

HostResolver::HostResolver(asio::io_context& io, BlockingLookup lookup, LookupPool& pool)
    : io_(io), lookup_(std::move(lookup)), pool_(pool), bridge_(std::make_shared<Bridge>()) {
    bridge_->io = &io_;
}

HostResolver::~HostResolver() {
    // Waits at most for a pool thread that is just posting, not for a lookup in progress, because
    // the lookup itself runs without this lock.
    std::lock_guard lock(bridge_->mu);
    bridge_->io = nullptr;
}

void HostResolver::resolve(const std::string& host, std::int64_t port,
                           std::chrono::steady_clock::duration limit, Handler handler) {
    // Checked before the cast to 16 bits, which would turn 65536 into port 0.
    if (port < 0 || port > highestPort) {
        handler(asio::error::service_not_found, {});
        return;
    }
    const auto portNumber = static_cast<asio::ip::port_type>(port);
    std::error_code literal;
    const asio::ip::address address = asio::ip::make_address(host, literal);
    if (!literal) {
        handler({}, asio::ip::udp::endpoint(address, portNumber));
        return;
    }

    Lookup& lookup = lookups_[host];
    if (lookup.done) {
        handler({}, asio::ip::udp::endpoint(lookup.address, portNumber));
        return;
    }
    auto waiter = std::make_shared<Waiter>(io_);
    waiter->port = portNumber;
    waiter->handler = std::move(handler);
    waiter->timer.expires_after(limit);
    // Cancelling the timer also runs this handler, with an error set, so only a clean expiry
    // counts as a timeout. The captured waiter keeps its timer alive until then.
    waiter->timer.async_wait([this, host, waiter](std::error_code ec) {
        if (!ec) {
            expire(host, waiter);
        }
    });
    lookup.waiters.push_back(std::move(waiter));
    // A lookup stays in flight even when all its waiters have timed out, so a later query for the
    // host joins it rather than starting a second one.
    if (!lookup.inFlight) {
        lookup.inFlight = true;
        startLookup(host);
    }
}

void HostResolver::startLookup(const std::string& host) {
    // The job may outlive the resolver, so it owns copies of the bridge, the lookup function and
    // the host.
    pool_.post([bridge = bridge_, lookup = lookup_, host, self = this] {
        {
            std::lock_guard lock(bridge->mu);
            if (bridge->io == nullptr) {
                return;
            }
        }
        std::error_code ec;
        const asio::ip::address address = lookup(host, ec);
        // Held across both the check and the post, so the destructor cannot clear the pointer
        // between them.
        std::lock_guard lock(bridge->mu);
        if (bridge->io != nullptr) {
            asio::post(*bridge->io,
                       [self, host, ec, address] { self->finishLookup(host, ec, address); });
        }
    });
}

void HostResolver::finishLookup(const std::string& host, std::error_code ec,
                                asio::ip::address address) {
    const auto found = lookups_.find(host);
    if (found == lookups_.end()) {
        return;
    }
    // Handlers may ask again for the same host, so the entry is settled before any runs.
    std::vector<std::shared_ptr<Waiter>> waiters = std::move(found->second.waiters);
    if (ec) {
        lookups_.erase(found);
    } else {
        found->second.done = true;
        found->second.inFlight = false;
        found->second.address = address;
    }
    for (const auto& waiter : waiters) {
        // A timer that has already expired may have its handler queued, beyond the reach of
        // cancel. expire then no longer finds the waiter in the list and returns, so the handler
        // is not called twice.
        waiter->timer.cancel();
        waiter->handler(
            ec, ec ? asio::ip::udp::endpoint{} : asio::ip::udp::endpoint(address, waiter->port));
    }
}

void HostResolver::expire(const std::string& host, const std::shared_ptr<Waiter>& waiter) {
    const auto found = lookups_.find(host);
    if (found == lookups_.end()) {
        return;
    }
    auto& waiters = found->second.waiters;
    const auto entry = std::find(waiters.begin(), waiters.end(), waiter);
    if (entry == waiters.end()) {
        return;
    }
    // Only this waiter leaves; the lookup goes on and its address is still kept for later queries.
    waiters.erase(entry);
    waiter->handler(asio::error::timed_out, {});
}

}  // namespace velmora
