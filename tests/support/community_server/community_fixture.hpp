#pragma once

#include <string>

#include <gtest/gtest.h>

#include "community/community_settings.hpp"
#include "community/http_client.hpp"
#include "test_community.hpp"

namespace velmora {

// Every test starts against a fresh script on the one loopback community of this process.
class CommunityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string whyNot;
        community = testsupport::TestCommunity::shared(whyNot);
        if (community == nullptr) {
            GTEST_FAIL() << whyNot;
        }
        community->clear();
    }

    CommunitySettings settings() const {
        return {"1.4.0", community->baseUrl(), "127.0.0.1", "Tok3nTok3nTok3nTok3nTok3nTok3n12",
                community->caFile()};
    }

    HttpRequest get(const std::string& path) const {
        HttpRequest request;
        request.url = community->baseUrl() + path;
        request.caFile = community->caFile();
        // Far above what any exchange here needs, even under a sanitizer on a busy machine (ten
        // redirects are ten handshakes); the tests of the time limit set their own.
        request.timeLimit = std::chrono::seconds(60);
        return request;
    }

    testsupport::TestCommunity* community = nullptr;
};

}  // namespace velmora
