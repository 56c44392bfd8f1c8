#include "community/report.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "community_fixture.hpp"

namespace velmora {
namespace {

using testsupport::Reply;

class ReportTest : public CommunityTest {};

TEST_F(ReportTest, PostsTheReportObjectByteForByte) {
    community->setReply("/api/launcher/report",
                        Reply{.status = 500, .reason = "Oops", .body = std::string(4096, 'z')});
    sendLaunchReport(settings(), "76561198000000001");
    std::vector<testsupport::RecordedRequest> requests = community->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/launcher/report");
    EXPECT_EQ(requests[0].contentType, "application/json");
    EXPECT_EQ(requests[0].body,
              R"({"token":"Tok3nTok3nTok3nTok3nTok3nTok3n12","steamid":"76561198000000001"})");
    EXPECT_EQ(requests[0].body.size(), 74u);
}

TEST_F(ReportTest, WithoutASteamAccountNothingIsSent) {
    sendLaunchReport(settings(), "");
    EXPECT_TRUE(community->requests().empty());
}

TEST_F(ReportTest, ASilentServiceEndsTheReportAtItsTimeLimit) {
    community->setReply("/api/launcher/report", Reply{.fault = Reply::Fault::stall});
    const auto start = std::chrono::steady_clock::now();
    sendLaunchReport(settings(), "76561198000000001", std::chrono::milliseconds(300));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ReportTest, ReportLaunchReturnsAtOnceAndReportsInTheBackground) {
    community->setReply("/api/launcher/report", Reply{.delay = std::chrono::milliseconds(200)});
    const auto start = std::chrono::steady_clock::now();
    reportLaunch(settings(), [] { return std::string("76561198000000001"); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    for (int i = 0; i < 100 && community->requests().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(community->requestCount("/api/launcher/report"), 1u);
}

}  // namespace
}  // namespace velmora
