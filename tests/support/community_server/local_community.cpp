// Natively the server runs inside the test process, in a folder of its own for this run.
#include <unistd.h>

#include "community_server.hpp"
#include "test_community.hpp"

namespace velmora::testsupport {
namespace {

// Owns the run's folder and the server working in it, and forwards each call directly with no
// protocol in between.
class LocalCommunity final : public TestCommunity {
  public:
    explicit LocalCommunity(const std::filesystem::path& folder)
        : folder_(folder), server_(folder) {}
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~LocalCommunity() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string baseUrl() override { return server_.baseUrl(); }
    std::filesystem::path caFile() override { return server_.caFile(); }
    std::string untrustedBaseUrl() override {
        // The second server is built on the first call and kept, so later calls return the URL of
        // the same instance. Its subfolder lies inside folder_, so the destructor removes it too.
        if (!untrusted_) {
            std::filesystem::create_directories(folder_ / "untrusted");
            untrusted_ = std::make_unique<CommunityServer>(folder_ / "untrusted");
        }
        return untrusted_->baseUrl();
    }
    void setReply(const std::string& path, const Reply& reply) override {
        server_.setReply(path, reply);
    }
    void clear() override { server_.clear(); }
    std::vector<RecordedRequest> requests() override { return server_.requests(); }

  private:
    std::filesystem::path folder_;
    CommunityServer server_;
    std::unique_ptr<CommunityServer> untrusted_;
};

std::filesystem::path freshFolder() {
    // The process id separates parallel test processes and the counter separates instances within
    // one: process 4242 gets velmora-community-4242-1, then -2.
    static int counter = 0;
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("velmora-community-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

// Never returns null and leaves the reason untouched; a failure to set up the folder arrives as an
// exception.
std::unique_ptr<TestCommunity> TestCommunity::open(std::string&) {
    return std::make_unique<LocalCommunity>(freshFolder());
}

}  // namespace velmora::testsupport
