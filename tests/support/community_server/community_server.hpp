#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>
#include <asio/ssl.hpp>

#include "test_ca.hpp"
#include "test_community.hpp"

namespace velmora::testsupport {

// A loopback HTTPS server (HTTP/1.1, one request per connection, a thread per connection)
// that answers each path as scripted and records every request it reads.
class CommunityServer {
  public:
    // Generates a fresh CA, writes it as ca.pem into `folder` and listens on 127.0.0.1, on
    // `port` or, when it is 0, on a free port the system picks.
    explicit CommunityServer(const std::filesystem::path& folder, std::uint16_t port = 0);
    ~CommunityServer();
    CommunityServer(const CommunityServer&) = delete;
    CommunityServer& operator=(const CommunityServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string baseUrl() const;
    std::filesystem::path caFile() const { return caFile_; }
    const TestCertificates& certificates() const { return certificates_; }

    void setReply(const std::string& path, const Reply& reply);
    void clear();
    std::vector<RecordedRequest> requests() const;

  private:
    void acceptLoop();
    void serve(asio::ip::tcp::socket socket);
    Reply replyFor(const std::string& path) const;
    // Waits up to `time`; false once the server is stopping.
    bool pause(std::chrono::milliseconds time);
    void forget(int handle);

    TestCertificates certificates_;
    std::filesystem::path caFile_;
    asio::io_context io_;
    asio::ssl::context tls_;
    asio::ip::tcp::acceptor acceptor_;
    std::uint16_t port_ = 0;

    mutable std::mutex mu_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, Reply> replies_;
    std::vector<RecordedRequest> requests_;
    std::set<int> openSockets_;
    std::vector<std::thread> connections_;
    std::thread acceptor_thread_;
};

}  // namespace velmora::testsupport
