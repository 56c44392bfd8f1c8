/*
 * Tests the progress lines printed to stderr while the mods of a launch are downloading. A fake
 * launch publishes records one at a time through WatchedProgress and waits until each has been
 * read, so the result does not depend on the polling interval. The line format is then checked
 * directly, without running a launch.
 */
#include <condition_variable>
#include <mutex>
#include <sstream>

#include <gtest/gtest.h>

#include "cli.hpp"
#include "mod_progress_lines.hpp"

namespace velmora {
namespace {

// A progress record that tells its writer when the command line has read it.
class WatchedProgress {
  public:
    // Counting and copying happen under one lock, so a counted read has really returned the value
    // that was current.
    ModProgress read() {
        std::lock_guard guard(lock_);
        ++reads_;
        changed_.notify_all();
        return value_;
    }

    // Publishes `value` and returns once the command line has read it.
    void publish(ModProgress value) {
        std::unique_lock guard(lock_);
        value_ = std::move(value);
        // The count is taken under the same lock that stored the value, so a higher count can only
        // come from a read that saw it. Waiting releases the lock and lets read() in; if nobody
        // reads, this blocks forever.
        const long seen = reads_;
        changed_.wait(guard, [&] { return reads_ > seen; });
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    // A read before the first publish returns this default record, which must print nothing.
    ModProgress value_;
    long reads_ = 0;
};

TEST(CliModProgress, LaunchGamePrintsEachNewRecordWhileItWaits) {
    WatchedProgress progress;
    std::ostringstream out, err;
    int status = cli::run({"call", "LaunchGame", R"("127.0.0.1")", "2302", R"("")",
                           R"([{"id":"1001","name":"Alpha"},{"id":"1002","name":"Bravo"}])"},
                          out, err, [&](const cli::Options&) {
                              AppServices services;
                              services.getModProgress = [&] { return progress.read(); };
                              // Each publish holds the launch until the record is polled, so the
                              // test can finish only if the command line keeps reading while the
                              // launch runs.
                              services.launchGame = [&](const std::string&, std::int64_t,
                                                        const std::string&, const List<ModInfo>&) {
                                  progress.publish({true, 0, 2, "", 0});
                                  progress.publish({true, 0, 2, "Alpha", 0});
                                  progress.publish({true, 1, 2, "Bravo", 75});
                                  progress.publish({true, 1, 2, "Bravo", 75});
                                  progress.publish({true, 2, 2, "", 0});
                                  progress.publish({});
                                  return Status{};
                              };
                              return services;
                          });

    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(out.str(), "null\n");
    // Six records give four lines: the repeated 75% record and the closing empty one add nothing.
    // A record without a mod name shows only the count, with no percentage.
    EXPECT_EQ(err.str(),
              "Загрузка модов · 0/2\n"
              "Загрузка модов · 0/2 · Alpha · 0%\n"
              "Загрузка модов · 1/2 · Bravo · 75%\n"
              "Загрузка модов · 2/2\n");
}

// A mod's name comes from the manifest and reaches a terminal: what could rewrite the screen or
// reorder the line is replaced, as in the server table.
TEST(CliModProgress, TheLineNamesTheModWithoutControlCharacters) {
    struct Case {
        ModProgress progress;
        const char* line;
    };
    // The last name holds five characters to replace: escape, carriage return, line feed, the
    // right-to-left override U+202E, and U+009B, whose two bytes become one replacement. The
    // visible "[2J" stays, harmless without its escape.
    const Case cases[] = {
        {{true, 0, 2, "", 0}, "Загрузка модов · 0/2"},
        {{true, 1, 2, "Bravo", 75}, "Загрузка модов · 1/2 · Bravo · 75%"},
        {{true, 1, 2, "Мод\x1b[2J\r\nподдельный\u202e\xc2\x9b", 5},
         "Загрузка модов · 1/2 · Мод\uFFFD[2J\uFFFD\uFFFDподдельный\uFFFD\uFFFD · 5%"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(cli::modProgressLine(test.progress), test.line);
    }
}

}  // namespace
}  // namespace velmora
