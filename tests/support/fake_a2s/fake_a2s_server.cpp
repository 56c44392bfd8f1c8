#include "fake_a2s_server.hpp"

#include <array>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

namespace velmora::testsupport {
namespace {

constexpr std::string_view infoRequest{"\xFF\xFF\xFF\xFFTSource Engine Query\0", 25};
constexpr std::size_t keptRequests = 16;
constexpr char protocolVersion = 17;
// Extra data flags: game port, SteamID, keywords, game id.
constexpr unsigned char extraData = 0x80 | 0x10 | 0x20 | 0x01;

void appendLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

void appendText(std::string& out, const std::string& text) {
    out.append(text);
    out.push_back('\0');
}

std::string challengeReply(const std::string& challenge) {
    std::string reply("\xFF\xFF\xFF\xFF\x41");
    reply.append(challenge);
    return reply;
}

}  // namespace

std::string fakeInfoReply(const FakeServerInfo& info) {
    std::string reply("\xFF\xFF\xFF\xFF\x49");
    reply.push_back(protocolVersion);
    appendText(reply, info.name);
    appendText(reply, info.map);
    appendText(reply, info.folder);
    appendText(reply, info.game);
    appendLittleEndian(reply, info.gameId & 0xFFFF, 2);
    reply.push_back(static_cast<char>(info.players));
    reply.push_back(static_cast<char>(info.maxPlayers));
    reply.push_back('\0');    // bots
    reply.push_back('d');     // dedicated
    reply.push_back('w');     // Windows
    reply.push_back('\0');    // no password
    reply.push_back('\x01');  // secured
    appendText(reply, "1.26.159040");
    reply.push_back(static_cast<char>(extraData));
    appendLittleEndian(reply, info.gamePort, 2);
    appendLittleEndian(reply, 90000000000000001ULL, 8);
    appendText(reply, info.keywords);
    appendLittleEndian(reply, info.gameId, 8);
    return reply;
}

struct FakeA2SServer::State {
    struct Port {
        Port(asio::io_context& io, FakeA2SScript s, std::string c)
            : socket(io), script(std::move(s)), challenge(std::move(c)) {}
        asio::ip::udp::socket socket;
        FakeA2SScript script;
        std::string challenge;
        std::array<char, 512> buffer{};
        asio::ip::udp::endpoint sender;
        std::size_t received = 0;
        std::vector<std::string> kept;
    };

    asio::io_context io{1};
    std::deque<Port> sockets;
    std::vector<std::uint16_t> ports;
    mutable std::mutex mu;  // guards the counts and kept requests
    std::thread thread;

    void receive(Port& port) {
        port.socket.async_receive_from(asio::buffer(port.buffer), port.sender,
                                       [this, &port](std::error_code ec, std::size_t size) {
                                           if (ec == asio::error::operation_aborted) {
                                               return;
                                           }
                                           if (!ec) {
                                               answer(port, std::string(port.buffer.data(), size));
                                           }
                                           receive(port);
                                       });
    }

    void answer(Port& port, const std::string& request) {
        std::size_t count = 0;
        {
            std::lock_guard lock(mu);
            count = ++port.received;
            if (port.kept.size() < keptRequests) {
                port.kept.push_back(request);
            }
        }
        const FakeA2SScript& script = port.script;
        if (script.silent || count <= static_cast<std::size_t>(script.ignoreFirst) ||
            request.compare(0, infoRequest.size(), infoRequest) != 0) {
            return;
        }
        const bool carriesChallenge =
            request.size() == infoRequest.size() + port.challenge.size() &&
            request.compare(infoRequest.size(), std::string::npos, port.challenge) == 0;
        if (script.challenge && (!carriesChallenge || script.secondChallenge)) {
            send(port, script.challengeReply.value_or(challengeReply(port.challenge)),
                 script.challengeDelay);
        } else {
            send(port, script.infoReply.value_or(fakeInfoReply(script.info)), script.infoDelay);
        }
    }

    void send(Port& port, std::string reply, std::chrono::milliseconds delay) {
        if (delay.count() <= 0) {
            std::error_code ignored;
            port.socket.send_to(asio::buffer(reply), port.sender, 0, ignored);
            return;
        }
        auto timer = std::make_shared<asio::steady_timer>(io, delay);
        timer->async_wait(
            [timer, &port, to = port.sender, reply = std::move(reply)](std::error_code ec) {
                if (!ec) {
                    std::error_code ignored;
                    port.socket.send_to(asio::buffer(reply), to, 0, ignored);
                }
            });
    }
};

FakeA2SServer::FakeA2SServer(const std::string& address, std::vector<FakeA2SScript> scripts,
                             std::uint16_t firstPort)
    : state_(std::make_unique<State>()) {
    const asio::ip::address ip = asio::ip::make_address(address);
    if (!ip.is_loopback()) {
        throw std::invalid_argument("the fake A2S server listens on loopback only: " + address);
    }
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        State::Port& port =
            state_->sockets.emplace_back(state_->io, std::move(scripts[i]), challengeFor(i));
        const auto number = static_cast<std::uint16_t>(firstPort == 0 ? 0 : firstPort + i);
        port.socket.open(ip.is_v4() ? asio::ip::udp::v4() : asio::ip::udp::v6());
        port.socket.bind(asio::ip::udp::endpoint(ip, number));
        state_->ports.push_back(port.socket.local_endpoint().port());
        state_->receive(port);
    }
    state_->thread = std::thread([state = state_.get()] { state->io.run(); });
}

FakeA2SServer::~FakeA2SServer() {
    asio::post(state_->io, [state = state_.get()] { state->io.stop(); });
    state_->thread.join();
}

const std::vector<std::uint16_t>& FakeA2SServer::ports() const {
    return state_->ports;
}

std::string FakeA2SServer::challengeFor(std::size_t index) {
    // A zero and an FF byte inside the value show that it travels as raw bytes.
    return std::string{'\x5A', '\0', '\xFF', static_cast<char>(index & 0x7F)};
}

std::vector<std::string> FakeA2SServer::requests(std::size_t index) const {
    std::lock_guard lock(state_->mu);
    return state_->sockets[index].kept;
}

std::size_t FakeA2SServer::requestCount(std::size_t index) const {
    std::lock_guard lock(state_->mu);
    return state_->sockets[index].received;
}

}  // namespace velmora::testsupport
