#include "stand_in.hpp"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/utf8.hpp"

namespace velmora::testsupport {

std::optional<StandInRecord> readStandInRecord(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns parse exceptions off; bad input gives a discarded value instead.
    nlohmann::json record = nlohmann::json::parse(text.str(), nullptr, false);
    if (record.is_discarded()) {
        return std::nullopt;
    }
    return StandInRecord{
        record.value("program", ""), record.value("arguments", std::vector<std::string>()),
        record.value("workingFolder", ""), record.value("processId", std::uint64_t{0})};
}

std::optional<StandInRecord> awaitStandInRecord(const std::filesystem::path& file, int seconds) {
    // The steady clock keeps the wait unaffected by changes to the system time. With `seconds` at
    // 0 the file is not read at all.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::optional<StandInRecord> record = readStandInRecord(file)) {
            return record;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

}  // namespace velmora::testsupport
