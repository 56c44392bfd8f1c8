#pragma once

#include <chrono>
#include <future>
#include <ostream>
#include <string>

#include "app/app.hpp"
#include "core/result.hpp"

namespace velmora::cli {

// "Загрузка модов · DONE/TOTAL", followed by " · CURRENT · PCT%" when a mod is named: the
// caption the launcher's window shows for the same record. The name comes from the manifest and
// goes to a terminal, so it is printable().
std::string modProgressLine(const ModProgress& progress);

// Waits for `reply` and meanwhile asks `app` for the Workshop progress every `every`, writing
// one line on `err` whenever an active record differs from the last one written. The record
// lives in this process, so only this process can show it while a launch waits for Steam.
Result<std::string> waitShowingModProgress(App& app, std::future<Result<std::string>>& reply,
                                           std::ostream& err, std::chrono::milliseconds every);

}  // namespace velmora::cli
