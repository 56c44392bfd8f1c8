/*
 * Accepts clients one after the other on a single thread, cuts their byte stream into frames,
 * records each complete frame and answers it. The thread runs State::run, which calls serve for
 * each client; serve passes every frame through record and then, unless it is time to hang up,
 * through answer. Tests look on from other threads: the counters and the frame list are shared
 * under one mutex, and a condition variable wakes those who wait for them to grow. The constructor
 * has the whole state ready before it starts the thread, and the destructor stops the listener
 * before it joins the thread.
 */
#include "fake_discord.hpp"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "discord/ipc_frame.hpp"
#include "discord_listener.hpp"
#include "platform/discord_ipc.hpp"

namespace velmora::testsupport {
namespace {

// Larger frames than any activity are taken for garbage, so a broken client cannot make the
// fake hold unbounded memory.
constexpr std::int32_t largestFrame = 1 << 20;

// Builds the reply from the frame alone. A command
// {"cmd":"A","args":{"activity":{"x":1}},"nonce":"7"} gives cmd "A", data {"x":1}, evt null and
// nonce "7"; keys missing from the command come back as null.
nlohmann::json answerTo(const FakeDiscordFrame& frame) {
    if (frame.opcode == handshakeOpcode) {
        return {{"cmd", "DISPATCH"},
                {"data", {{"v", 1}, {"user", {{"id", "0"}, {"username", "fake-discord"}}}}},
                {"evt", "READY"},
                {"nonce", nullptr}};
    }
    // With the last argument false, broken JSON yields a discarded value instead of an exception,
    // which would otherwise escape the thread and end the process.
    nlohmann::json command = nlohmann::json::parse(frame.payload, nullptr, false);
    if (command.is_discarded() || !command.is_object()) {
        return {{"cmd", nullptr},
                {"data", {{"code", 1000}, {"message", "payload is not a JSON object"}}},
                {"evt", "ERROR"},
                {"nonce", nullptr}};
    }
    nlohmann::json data = nullptr;
    // value() throws on anything but an object, so "args" is checked first; without a usable one,
    // data stays null.
    if (command.contains("args") && command["args"].is_object()) {
        data = command["args"].value("activity", nlohmann::json(nullptr));
    }
    return {{"cmd", command.value("cmd", nlohmann::json(nullptr))},
            {"data", data},
            {"evt", nullptr},
            {"nonce", command.value("nonce", nlohmann::json(nullptr))}};
}

}  // namespace

// The mutex guards stopping, frames, both counters and the handing over of the listener. The
// options and the endpoint are set before the thread starts and not changed afterwards, so they
// are read without it.
struct FakeDiscord::State {
    FakeDiscordOptions options;
    std::string endpoint;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::unique_ptr<DiscordListener> listener;
    std::vector<FakeDiscordFrame> frames;
    int connections = 0;
    int disconnects = 0;

    std::thread thread;

    void run() {
        if (!listener) {
            std::unique_lock lock(mutex);
            // The wait gives up the mutex while it sleeps. It returns true as soon as stopping is
            // set, so destroying the object does not have to sit out the delay.
            if (changed.wait_for(lock, options.startDelay, [this] { return stopping; })) {
                return;
            }
            // Opening happens without the mutex, so that the getters and the destructor are not
            // held up by it.
            lock.unlock();
            std::unique_ptr<DiscordListener> opened;
            try {
                opened = DiscordListener::open(endpoint);
            } catch (const std::exception&) {
                return;  // never listening: the launcher finds no Discord, as with none running
            }
            lock.lock();
            // The destructor may have run its locked part during the opening, when there was no
            // listener for it to stop. Without this second look the thread would wait in accept()
            // and the join would not return.
            if (stopping) {
                return;
            }
            listener = std::move(opened);
        }
        while (listener->accept()) {
            int connection = 0;
            {
                std::lock_guard lock(mutex);
                connection = ++connections;
            }
            changed.notify_all();
            // Callbacks run with the mutex released, so they may call the getters, which lock it
            // themselves.
            if (options.onConnection) {
                options.onConnection(connection, true);
            }
            serve(connection);
            listener->hangUp();
            {
                // Counted after hangUp(), so whoever waitForDisconnects lets through finds the
                // connection ended on this side too. The closing callback comes later still and
                // may not have run by then.
                std::lock_guard lock(mutex);
                ++disconnects;
            }
            changed.notify_all();
            if (options.onConnection) {
                options.onConnection(connection, false);
            }
        }
    }

    // Returns when the client is gone, the listener is stopped, a length is out of range, the
    // scripted number of frames is reached or an answer cannot be sent; the caller then hangs up.
    void serve(int connection) {
        std::string pending;
        int received = 0;
        for (;;) {
            std::string chunk = listener->read();
            if (chunk.empty()) {
                return;
            }
            pending += chunk;
            // One read may bring half a frame or several. Complete frames are taken off the front,
            // and a remainder stays in pending for the next chunk to continue.
            while (pending.size() >= frameHeaderSize) {
                FrameHeader header = decodeFrameHeader(pending);
                // Checked before the cast below, which would turn a negative length into an
                // enormous size.
                if (header.length < 0 || header.length > largestFrame) {
                    return;
                }
                std::size_t size = frameHeaderSize + static_cast<std::size_t>(header.length);
                if (pending.size() < size) {
                    break;
                }
                FakeDiscordFrame frame{connection, header.opcode,
                                       pending.substr(frameHeaderSize, size - frameHeaderSize),
                                       pending.substr(0, size)};
                pending.erase(0, size);
                // Recording precedes answering, so a client that has its answer can rely on the
                // frame being in frames().
                record(frame);
                // The count starts at 1 for the first frame, so an option of 0 does not match.
                // With 2, the first frame is answered and the second is recorded but left without
                // an answer.
                if (++received == options.hangUpAfterFrames) {
                    return;
                }
                if (!answer(frame)) {
                    return;
                }
            }
        }
    }

    void record(const FakeDiscordFrame& frame) {
        {
            std::lock_guard lock(mutex);
            frames.push_back(frame);
        }
        changed.notify_all();
        if (options.onFrame) {
            options.onFrame(frame);
        }
    }

    bool answer(const FakeDiscordFrame& frame) {
        bool wanted =
            frame.opcode == handshakeOpcode ? options.answerHandshake : options.answerCommands;
        if (!wanted) {
            // Staying silent counts as success; false would make serve end the connection.
            return true;
        }
        nlohmann::json reply = answerTo(frame);
        if (options.answerPadding > 0) {
            reply["padding"] = std::string(options.answerPadding, '.');
        }
        // The handshake's answer goes out under the command opcode as well.
        Result<std::string> bytes = encodeFrame(commandOpcode, reply.dump());
        return bytes && listener->write(*bytes);
    }

    // The condition is tested with the mutex held, first before any sleeping. It must read the
    // fields directly, as a getter would lock the same mutex again.
    template <class Done>
    bool waitUntil(std::chrono::milliseconds limit, const Done& done) const {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, done);
    }
};

FakeDiscord::FakeDiscord(FakeDiscordOptions options) : state_(std::make_unique<State>()) {
    // Read before the options are moved from on the next statement.
    state_->endpoint =
        options.endpoint.empty() ? platform::discordIpcEndpoints().front() : options.endpoint;
    state_->options = std::move(options);
    // Without a delay the endpoint is opened here, on the caller's thread, so a failure reaches
    // the caller as an exception. After a delay, run() swallows it.
    if (state_->options.startDelay.count() == 0) {
        state_->listener = DiscordListener::open(state_->endpoint);
    }
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

FakeDiscord::~FakeDiscord() {
    {
        // Setting the flag and stopping the listener under one lock leaves run() two cases: its
        // listener was in place and is stopped here, or it sees the flag before installing one.
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        if (state_->listener) {
            state_->listener->stop();
        }
    }
    state_->changed.notify_all();
    // The thread uses the state through a plain pointer, so it must have ended before state_ is
    // destroyed.
    state_->thread.join();
}

const std::string& FakeDiscord::endpoint() const {
    return state_->endpoint;
}

// Returns a copy, as the thread may append to the list while the caller reads.
std::vector<FakeDiscordFrame> FakeDiscord::frames() const {
    std::lock_guard lock(state_->mutex);
    return state_->frames;
}

int FakeDiscord::connections() const {
    std::lock_guard lock(state_->mutex);
    return state_->connections;
}

int FakeDiscord::disconnects() const {
    std::lock_guard lock(state_->mutex);
    return state_->disconnects;
}

bool FakeDiscord::waitForFrames(std::size_t count, std::chrono::milliseconds limit) const {
    return state_->waitUntil(limit, [&] { return state_->frames.size() >= count; });
}

bool FakeDiscord::waitForDisconnects(int count, std::chrono::milliseconds limit) const {
    return state_->waitUntil(limit, [&] { return state_->disconnects >= count; });
}

}  // namespace velmora::testsupport
