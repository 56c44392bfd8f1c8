/*
 * Maps scripted replies and recorded requests to JSON and back, so both ends of the control
 * connection use one set of keys. Each ToJson function has a FromJson partner that reads the same
 * names, and a key changed in one must change in the other. Bodies take a detour through hex
 * because a JSON string has to be valid UTF-8.
 */
#include "control_protocol.hpp"

#include <stdexcept>

#include "core/text.hpp"

namespace velmora::testsupport {
namespace {

int nibble(char c) {
    if (isAsciiDigit(c)) {
        return c - '0';
    }
    // Uppercase digits throw, so the sender has to write lowercase hex.
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    throw std::invalid_argument("control: bad hex");
}

std::string fromHex(const std::string& hex) {
    std::string out(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The high digit comes first: "4f" gives 4 * 16 + 15 = 79.
        out[i] = static_cast<char>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
    }
    return out;
}

}  // namespace

nlohmann::json replyToJson(const Reply& reply) {
    return {{"status", reply.status},
            {"reason", reply.reason},
            {"headers", reply.headers},
            {"body", hexLower(reply.body)},
            {"delayMs", reply.delay.count()},
            {"fault", static_cast<int>(reply.fault)},
            {"framing", static_cast<int>(reply.framing)}};
}

Reply replyFromJson(const nlohmann::json& json) {
    Reply reply;
    // at() throws on an absent key, so an incomplete message fails here instead of leaving a
    // default in the reply.
    reply.status = json.at("status").get<int>();
    reply.reason = json.at("reason").get<std::string>();
    reply.headers = json.at("headers").get<std::vector<std::pair<std::string, std::string>>>();
    reply.body = fromHex(json.at("body").get<std::string>());
    reply.delay = std::chrono::milliseconds(json.at("delayMs").get<long long>());
    // Enums travel as plain numbers, so the order of the enumerators is part of the protocol:
    // Fault::cut is 2 on both ends.
    reply.fault = static_cast<Reply::Fault>(json.at("fault").get<int>());
    reply.framing = static_cast<Reply::Framing>(json.at("framing").get<int>());
    return reply;
}

nlohmann::json requestsToJson(const std::vector<RecordedRequest>& requests) {
    // Made an array explicitly, since a default json value is null and an empty list should read
    // as [].
    nlohmann::json out = nlohmann::json::array();
    for (const RecordedRequest& request : requests) {
        out.push_back({{"method", request.method},
                       {"path", request.path},
                       {"contentType", request.contentType},
                       {"body", hexLower(request.body)}});
    }
    return out;
}

std::vector<RecordedRequest> requestsFromJson(const nlohmann::json& json) {
    std::vector<RecordedRequest> out;
    for (const nlohmann::json& item : json) {
        out.push_back({item.at("method").get<std::string>(), item.at("path").get<std::string>(),
                       item.at("contentType").get<std::string>(),
                       fromHex(item.at("body").get<std::string>())});
    }
    return out;
}

}  // namespace velmora::testsupport
