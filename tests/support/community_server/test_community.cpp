/*
 * Counts the recorded requests for one exact path by filtering the full list that requests()
 * returns.
 */
#include "test_community.hpp"

#include <algorithm>

namespace velmora::testsupport {

std::size_t TestCommunity::requestCount(const std::string& path) {
    std::vector<RecordedRequest> all = requests();
    return static_cast<std::size_t>(std::count_if(
        all.begin(), all.end(), [&](const RecordedRequest& r) { return r.path == path; }));
}

}  // namespace velmora::testsupport
