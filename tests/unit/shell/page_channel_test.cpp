// The page channel both shells share, with a UI queue whose loop is the test itself: what the
// platform's handler does at once, and what waits for the window's thread.
#include "shell/page_channel.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fake_shell_context.hpp"
#include "shell/ui_queue.hpp"

namespace velmora::shell {
namespace {

const std::string token(64, 'c');
const std::string page = "https://velmora.localhost/index.html";
const std::string call = R"({"id":7,"method":"GetInfo","args":[]})";

// The window's loop, run by hand: what the queue handed on waits here until `runLoop`.
struct ManualLoop {
    UiQueue::Schedule schedule() {
        return [this](std::function<void()> run) {
            if (!takes) {
                return false;
            }
            waiting.push_back(std::move(run));
            return true;
        };
    }
    void runLoop() {
        std::vector<std::function<void()>> due = std::move(waiting);
        waiting.clear();
        for (auto& run : due) {
            run();
        }
    }

    std::vector<std::function<void()>> waiting;
    bool takes = true;
};

TEST(UiQueue, HandsWorkToTheLoopAndRunsItOnlyWhileOpen) {
    ManualLoop loop;
    UiQueue queue;
    int ran = 0;
    EXPECT_FALSE(queue.post([&] { ++ran; })) << "not open yet";
    queue.open(loop.schedule());

    EXPECT_TRUE(queue.post([&] { ++ran; }));
    EXPECT_EQ(ran, 0) << "queued, not run by the poster";
    loop.runLoop();
    EXPECT_EQ(ran, 1);

    loop.takes = false;
    EXPECT_FALSE(queue.post([&] { ++ran; })) << "a loop that cannot take it";
    loop.takes = true;

    // Queued before the quit, run by the loop after it: dropped, as is anything posted later.
    EXPECT_TRUE(queue.post([&] { ++ran; }));
    queue.close();
    EXPECT_FALSE(queue.post([&] { ++ran; }));
    loop.runLoop();
    EXPECT_EQ(ran, 1);
}

TEST(UiQueue, CallOnUiAnswersWithTheWorksOutcomeOrWhyItNeverCame) {
    const auto limit = std::chrono::seconds(30);
    std::vector<std::thread> windowThreads;
    UiQueue queue;
    EXPECT_EQ(callOnUi(
                  queue, [] { return Status(); }, limit)
                  .error(),
              "окно лаунчера закрывается");

    // The window's thread runs it, and the caller hears what it said.
    queue.open([&](std::function<void()> run) {
        windowThreads.emplace_back(std::move(run));
        return true;
    });
    EXPECT_TRUE(callOnUi(
                    queue, [] { return Status(); }, limit)
                    .ok());
    EXPECT_EQ(callOnUi(
                  queue, [] { return Status(Failure{"Доступ запрещён"}); }, limit)
                  .error(),
              "Доступ запрещён");
    for (std::thread& thread : windowThreads) {
        thread.join();
    }

    // A loop that drops the work (the window closed with it queued) ends the wait at once.
    queue.open([](std::function<void()>) { return true; });
    EXPECT_EQ(callOnUi(
                  queue, [] { return Status(); }, limit)
                  .error(),
              "окно лаунчера закрывается");

    // A loop that never gets to it.
    ManualLoop stuck;
    queue.open(stuck.schedule());
    EXPECT_EQ(callOnUi(
                  queue, [] { return Status(); }, std::chrono::milliseconds(1))
                  .error(),
              "окно лаунчера не ответило");
    queue.close();
    stuck.runLoop();
}

class Channel : public ::testing::Test {
  protected:
    Channel() {
        ui.open(loop.schedule());
        bridge = [this](std::string message, std::function<void(std::string)> reply) {
            bridged.push_back(std::move(message));
            replies.push_back(std::move(reply));
        };
    }

    // Receives `text` from `document` as a platform's handler would, counting what it asks.
    void receive(const std::string& document, const std::string& text) {
        channel.receive(document, text, [this] {
            ++answersKept;
            return PageChannel::Answer([this](const std::string& reply) {
                answered.push_back(reply);
                answeredOn = std::this_thread::get_id();
            });
        });
    }

    ManualLoop loop;
    UiQueue ui;
    testsupport::FakeShellContext shell;
    BridgeHandler bridge;
    PageGate gate{"https://velmora.localhost", token};
    int moves = 0;
    PageChannel channel{gate, bridge, ui, shell, [this] { ++moves; }};

    std::vector<std::string> bridged;
    std::vector<std::function<void(std::string)>> replies;
    int answersKept = 0;
    std::vector<std::string> answered;
    std::thread::id answeredOn;
};

TEST_F(Channel, RefusesWhatTheGateRefusesWithALogLineAndNoAnswer) {
    struct Case {
        const char* name;
        std::string document;
        std::string text;
    };
    std::string wrongToken = token;
    wrongToken.back() = 'd';
    const Case cases[] = {
        {"another origin", "https://elsewhere.example/", token + call},
        {"a wrong token", page, wrongToken + call},
        {"no token", page, call},
        {"a message that was no text", page, ""},
        {"a drag from another origin", "https://elsewhere.example/", token + "drag"},
    };
    for (const Case& refused : cases) {
        receive(refused.document, refused.text);
    }
    loop.runLoop();
    EXPECT_EQ(shell.requests(),
              std::vector<std::string>(
                  std::size(cases), "log refused a bridge call from outside the launcher's page"));
    EXPECT_TRUE(bridged.empty());
    EXPECT_EQ(answersKept, 0) << "nothing kept to answer with";
    EXPECT_EQ(moves, 0);
}

TEST_F(Channel, ADragMovesTheWindowOnlyOnceTheHandlerHasReturned) {
    receive(page, token + "drag");
    EXPECT_EQ(moves, 0) << "a move loop inside the web view's handler holds its every event";
    EXPECT_EQ(loop.waiting.size(), 1u);
    loop.runLoop();
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(bridged.empty());
    EXPECT_EQ(answersKept, 0);
    EXPECT_TRUE(shell.requests().empty());
}

TEST_F(Channel, ACallGoesToTheBridgeAndItsReplyToThePageOnTheWindowsThread) {
    receive(page, token + call);
    ASSERT_EQ(bridged, std::vector<std::string>{call}) << "the token stays with the gate";
    EXPECT_EQ(answersKept, 1);

    std::thread worker([&] { replies[0](R"({"id":7,"ok":true,"result":null})"); });
    worker.join();
    EXPECT_TRUE(answered.empty()) << "never answered from the bridge's thread";
    loop.runLoop();
    EXPECT_EQ(answered, std::vector<std::string>{R"({"id":7,"ok":true,"result":null})"});
    EXPECT_EQ(answeredOn, std::this_thread::get_id());

    // A reply that comes after the quit is dropped.
    receive(page, token + call);
    ui.close();
    replies[1](R"({"id":7,"ok":true,"result":1})");
    loop.runLoop();
    EXPECT_EQ(answered.size(), 1u);
}

}  // namespace
}  // namespace velmora::shell
