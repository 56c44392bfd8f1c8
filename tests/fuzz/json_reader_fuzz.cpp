// Feeds arbitrary bytes to the reader as each kind of document the launcher reads, and checks
// that whatever was read writes back as JSON that reads again without error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json_reader.hpp"
#include "core/json_writer.hpp"
#include "core/records.hpp"

namespace {

template <class T>
void roundTrip(std::string_view text) {
    T value{};
    (void)velmora::readJson(text, value);
    T again{};
    if (!velmora::readJson(velmora::toJson(value), again).ok()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    roundTrip<velmora::Manifest>(text);
    roundTrip<velmora::Config>(text);
    roundTrip<velmora::DiscordPresence>(text);
    roundTrip<velmora::List<velmora::ModInfo>>(text);
    return 0;
}
