/*
 * Shows mod progress as text while a launch runs on another thread. The waiting loop polls the
 * app, prints a line only when it changed, and returns the launch's own result.
 */
#include "mod_progress_lines.hpp"

#include "terminal_text.hpp"

namespace velmora::cli {

std::string modProgressLine(const ModProgress& progress) {
    std::string line =
        "Загрузка модов · " + std::to_string(progress.Done) + "/" + std::to_string(progress.Total);
    if (!progress.Current.empty()) {
        line += " · " + printable(progress.Current) + " · " + std::to_string(progress.Pct) + "%";
    }
    return line;
}

// `reply` must belong to a task already running: a deferred one never becomes ready, and the loop
// would not end.
Result<std::string> waitShowingModProgress(App& app, std::future<Result<std::string>>& reply,
                                           std::ostream& err, std::chrono::milliseconds every) {
    std::string shown;
    for (;;) {
        const ModProgress progress = app.GetModProgress();
        if (progress.Active) {
            std::string line = modProgressLine(progress);
            if (line != shown) {
                err << line << std::endl;
                shown = std::move(line);
            }
        }
        // The wait doubles as the pause between polls and ends early once the reply is ready.
        if (reply.wait_for(every) == std::future_status::ready) {
            return reply.get();
        }
    }
}

}  // namespace velmora::cli
