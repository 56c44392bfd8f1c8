#include <map>

#include <gtest/gtest.h>

#include "steam/game_process.hpp"

namespace velmora {
namespace {

using platform::ProcessOwner;

// A process table of the test's own: whom each game process belongs to when it is looked at,
// and what ending it answers.
struct Table {
    struct Process {
        ProcessOwner owner;
        Result<ProcessOwner> ending;
    };
    std::map<std::uint32_t, Process> processes;
    std::vector<std::uint32_t> ended;
    int listReads = 0;

    ProcessControl control() {
        ProcessControl control;
        control.idsNamed = [this](std::string_view name) {
            EXPECT_EQ(name, "DayZ_x64.exe");
            ++listReads;
            std::vector<std::uint32_t> ids;
            for (const auto& entry : processes) {
                ids.push_back(entry.first);
            }
            return ids;
        };
        control.runsAs = [this](std::uint32_t id, std::string_view name) {
            EXPECT_EQ(name, "DayZ_x64.exe");
            return processes.contains(id);
        };
        control.owner = [this](std::uint32_t id) { return processes.at(id).owner; };
        control.terminateOwn = [this](std::uint32_t id) {
            ended.push_back(id);
            return processes.at(id).ending;
        };
        return control;
    }
};

const Table::Process own{ProcessOwner::currentUser, ProcessOwner::currentUser};
const Table::Process otherUsers{ProcessOwner::otherUser, ProcessOwner::otherUser};
const Table::Process endedBeforeTheLook{ProcessOwner::ended, ProcessOwner::ended};
// Listed and seen running, gone by the time it is ended.
const Table::Process endedBeforeTheStop{ProcessOwner::currentUser, ProcessOwner::ended};
// Its id taken by another user's process between the look and the stop.
const Table::Process reusedByAnotherUser{ProcessOwner::currentUser, ProcessOwner::otherUser};
const Table::Process refusing{ProcessOwner::currentUser,
                              Failure{"Access is denied.", ErrorKind::refused}};

TEST(GameProcessRule, CountsAndStopsOnlyThePlayersOwnGame) {
    struct Case {
        const char* what;
        std::map<std::uint32_t, Table::Process> processes;
        std::vector<std::uint32_t> running;
        std::string stopError;  // empty: success
    };
    const Case cases[] = {
        {"no game", {}, {}, ""},
        {"the player's game", {{10, own}}, {10}, ""},
        {"another user's game only", {{20, otherUsers}}, {}, ""},
        {"both", {{10, own}, {20, otherUsers}}, {10}, ""},
        {"ended before it was looked at", {{30, endedBeforeTheLook}}, {}, ""},
        {"ended between the look and the stop", {{40, endedBeforeTheStop}}, {40}, ""},
        {"id taken by another user's process", {{50, reusedByAnotherUser}}, {50}, ""},
        {"one refuses: the others are still ended, the first error is the answer",
         {{10, own}, {60, refusing}, {61, refusing}, {70, own}},
         {10, 60, 61, 70},
         "Access is denied."},
    };
    for (const Case& c : cases) {
        Table table{c.processes, {}};
        EXPECT_EQ(dayzPIDs(table.control()), c.running) << c.what;
        Status stopped = stopGame(table.control());
        EXPECT_EQ(stopped.ok() ? std::string() : stopped.error(), c.stopError) << c.what;
        // Every listed process is handed to the stop, which judges it again on its own handle.
        EXPECT_EQ(table.ended.size(), c.processes.size()) << c.what;
    }
}

TEST(GameProcessRule, TheWatchReadsTheListOnlyWhenTheGameItKnewIsGone) {
    Table table;
    GameWatch watch(table.control());
    struct Step {
        const char* what;
        std::map<std::uint32_t, Table::Process> processes;
        bool running;
        int listReads;  // in all, since the watch was made
    };
    const Step steps[] = {
        {"no game: the list is read", {}, false, 1},
        {"still none: read again", {}, false, 2},
        {"the game starts", {{10, own}}, true, 3},
        {"while it runs, it alone is looked at", {{10, own}}, true, 3},
        {"another game beside it changes nothing", {{10, own}, {11, own}}, true, 3},
        {"it ends while the other runs: the list finds the other", {{11, own}}, true, 4},
        {"its id now runs another user's game", {{11, otherUsers}}, false, 5},
        {"the game again, under a new id", {{12, own}}, true, 6},
        {"it ends", {}, false, 7},
    };
    for (const Step& step : steps) {
        table.processes = step.processes;
        EXPECT_EQ(watch.running(), step.running) << step.what;
        EXPECT_EQ(table.listReads, step.listReads) << step.what;
    }
}

// The wait the window's running check makes: on the game's own process while it runs, by looks
// a few seconds apart while it does not; an unchanged state is answered once the limit passed.
TEST(GameProcessRule, TheWaitAnswersAsSoonAsTheGameStartsOrEnds) {
    using std::chrono::milliseconds;
    const milliseconds every{3000};
    const milliseconds limit{60000};
    Table table;
    std::vector<milliseconds> pauses;
    std::vector<std::uint32_t> waitedOn;
    ProcessControl control = table.control();
    control.pause = [&](milliseconds span) {
        pauses.push_back(span);
        if (pauses.size() == 2) {
            table.processes = {{10, own}};  // the player starts the game
        }
    };
    control.waitForEnd = [&](std::uint32_t id, milliseconds span) {
        EXPECT_LE(span, limit);
        waitedOn.push_back(id);
        table.processes.erase(id);  // the player quits
        return true;
    };
    GameWatch watch(control);

    EXPECT_TRUE(watch.changeFrom(false, limit, every));
    EXPECT_EQ(pauses, (std::vector<milliseconds>{every, every}));
    EXPECT_TRUE(waitedOn.empty());

    EXPECT_FALSE(watch.changeFrom(true, limit, every));
    EXPECT_EQ(waitedOn, std::vector<std::uint32_t>{10});
    EXPECT_EQ(pauses.size(), 2u);

    // Already other than the page thought: at once, with no wait.
    table.processes = {{11, own}};
    EXPECT_TRUE(watch.changeFrom(false, limit, every));
    // Nothing changes within the limit: the state as it is.
    EXPECT_TRUE(watch.changeFrom(true, milliseconds(0), every));
    EXPECT_EQ(waitedOn.size(), 1u);
    EXPECT_EQ(pauses.size(), 2u);
}

}  // namespace
}  // namespace velmora
