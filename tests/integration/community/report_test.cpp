#include "community/report.hpp"

#include <future>
#include <memory>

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
    // Halfway between the limit given and the default one, which a report that ignored it
    // would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, launchReportTimeLimit / 2);
}

TEST_F(ReportTest, ReportLaunchReturnsAtOnceAndReportsInTheBackground) {
    // The report may not even ask for the account until the test has seen reportLaunch
    // return: were it made on the caller's thread, the account would be asked for first, and
    // unanswered.
    std::promise<void> returned;
    std::shared_future<void> seen = returned.get_future().share();
    auto account = std::make_shared<std::promise<bool>>();
    std::future<bool> askedAfterReturn = account->get_future();
    // Goes when the report's thread lets go of the account function, its last act; waiting for
    // it leaves no report half done when the test ends.
    std::promise<void> ended;
    std::future<void> reportEnded = ended.get_future();
    std::shared_ptr<void> lastAct(nullptr, [&ended](void*) { ended.set_value(); });
    reportLaunch(settings(), [seen, account, lastAct = std::move(lastAct)] {
        account->set_value(seen.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
        return std::string("76561198000000001");
    });
    returned.set_value();
    ASSERT_EQ(askedAfterReturn.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(askedAfterReturn.get());
    ASSERT_EQ(reportEnded.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(community->requestCount("/api/launcher/report"), 1u);
}

}  // namespace
}  // namespace velmora
