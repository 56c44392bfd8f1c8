#pragma once

// The control connection between a test under Wine and the native community server: one JSON
// object per line each way, plain TCP on loopback. Bodies travel as hex so any bytes pass.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_community.hpp"

namespace velmora::testsupport {

nlohmann::json replyToJson(const Reply& reply);
Reply replyFromJson(const nlohmann::json& json);
nlohmann::json requestsToJson(const std::vector<RecordedRequest>& requests);
std::vector<RecordedRequest> requestsFromJson(const nlohmann::json& json);

}  // namespace velmora::testsupport
