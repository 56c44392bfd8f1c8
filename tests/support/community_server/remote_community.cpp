// Under Wine the tests drive the native server that scripts/windows-test started; its per-run
// CA sits in the Wine prefix's root store, which is where WinHTTP looks.
#include <cstdlib>

#include <asio.hpp>

#include "control_protocol.hpp"
#include "test_community.hpp"

namespace velmora::testsupport {
namespace {

// Turns each call into one JSON command to the native server. Scripted replies and recorded
// requests live in that server, not here; only the port and the two URLs are kept on this side.
class RemoteCommunity final : public TestCommunity {
  public:
    // Asking for the URLs up front also proves the server can be reached: if it cannot, the
    // constructor throws and open() passes the exception on.
    explicit RemoteCommunity(std::string port) : port_(std::move(port)) {
        nlohmann::json info = call({{"op", "info"}});
        baseUrl_ = info.at("baseUrl").get<std::string>();
        untrustedBaseUrl_ = info.at("untrustedBaseUrl").get<std::string>();
    }

    std::string baseUrl() override { return baseUrl_; }
    std::filesystem::path caFile() override { return {}; }
    std::string untrustedBaseUrl() override { return untrustedBaseUrl_; }
    void setReply(const std::string& path, const Reply& reply) override {
        // The answer is not used, but call() waits for it, so the test does not go on before the
        // server has responded.
        call({{"op", "setReply"}, {"path", path}, {"reply", replyToJson(reply)}});
    }
    void clear() override { call({{"op", "clear"}}); }
    std::vector<RecordedRequest> requests() override {
        return requestsFromJson(call({{"op", "requests"}}).at("requests"));
    }

  private:
    nlohmann::json call(const nlohmann::json& command) {
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        asio::ip::tcp::resolver resolver(io);
        asio::connect(socket, resolver.resolve("127.0.0.1", port_));
        // dump() without indentation writes no line breaks and escapes those inside strings, so
        // the newline can only mean the end of the command.
        asio::write(socket, asio::buffer(command.dump() + "\n"));
        asio::streambuf buffer;
        // read_until may buffer bytes past the newline; length counts up to and including it, so
        // only that much is copied.
        std::size_t length = asio::read_until(socket, buffer, '\n');
        std::string line(asio::buffers_begin(buffer.data()),
                         asio::buffers_begin(buffer.data()) + static_cast<long>(length));
        return nlohmann::json::parse(line);
    }

    std::string port_;
    std::string baseUrl_;
    std::string untrustedBaseUrl_;
};

}  // namespace

std::unique_ptr<TestCommunity> TestCommunity::open(std::string& whyNot) {
    const char* port = std::getenv("VELMORA_TEST_COMMUNITY_CONTROL");
    // An empty variable counts as unset.
    if (port == nullptr || *port == '\0') {
        whyNot = "no community service: run the Windows tests through scripts/windows-test";
        return nullptr;
    }
    return std::make_unique<RemoteCommunity>(port);
}

}  // namespace velmora::testsupport
