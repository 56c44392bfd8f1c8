// Feeds arbitrary datagrams to the A2S reply reading and checks what it may claim: a challenge
// always yields four bytes, and a read info reply never reports counts outside one byte or texts
// longer than the datagram.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "community/a2s/a2s_reply.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (velmora::isA2SChallenge(reply) && velmora::a2sChallengeBytes(reply).size() != 4) {
        std::abort();
    }
    const velmora::Result<velmora::A2SInfo> info = velmora::parseA2SInfo(reply);
    if (info.ok()) {
        if (info->Players < 0 || info->Players > 255 || info->Max < 0 || info->Max > 255 ||
            info->Name.size() + info->Map.size() > size) {
            std::abort();
        }
    } else if (info.error() != velmora::unexpectedReplyText &&
               info.error() != velmora::shortReplyText) {
        std::abort();
    }
    return 0;
}
