/*
 * Checks fetchText against a loopback HTTPS service: what counts as a reply, and which ErrorKind
 * each failure gives. A test sets replies for paths on the shared community object, builds a
 * request with get(), and fetches it with a cap on the body size. Where the result alone cannot
 * show that a request was never sent, the test looks at the requests the service recorded.
 */
#include "community/http_client.hpp"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "community_fixture.hpp"

namespace velmora {
namespace {

using testsupport::Reply;

class HttpClientTest : public CommunityTest {};

TEST_F(HttpClientTest, HandsOverTheFinalStatusAndBody) {
    struct Case {
        int status;
        std::string reason;
        std::string body;
    };
    for (const Case& c :
         {Case{200, "OK", "hello"}, Case{204, "No Content", ""}, Case{404, "Not Found", "gone"},
          Case{500, "Internal Server Error", "x"}}) {
        // An error status is still a successful fetch: 404 and 500 come back with their body, and
        // judging them is left to the caller.
        community->setReply("/s", Reply{.status = c.status, .reason = c.reason, .body = c.body});
        Result<TextReply> reply = fetchText(get("/s"), 1024);
        ASSERT_TRUE(reply.ok()) << c.status << ": " << reply.error();
        EXPECT_EQ(reply->status.code, c.status);
        EXPECT_EQ(reply->status.text(), std::to_string(c.status) + " " + c.reason);
        EXPECT_EQ(reply->body, c.body);
    }
}

// The number in the path is how many redirects lie ahead, and /redirect/0 answers "arrived".
TEST_F(HttpClientTest, FollowsTenRedirectsAndRefusesAnEleventh) {
    Result<TextReply> ten = fetchText(get("/redirect/10"), 1024);
    ASSERT_TRUE(ten.ok()) << ten.error();
    EXPECT_EQ(ten->status.code, 200);
    EXPECT_EQ(ten->body, "arrived");

    // The first chain ended at /redirect/0, so its record has to go before the count below can
    // show that the second chain stopped short of it.
    community->clear();
    Result<TextReply> eleven = fetchText(get("/redirect/11"), 1024);
    ASSERT_FALSE(eleven.ok());
    EXPECT_EQ(eleven.failure().kind, ErrorKind::protocol) << eleven.error();
    EXPECT_EQ(community->requestCount("/redirect/0"), 0u);

    // Relative forms resolve as a browser's would.
    community->setReply("/a/b/c", Reply{.status = 302,
                                        .reason = "Found",
                                        .headers = {{"Location", "../../redirect/./0?x#y"}}});
    // From /a/b/c the two ".." climb out of /a/b/ to the root and "." drops out, which leaves
    // /redirect/0 with the query x; the fragment y is not part of a request.
    Result<TextReply> relative = fetchText(get("/a/b/c"), 1024);
    ASSERT_TRUE(relative.ok()) << relative.error();
    EXPECT_EQ(relative->body, "arrived");
}

TEST_F(HttpClientTest, RefusesPlainHttpBeforeSendingAnything) {
    // Cutting the five letters of "https" leaves "://" with the same host and port, so the scheme
    // is all that differs.
    std::string plain = "http" + community->baseUrl().substr(5) + "/redirect/0";
    community->setReply("/to-http",
                        Reply{.status = 302, .reason = "Found", .headers = {{"Location", plain}}});

    HttpRequest direct = get("/redirect/0");
    direct.url = plain;
    Result<TextReply> refused = fetchText(direct, 1024);
    ASSERT_FALSE(refused.ok());
    // The kind tells whose address it was: a plain one from the caller is invalid input, one from
    // a redirect is a protocol error by the server.
    EXPECT_EQ(refused.failure().kind, ErrorKind::invalidInput);
    Result<TextReply> redirected = fetchText(get("/to-http"), 1024);
    ASSERT_FALSE(redirected.ok());
    EXPECT_EQ(redirected.failure().kind, ErrorKind::protocol);
    EXPECT_EQ(community->requestCount("/redirect/0"), 0u);
    // The single request is the one for /to-http, whose redirect was then refused.
    EXPECT_EQ(community->requests().size(), 1u);
}

// Reaching the cap is no failure: of 100,000 bytes the first 10 are returned and the result is ok.
TEST_F(HttpClientTest, ReadsNoMoreThanTheCap) {
    community->setReply("/big", Reply{.body = std::string(100'000, 'x')});
    Result<TextReply> reply = fetchText(get("/big"), 10);
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply->body, std::string(10, 'x'));
}

TEST_F(HttpClientTest, FailsWhenTheReplyBreaksOff) {
    community->setReply("/stall", Reply{.body = "partial", .fault = Reply::Fault::stall});
    community->setReply("/reset", Reply{.fault = Reply::Fault::reset});
    HttpRequest stalled = get("/stall");
    // Short, because the stalled reply makes the test wait out the whole limit.
    stalled.timeLimit = std::chrono::milliseconds(300);
    Result<TextReply> timedOut = fetchText(stalled, 1024);
    ASSERT_FALSE(timedOut.ok());
    EXPECT_EQ(timedOut.failure().kind, ErrorKind::timeout) << timedOut.error();
    Result<TextReply> reset = fetchText(get("/reset"), 1024);
    ASSERT_FALSE(reset.ok());
    // WinHTTP (under Wine at least) calls a connection reset before any reply an invalid
    // server response.
    EXPECT_TRUE(reset.failure().kind == ErrorKind::io ||
                reset.failure().kind == ErrorKind::protocol)
        << reset.error();
    // Closed before the promised length: a short body must not pass for a whole one.
    community->setReply("/cut", Reply{.body = "partial", .fault = Reply::Fault::cut});
    Result<TextReply> cut = fetchText(get("/cut"), 1024);
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.failure().kind, ErrorKind::io) << cut.error();
}

TEST_F(HttpClientTest, ClosesTheBodyOfAnUnwantedStatusUnread) {
    // Read, this error page would hold the client until the time limit.
    community->setReply(
        "/error",
        Reply{
            .status = 404, .reason = "Not Found", .body = "partial", .fault = Reply::Fault::stall});
    HttpRequest request = get("/error");
    request.timeLimit = std::chrono::seconds(5);
    // The last argument is the status whose body is wanted. On the 404 the call returns ok with
    // the status and an empty body; had it waited for the stalled body, it would have failed with
    // a timeout.
    Result<TextReply> reply = fetchText(request, 1024, 200);
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply->status.code, 404);
    EXPECT_EQ(reply->body, "");
}

TEST_F(HttpClientTest, OneTimeLimitCoversEveryRedirect) {
    // Each hop alone is well within the limit; together they are not. A limit per hop would
    // reach the last one, which the server then records as asked.
    for (int hop = 1; hop <= 4; ++hop) {
        community->setReply("/slow/" + std::to_string(hop),
                            Reply{.status = 302,
                                  .reason = "Found",
                                  .headers = {{"Location", "/slow/" + std::to_string(hop + 1)}},
                                  .delay = std::chrono::milliseconds(500)});
    }
    HttpRequest request = get("/slow/1");
    // The redirects arrive after about 500 and 1000 ms, and the third would come at 1500. The
    // limit ends the fetch at 1200, while /slow/3 is still waiting, so /slow/4 is not asked.
    request.timeLimit = std::chrono::milliseconds(1200);
    Result<TextReply> reply = fetchText(request, 1024);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.failure().kind, ErrorKind::timeout) << reply.error();
    EXPECT_EQ(community->requestCount("/slow/4"), 0u);
}

TEST_F(HttpClientTest, RefusesACertificateOfAnUntrustedAuthority) {
    HttpRequest request = get("/redirect/0");
    // The path is one that answers under the trusted address, which leaves the certificate as the
    // reason for the failure.
    request.url = community->untrustedBaseUrl() + "/redirect/0";
    Result<TextReply> reply = fetchText(request, 1024);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.failure().kind, ErrorKind::tls) << reply.error();
}

TEST_F(HttpClientTest, APortWhereNobodyListensIsRefused) {
    // A port just given up by a listener of our own: nothing answers there.
    asio::io_context io;
    // Port 0 lets the system pick a free port. The number has to be read before the close, since a
    // closed acceptor has no local endpoint.
    asio::ip::tcp::acceptor probe(io, {asio::ip::address_v4::loopback(), 0});
    const auto port = probe.local_endpoint().port();
    probe.close();
    HttpRequest request = get("/");
    request.url = "https://127.0.0.1:" + std::to_string(port) + "/";
    Result<TextReply> reply = fetchText(request, 1024);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.failure().kind, ErrorKind::refused) << reply.error();
}

}  // namespace
}  // namespace velmora
