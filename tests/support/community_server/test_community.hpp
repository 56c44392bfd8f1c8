#pragma once

// The local community web service as a test sees it. Natively the HTTPS server runs inside the
// test process; in the Windows lane the test binaries run under Wine and drive one native
// server, started by scripts/windows-test, over a plain loopback control connection.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::testsupport {

// How the service answers one path. Faults script the misbehaviour a client must survive.
struct Reply {
    enum class Fault {
        none,
        stall,  // promises one byte more than `body`, sends `body`, then goes silent
        cut,    // promises one byte more than `body`, sends `body`, then closes the connection
        reset,  // reads the request, then resets the connection without a reply
    };

    // How the end of the body is marked.
    enum class Framing {
        length,   // Content-Length
        chunked,  // Transfer-Encoding: chunked, the body in one chunk
        none,     // neither: the body ends where the server closes the connection
    };

    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds delay{0};  // before the reply is sent
    Fault fault = Fault::none;
    Framing framing = Framing::length;
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
};

// Paths answered without any scripting: "/redirect/<n>" redirects to "/redirect/<n-1>",
// "/redirect/0" answers 200 "arrived" and "/api/launcher/report" answers 204. Every other
// unscripted path answers 404.
class TestCommunity {
  public:
    virtual ~TestCommunity() = default;

    // Null with `whyNot` filled when no service can be had in this environment; the test then
    // fails rather than skips, since a lane without the service would test far less than it says.
    static std::unique_ptr<TestCommunity> open(std::string& whyNot);
    // The one service of this process, opened on first use and kept until the process ends;
    // null with `whyNot` filled as open() would.
    // (Inline: open() lives in a library linked after this one's.)
    static TestCommunity* shared(std::string& whyNot) {
        static std::string whyNone;
        static std::unique_ptr<TestCommunity> one = open(whyNone);
        whyNot = whyNone;
        return one.get();
    }

    // https://127.0.0.1:<port>, no trailing slash.
    virtual std::string baseUrl() = 0;
    // The per-run CA a client must trust; empty where it sits in the system's store instead.
    virtual std::filesystem::path caFile() = 0;
    // The same service behind a certificate of a CA that nobody trusts.
    virtual std::string untrustedBaseUrl() = 0;
    virtual void setReply(const std::string& path, const Reply& reply) = 0;
    // Forgets every scripted reply and every recorded request.
    virtual void clear() = 0;
    virtual std::vector<RecordedRequest> requests() = 0;

    std::size_t requestCount(const std::string& path);
};

}  // namespace velmora::testsupport
