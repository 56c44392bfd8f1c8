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

    ProcessControl control() {
        ProcessControl control;
        control.idsNamed = [this](std::string_view name) {
            EXPECT_EQ(name, "DayZ_x64.exe");
            std::vector<std::uint32_t> ids;
            for (const auto& entry : processes) {
                ids.push_back(entry.first);
            }
            return ids;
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

}  // namespace
}  // namespace velmora
