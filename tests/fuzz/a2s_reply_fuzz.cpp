// Feeds arbitrary datagrams to the A2S_INFO reply reading and checks what it may claim: a
// challenge always yields four bytes; a read info reply never reports counts outside one byte,
// texts longer than the datagram, a negative or overlong queue, or a time of day that is not
// "HH:MM"; and the keyword reader, given the same bytes as a keywords field, claims no more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "community/a2s/a2s_reply.hpp"
#include "community/a2s/server_keywords.hpp"

namespace {

bool isTimeOfDay(const std::string& time) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return time.empty() ||
           (time.size() == 5 && digit(time[0]) && digit(time[1]) && time[2] == ':' &&
            digit(time[3]) && digit(time[4]) && time.compare(0, 2, "24") < 0 && time[3] < '6');
}

bool isQueue(std::int64_t queue) {
    return queue >= 0 && queue <= 999999999;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (velmora::isA2SChallenge(reply) && velmora::a2sChallengeBytes(reply).size() != 4) {
        std::abort();
    }
    const velmora::Result<velmora::A2SInfo> info = velmora::parseA2SInfo(reply);
    if (info.ok()) {
        if (info->Players < 0 || info->Players > 255 || info->Max < 0 || info->Max > 255 ||
            info->Name.size() + info->Map.size() > size || !isQueue(info->Queue) ||
            !isTimeOfDay(info->TimeOfDay)) {
            std::abort();
        }
    } else if (info.error() != velmora::unexpectedReplyText &&
               info.error() != velmora::shortReplyText) {
        std::abort();
    }
    for (bool mayBeCut : {false, true}) {
        const velmora::ServerKeywords keywords = velmora::readServerKeywords(reply, mayBeCut);
        if (!isQueue(keywords.queue) || !isTimeOfDay(keywords.timeOfDay)) {
            std::abort();
        }
    }
    return 0;
}
