#include "community/update.hpp"

#include <cerrno>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "community/http_client.hpp"
#include "platform/error_text.hpp"
#include "platform/executable_path.hpp"
#include "platform/start_process.hpp"

namespace velmora {
namespace {

Failure systemFailure(const std::error_code& error) {
    return Failure{platform::errorText(error)};
}

Failure lastFileFailure() {
    return Failure{std::generic_category().message(errno != 0 ? errno : EIO)};
}

// Streams a 200 reply's body into N. N is created only once such a reply has arrived.
class DownloadWriter final : public ReplyReader {
  public:
    explicit DownloadWriter(const std::filesystem::path& target) : target_(target) {}

    bool wantBody(const ReplyStatus& status) override {
        if (status.code != 200) {
            return false;
        }
        errno = 0;
        out_.open(target_, std::ios::binary | std::ios::out | std::ios::trunc);
        if (!out_) {
            createFailure_ = lastFileFailure();
            return false;
        }
        created_ = true;
        return true;
    }

    Result<Next> take(std::string_view piece) override {
        errno = 0;
        out_.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (!out_) {
            return lastFileFailure();
        }
        return Next::more;
    }

    // Whatever is still buffered belongs to the copy, so a failure to write it out fails the
    // copy; only the close itself may fail unnoticed.
    Status finish() {
        errno = 0;
        out_.flush();
        Status flushed = out_ ? Status() : Status(lastFileFailure());
        out_.close();
        return flushed;
    }

    bool created() const { return created_; }
    const std::optional<Failure>& createFailure() const { return createFailure_; }

  private:
    const std::filesystem::path& target_;
    std::ofstream out_;
    bool created_ = false;
    std::optional<Failure> createFailure_;
};

std::filesystem::path withSuffix(const std::filesystem::path& path, const char* suffix) {
    std::filesystem::path out = path;
    out += suffix;
    return out;
}

}  // namespace

UpdatePaths updatePaths(const std::filesystem::path& executable) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(executable, ignored);
    std::filesystem::path e = (absolute.empty() ? executable : absolute).lexically_normal();
    return {e, withSuffix(e, ".new"), withSuffix(e, ".old")};
}

Status installUpdate(const std::string& downloadUrl, const std::filesystem::path& caFile,
                     std::span<const DownloadCheck* const> checks, const UpdateOptions& options) {
    std::filesystem::path running = options.executable;
    if (running.empty()) {
        Result<std::filesystem::path> path = platform::executablePath();
        if (!path) {
            return path.failure();
        }
        running = *path;
    }
    const UpdatePaths paths = updatePaths(running);

    HttpRequest request;
    request.url = downloadUrl;
    request.timeLimit = options.timeLimit;
    request.caFile = caFile;
    DownloadWriter writer(paths.download);
    Result<ReplyStatus> status = sendRequest(request, writer);
    Status written = writer.created() ? writer.finish() : Status();
    std::error_code error;
    if (!status || !written) {
        if (writer.created()) {
            std::filesystem::remove(paths.download, error);
        }
        return status ? written.failure() : status.failure();
    }
    if (status->code != 200) {
        return Failure{"не удалось скачать обновление: " + status->text()};
    }
    if (writer.createFailure()) {
        return *writer.createFailure();
    }
    auto refuse = [&](Failure failure) -> Status {
        std::error_code ignored;
        std::filesystem::remove(paths.download, ignored);
        return failure;
    };
    // The new file takes the old one's permission bits, so it is as executable as E was.
    std::filesystem::perms mode = std::filesystem::status(paths.executable, error).permissions();
    if (!error) {
        std::filesystem::permissions(paths.download, mode, error);
    }
    if (error) {
        return refuse(systemFailure(error));
    }
    for (const DownloadCheck* check : checks) {
        Status verdict = check->check(paths.download);
        if (!verdict) {
            return refuse(verdict.failure());
        }
    }

    std::filesystem::remove(paths.previous, error);
    std::filesystem::rename(paths.executable, paths.previous, error);
    if (error) {
        return refuse(systemFailure(error));
    }
    std::filesystem::rename(paths.download, paths.executable, error);
    if (error) {
        Failure failure = systemFailure(error);
        std::filesystem::rename(paths.previous, paths.executable, error);
        return failure;
    }
    return platform::startDetached(paths.executable, paths.executable.parent_path());
}

Status performUpdate(const CommunitySettings& settings, const ManifestSnapshot& manifest,
                     const std::function<void()>& requestQuit, const UpdateOptions& options) {
    const std::string& url = manifest.manifest.DownloadURL;
    if (!isHttpsUrl(url)) {
        return Failure{"ссылка на обновление недоступна"};
    }
    std::optional<Sha256Check> sha256;
    std::vector<const DownloadCheck*> checks;
    if (manifest.downloadSha256) {
        checks.push_back(&sha256.emplace(*manifest.downloadSha256));
    }
    Status installed = installUpdate(url, settings.caFile, checks, options);
    if (!installed) {
        return installed;
    }
    requestQuit();
    return {};
}

void cleanupUpdate() {
    Result<std::filesystem::path> running = platform::executablePath();
    if (running) {
        cleanupUpdate(*running);
    }
}

void cleanupUpdate(const std::filesystem::path& executable) {
    std::error_code ignored;
    std::filesystem::path previous = executable;
    previous += ".old";
    std::filesystem::remove(previous, ignored);
}

}  // namespace velmora
