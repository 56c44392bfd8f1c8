#pragma once

// The demo machine where the launcher built here looks for its community, for the benchmarks
// that start the launcher themselves.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "demo_machine.hpp"

namespace velmora::bench {

// Why the launcher built here cannot meet the demo machine (its community address is not
// https://127.0.0.1:PORT, or no extraCaFile lets it trust the demo's CA); nothing when it can.
std::optional<std::string> demoBuildProblem();

// Runs the demo machine in this process at the launcher's built-in address, its state in `work`,
// writes its CA where the launcher looks for the extra one, and gives this process the
// launcher's environment on that machine, which the programs it starts inherit. Frames the
// launcher sends to Discord go to `onDiscordFrame`. Throws std::exception when a part cannot be
// had (the address in use, a file missing).
std::unique_ptr<devstack::DemoMachine> startDemoMachine(
    const std::filesystem::path& work,
    std::function<void(const testsupport::FakeDiscordFrame&)> onDiscordFrame = {});

}  // namespace velmora::bench
