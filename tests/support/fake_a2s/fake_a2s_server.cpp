/*
 * Plays scripted game servers that answer A2S info and rules queries over loopback UDP. The free
 * functions build the reply bytes, and State runs the sockets on one thread, where each datagram
 * goes from receive() through answer() to send() and the port then listens again. The scripts are
 * fixed before that thread starts. What changes afterwards and is read by tests, the counts and
 * kept requests, is guarded by the mutex.
 */
#include "fake_a2s_server.hpp"

#include <algorithm>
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

// The explicit length keeps the closing zero, which a plain literal would lose: 4 bytes of FF, 20
// of text and the zero make 25.
constexpr std::string_view infoRequest{"\xFF\xFF\xFF\xFFTSource Engine Query\0", 25};
constexpr std::string_view rulesRequestHead{"\xFF\xFF\xFF\xFF\x56", 5};
constexpr std::size_t challengeSize = 4;
// Limits the stored requests and arrival times of each port; the request count runs on past it.
constexpr std::size_t keptRequests = 16;
constexpr char protocolVersion = 17;
// Extra data flags: game port, SteamID, keywords, game id.
constexpr unsigned char extraData = 0x80 | 0x10 | 0x20 | 0x01;

// Bytes beyond the eighth are zero: a number may be written wider than it is.
void appendLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    // Lowest byte first: 0x1234 in 2 bytes becomes 34 12. The test against 8 also avoids shifting
    // a 64-bit value by 64 or more, which is undefined.
    for (int i = 0; i < bytes; ++i) {
        out.push_back(i < 8 ? static_cast<char>((value >> (8 * i)) & 0xFF) : '\0');
    }
}

void appendText(std::string& out, const std::string& text) {
    out.append(text);
    out.push_back('\0');
}

// The length goes into a single byte, so the text may hold at most 255 bytes.
void appendCounted(std::string& out, const std::string& text) {
    out.push_back(static_cast<char>(text.size()));
    out.append(text);
}

// A width set by the test wins, even one the id does not need. Zero picks the width by value: 4
// bytes up to 0xFFFFFFFF, 8 above.
std::uint8_t idBytesOf(const FakeMod& mod) {
    if (mod.idBytes != 0) {
        return mod.idBytes;
    }
    return mod.id > 0xFFFFFFFFULL ? 8 : 4;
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
    // This field has room for the low 16 bits only, so 70000 appears as 4464; the full id follows
    // at the end of the reply.
    appendLittleEndian(reply, info.gameId & 0xFFFF, 2);
    reply.push_back(static_cast<char>(info.players));
    reply.push_back(static_cast<char>(info.maxPlayers));
    reply.push_back('\0');  // bots
    reply.push_back('d');   // dedicated
    reply.push_back('w');   // Windows
    reply.push_back(info.passworded ? '\x01' : '\0');
    reply.push_back('\x01');  // secured
    appendText(reply, "1.26.159040");
    // The flags tell the reader which fields follow, so the appends below must match them in
    // presence and order.
    reply.push_back(static_cast<char>(extraData));
    appendLittleEndian(reply, info.gamePort, 2);
    appendLittleEndian(reply, 90000000000000001ULL, 8);
    appendText(reply, info.keywords);
    appendLittleEndian(reply, info.gameId, 8);
    return reply;
}

std::string fakeModListMessage(const FakeServerRules& rules) {
    std::string message;
    message.push_back(static_cast<char>(rules.version));
    message.push_back('\0');  // flags
    appendLittleEndian(message, rules.dlcFlags, 2);
    // Each set flag bit adds one 4-byte value in bit order: flags of 5 add 0xD1C00000 and
    // 0xD1C00002.
    for (int bit = 0; bit < 16; ++bit) {
        if ((rules.dlcFlags >> bit) & 1) {
            appendLittleEndian(message, 0xD1C00000u + static_cast<unsigned>(bit), 4);
        }
    }
    message.push_back(static_cast<char>(rules.mods.size()));
    for (const FakeMod& mod : rules.mods) {
        appendLittleEndian(message, mod.hash, 4);
        const std::uint8_t idBytes = idBytesOf(mod);
        // The id's width and the DLC mark share a byte: a DLC entry with a 4-byte id gives 0x14.
        // The width must be the one used to write the id next.
        message.push_back(static_cast<char>(idBytes | (mod.dlcEntry ? 0x10 : 0)));
        appendLittleEndian(message, mod.id, idBytes);
        appendCounted(message, mod.name);
    }
    message.push_back(static_cast<char>(rules.signatures.size()));
    for (const std::string& signature : rules.signatures) {
        appendCounted(message, signature);
    }
    // A version 1 message ends after the signatures.
    if (rules.version >= 2) {
        appendCounted(message, rules.description);
    }
    return message;
}

// Replaces the bytes 00 and FF, and the escape byte 01 itself, with pairs starting with 01: 00 41
// FF becomes 01 02 41 01 03. Without this a zero in the message would end a rule's value early.
std::string escapeFakeModList(std::string_view message) {
    std::string escaped;
    for (char c : message) {
        switch (c) {
            case '\x01':
                escaped += "\x01\x01";
                break;
            case '\0':
                escaped += std::string("\x01\x02", 2);
                break;
            case '\xFF':
                escaped += "\x01\x03";
                break;
            default:
                escaped.push_back(c);
        }
    }
    return escaped;
}

std::string fakeRulesReply(const FakeServerRules& rules) {
    const std::string escaped = escapeFakeModList(fakeModListMessage(rules));
    const std::size_t chunkSize = std::max<std::size_t>(rules.chunkSize, 1);
    // Rounds up: 300 escaped bytes in chunks of 127 make 3, the last holding 46. A cut may fall
    // inside an escape pair, so a reader has to join the chunks before unescaping.
    const std::size_t chunks = (escaped.size() + chunkSize - 1) / chunkSize;
    std::string reply("\xFF\xFF\xFF\xFF\x45");
    // The count covers key and value pairs, so each chunk counts as one rule beside the plain
    // ones.
    appendLittleEndian(reply, chunks + rules.plainRules.size(), 2);
    for (std::size_t i = 0; i < chunks; ++i) {
        // The key is the chunk's number and the total, closed by a zero. Numbering from 1 keeps a
        // zero out of the key itself, for up to 255 chunks.
        reply.push_back(static_cast<char>(i + 1));
        reply.push_back(static_cast<char>(chunks));
        reply.push_back('\0');
        appendText(reply, escaped.substr(i * chunkSize, chunkSize));
    }
    for (const auto& [key, value] : rules.plainRules) {
        appendText(reply, key);
        appendText(reply, value);
    }
    return reply;
}

// Cuts a reply into datagrams that each repeat the header: marker, id, total, and an index counted
// from 0. A reply of 2500 bytes with pieces of 1200 gives payloads of 1200, 1200 and 100; the
// header comes on top of the piece size.
std::vector<std::string> splitFakeReply(std::string_view reply, std::size_t pieceSize,
                                        bool sizeField, bool compressed, std::uint32_t id) {
    const std::size_t size = std::max<std::size_t>(pieceSize, 1);
    const std::size_t total = (reply.size() + size - 1) / size;
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < total; ++i) {
        std::string piece("\xFE\xFF\xFF\xFF");
        // The top bit of the id announces compression. Only the flag is set; the payload stays as
        // it was passed in.
        appendLittleEndian(piece, id | (compressed ? 0x80000000u : 0u), 4);
        piece.push_back(static_cast<char>(total));
        piece.push_back(static_cast<char>(i));
        if (sizeField) {
            appendLittleEndian(piece, 1248, 2);
        }
        piece.append(reply.substr(i * size, size));
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Lets the system choose a port and reads it before the local server is destroyed and its socket
// closed.
std::uint16_t portNobodyListensOn() {
    const FakeA2SServer gone("127.0.0.1", {FakeA2SScript{}});
    return gone.ports()[0];
}

// Everything the socket thread works with. It lives behind a pointer, so its address stays fixed
// for the handlers that capture this.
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
        std::vector<std::chrono::steady_clock::time_point> arrivals;
    };

    // Declared before the sockets so that it is destroyed after them, as they depend on it.
    asio::io_context io{1};
    // A socket of its own, so that its datagram reaches the client from a port the client did not
    // ask.
    asio::ip::udp::socket impostor{io};
    // A deque, because adding a port leaves the earlier ones in place and pending handlers hold
    // references to them.
    std::deque<Port> sockets;
    std::vector<std::uint16_t> ports;
    mutable std::mutex mu;  // guards the counts and kept requests
    std::thread thread;

    // Keeps one receive pending per port. The next starts only after answer() returns, since both
    // use the same buffer and sender.
    void receive(Port& port) {
        port.socket.async_receive_from(asio::buffer(port.buffer), port.sender,
                                       [this, &port](std::error_code ec, std::size_t size) {
                                           // An aborted receive ends the loop; after any other
                                           // error the port goes on listening.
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
            // Counts every datagram, also those that get no answer, so ignoreFirst = 2 means the
            // third is the first that can be answered.
            count = ++port.received;
            if (port.kept.size() < keptRequests) {
                port.kept.push_back(request);
                port.arrivals.push_back(std::chrono::steady_clock::now());
            }
        }
        const FakeA2SScript& script = port.script;
        // Info matches by prefix, since a challenge may follow the text; a rules request must be
        // exactly 5 + 4 = 9 bytes.
        const bool asksInfo = request.compare(0, infoRequest.size(), infoRequest) == 0;
        const bool asksRules = request.size() == rulesRequestHead.size() + challengeSize &&
                               request.compare(0, rulesRequestHead.size(), rulesRequestHead) == 0;
        if (script.silent || count <= static_cast<std::size_t>(script.ignoreFirst) ||
            !(asksInfo || asksRules)) {
            return;
        }
        const std::size_t head = asksInfo ? infoRequest.size() : rulesRequestHead.size();
        const bool carriesChallenge = request.size() == head + port.challenge.size() &&
                                      request.compare(head, std::string::npos, port.challenge) == 0;
        // firstReplyDelay applies only to the answer to the port's first datagram and replaces the
        // scripted delay there.
        const auto delayOf = [&](std::chrono::milliseconds scripted) {
            return count == 1 ? script.firstReplyDelay.value_or(scripted) : scripted;
        };
        // Sent at once and ahead of the real answer, whatever delay that one has.
        if (script.impostorReply) {
            std::error_code ignored;
            impostor.send_to(asio::buffer(*script.impostorReply), port.sender, 0, ignored);
        }
        // A request lacking the right challenge is sent one. With secondChallenge even a correct
        // request gets a challenge again, so the client never reaches the data.
        if (script.challenge && (!carriesChallenge || script.secondChallenge)) {
            send(port, script.challengeReply.value_or(challengeReply(port.challenge)),
                 delayOf(script.challengeDelay));
        } else if (asksInfo) {
            send(port, script.infoReply.value_or(fakeInfoReply(script.info)),
                 delayOf(script.infoDelay));
        } else {
            for (std::string& datagram : rulesDatagrams(script)) {
                send(port, std::move(datagram), delayOf(script.infoDelay));
            }
        }
    }

    // A piece size of 0 sends the reply whole in one datagram.
    static std::vector<std::string> rulesDatagrams(const FakeA2SScript& script) {
        std::string reply = script.rulesReply.value_or(fakeRulesReply(script.rules));
        if (script.rulesPieceSize == 0) {
            return {std::move(reply)};
        }
        std::vector<std::string> pieces = splitFakeReply(
            reply, script.rulesPieceSize, script.rulesSizeField, script.rulesCompressed);
        if (!script.rulesPieceOrder) {
            return pieces;
        }
        std::vector<std::string> ordered;
        // The order can shuffle, repeat or drop pieces: 2, 0, 0 sends the third, then the first
        // twice, and never the second. Numbers past the end are skipped.
        for (std::size_t number : *script.rulesPieceOrder) {
            if (number < pieces.size()) {
                ordered.push_back(pieces[number]);
            }
        }
        return ordered;
    }

    void send(Port& port, std::string reply, std::chrono::milliseconds delay) {
        if (delay.count() <= 0) {
            std::error_code ignored;
            port.socket.send_to(asio::buffer(reply), port.sender, 0, ignored);
            return;
        }
        auto timer = std::make_shared<asio::steady_timer>(io, delay);
        // The handler holds the timer's shared_ptr, which keeps it alive until it fires. The
        // endpoint is copied because the next datagram overwrites port.sender.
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
    state_->impostor.open(ip.is_v4() ? asio::ip::udp::v4() : asio::ip::udp::v6());
    state_->impostor.bind(asio::ip::udp::endpoint(ip, 0));
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        State::Port& port =
            state_->sockets.emplace_back(state_->io, std::move(scripts[i]), challengeFor(i));
        // With firstPort 0 the system picks each port; otherwise they are consecutive, so 40000
        // gives 40000, 40001 and so on.
        const auto number = static_cast<std::uint16_t>(firstPort == 0 ? 0 : firstPort + i);
        port.socket.open(ip.is_v4() ? asio::ip::udp::v4() : asio::ip::udp::v6());
        port.socket.bind(asio::ip::udp::endpoint(ip, number));
        state_->ports.push_back(port.socket.local_endpoint().port());
        state_->receive(port);
    }
    // Started last: each port already has a receive pending, without which run() would return at
    // once, and the port list no longer changes, so ports() needs no lock.
    state_->thread = std::thread([state = state_.get()] { state->io.run(); });
}

// The thread is joined before the state is destroyed. Replies still waiting on a timer are
// dropped.
FakeA2SServer::~FakeA2SServer() {
    asio::post(state_->io, [state = state_.get()] { state->io.stop(); });
    state_->thread.join();
}

const std::vector<std::uint16_t>& FakeA2SServer::ports() const {
    return state_->ports;
}

// The last byte tells the ports apart: index 3 gives 5A 00 FF 03. Values repeat after 128 ports.
std::string FakeA2SServer::challengeFor(std::size_t index) {
    // A zero and an FF byte inside the value show that it travels as raw bytes.
    return std::string{'\x5A', '\0', '\xFF', static_cast<char>(index & 0x7F)};
}

// Returns a copy taken under the lock, as the socket thread may still be adding. The index must be
// below the number of scripts.
std::vector<std::string> FakeA2SServer::requests(std::size_t index) const {
    std::lock_guard lock(state_->mu);
    return state_->sockets[index].kept;
}

// Entry n is the arrival time of entry n in requests(), as both are stored under one lock.
std::vector<std::chrono::steady_clock::time_point> FakeA2SServer::arrivals(
    std::size_t index) const {
    std::lock_guard lock(state_->mu);
    return state_->sockets[index].arrivals;
}

std::size_t FakeA2SServer::requestCount(std::size_t index) const {
    std::lock_guard lock(state_->mu);
    return state_->sockets[index].received;
}

}  // namespace velmora::testsupport
