/*
 * Replaces the launcher's own executable with a downloaded one and starts it. performUpdate
 * settles what can be decided without the network, then installUpdate downloads to N, has it
 * checked, and swaps the files by two renames, E to O and N to E. DownloadWriter receives the
 * reply's body piece by piece, and its finish() has to run before the file is judged. O stays on
 * disk as the way back until cleanupUpdate removes it.
 */
#include "community/update.hpp"

#include <cerrno>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "community/http_client.hpp"
#include "core/log.hpp"
#include "core/utf8.hpp"
#include "platform/error_text.hpp"
#include "platform/executable_path.hpp"

namespace velmora {
namespace {

// A missing file keeps its own kind, so callers can tell it from other input and output errors.
Failure fileFailure(const std::error_code& error) {
    return Failure{platform::errorText(error), error == std::errc::no_such_file_or_directory
                                                   ? ErrorKind::notFound
                                                   : ErrorKind::io};
}

Failure lastFileFailure() {
    // Streams report only that they failed, so the reason is read from errno. Callers set errno to
    // 0 before the operation, which keeps a stale value out; if it is still 0 afterwards, the
    // failure is given as EIO.
    return fileFailure(std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
}

Failure refused(std::string_view why) {
    return Failure{"обновление отклонено: " + std::string(why), ErrorKind::invalidInput};
}

// Streams a 200 reply's body into N. N is created only once such a reply has arrived, and only
// when its body can be taken whole.
class DownloadWriter final : public ReplyReader {
  public:
    DownloadWriter(const std::filesystem::path& target, std::uint64_t sizeLimit,
                   bool completenessProven, UpdateProgressRecord* progress)
        : target_(target),
          sizeLimit_(sizeLimit),
          completenessProven_(completenessProven),
          progress_(progress) {}

    bool wantBody(const ReplyStatus& status) override {
        // No refusal is recorded here, because downloadUpdate reports such a reply by its status
        // code.
        if (status.code != 200) {
            return false;
        }
        // A declared length over the limit is refused before the file is created. A reply without
        // a length is held to the limit by take() instead.
        if (status.contentLength && *status.contentLength > sizeLimit_) {
            refusal_ = tooLarge();
            return false;
        }
        if (!status.framed && !completenessProven_) {
            refusal_ = refused("сервер не сообщил размер файла");
            return false;
        }
        errno = 0;
        out_.open(target_, std::ios::binary | std::ios::out | std::ios::trunc);
        if (!out_) {
            refusal_ = lastFileFailure();
            return false;
        }
        // Set only after the open succeeded. downloadUpdate flushes and deletes the target only
        // when this is true, so a file that could not be opened is left alone.
        created_ = true;
        if (progress_ != nullptr) {
            progress_->begin(status.contentLength);
        }
        return true;
    }

    Result<Next> take(std::string_view piece) override {
        // written_ never exceeds sizeLimit_, so the unsigned subtraction cannot wrap, whereas
        // adding the sizes first could. With a limit of 100 and 90 bytes written, a piece of 10 is
        // taken and one of 11 is refused before any of it is written.
        if (piece.size() > sizeLimit_ - written_) {
            return tooLarge();
        }
        written_ += piece.size();
        errno = 0;
        out_.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (!out_) {
            return lastFileFailure();
        }
        if (progress_ != nullptr) {
            progress_->received(piece.size());
        }
        return Next::more;
    }

    // Whatever is still buffered belongs to the copy, so a failure to write it out fails the
    // copy; only the close itself may fail unnoticed.
    Status finish() {
        errno = 0;
        out_.flush();
        // The outcome is captured before close(), which could change both the stream's state and
        // errno.
        Status flushed = out_ ? Status() : Status(lastFileFailure());
        out_.close();
        return flushed;
    }

    bool created() const { return created_; }
    // Why a 200 reply's body was not taken.
    const std::optional<Failure>& refusal() const { return refusal_; }

  private:
    Failure tooLarge() const {
        // The shift by 20 turns bytes into whole MiB, rounding down: 209715200 is shown as 200.
        return refused("файл больше " + std::to_string(sizeLimit_ >> 20) + " МиБ");
    }

    // Held by reference, so the path passed in must outlive the writer.
    const std::filesystem::path& target_;
    std::uint64_t sizeLimit_;
    bool completenessProven_;
    UpdateProgressRecord* progress_;
    std::ofstream out_;
    std::uint64_t written_ = 0;
    bool created_ = false;
    std::optional<Failure> refusal_;
};

std::filesystem::path withSuffix(const std::filesystem::path& path, const char* suffix) {
    std::filesystem::path out = path;
    out += suffix;
    return out;
}

// Starts E, and when it does not start, puts the old version back in its place: a launcher
// that runs is worth more than a new one that does not.
Status startOrRestore(const UpdatePaths& paths, const SwapOperations& swap) {
    // The new version starts with the launcher's folder as its working directory.
    Status started = swap.start(paths.executable, paths.executable.parent_path());
    if (started) {
        logLine("update: installed and started " + pathToUtf8(paths.executable));
        return started;
    }
    std::error_code error;
    // Moves O back over the new version now at E. The caller still gets the start failure, since
    // the update did not succeed even when the rollback did.
    swap.rename(paths.previous, paths.executable, error);
    if (error) {
        Failure failure = started.failure();
        failure.message += "; прежняя версия не восстановлена: " + platform::errorText(error);
        logLine(LogLevel::error,
                "update: the new version did not start and the previous one "
                "could not be put back: " +
                    failure.message);
        return failure;
    }
    logLine(LogLevel::error, "update: the new version did not start (" + started.error() +
                                 "); rolled back to the previous version");
    return started;
}

}  // namespace

UpdatePaths updatePaths(const std::filesystem::path& executable) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(executable, ignored);
    // When the absolute path cannot be formed, the given path is used. Normalising works on the
    // text alone: /opt/x/../app becomes /opt/app, giving /opt/app.new and /opt/app.old. The suffix
    // follows the whole name, so app.exe becomes app.exe.new.
    std::filesystem::path e = (absolute.empty() ? executable : absolute).lexically_normal();
    return {e, withSuffix(e, ".new"), withSuffix(e, ".old")};
}

Result<UpdatePaths> runningUpdatePaths() {
    Result<std::filesystem::path> running = platform::executablePath();
    if (!running) {
        return running.failure();
    }
    return updatePaths(*running);
}

Status downloadUpdate(const std::string& downloadUrl, const std::filesystem::path& caFile,
                      const std::filesystem::path& target, bool completenessProven,
                      const UpdateOptions& options) {
    HttpRequest request;
    request.url = downloadUrl;
    request.timeLimit = options.timeLimit;
    request.caFile = caFile;
    DownloadWriter writer(target, options.sizeLimit, completenessProven, options.progress.get());
    Result<ReplyStatus> status = sendRequest(request, writer);
    // The file is closed before the removal below, and a failed flush counts as a failed download
    // even when the transfer itself succeeded.
    Status written = writer.created() ? writer.finish() : Status();
    if (!status || !written) {
        if (writer.created()) {
            std::error_code ignored;
            std::filesystem::remove(target, ignored);
        }
        // A failed transfer is reported in preference to a failed flush.
        return status ? written.failure() : status.failure();
    }
    if (status->code != 200) {
        return Failure{"не удалось скачать обновление: " + status->text(), ErrorKind::httpStatus};
    }
    // A 200 reply whose body was turned down arrives here with no file written; without this test
    // it would pass for a finished download.
    if (writer.refusal()) {
        return *writer.refusal();
    }
    return {};
}

Status installUpdate(const std::string& downloadUrl, const std::filesystem::path& caFile,
                     const UpdatePaths& paths, std::span<const DownloadCheck* const> checks,
                     bool completenessProven, const UpdateOptions& options) {
    // However the update ends, the page stops seeing a download under way.
    struct ProgressEnd {
        UpdateProgressRecord* progress;
        // A destructor covers each return below, including the early ones. options must outlive
        // this call, as only a plain pointer is held.
        ~ProgressEnd() {
            if (progress != nullptr) {
                progress->end();
            }
        }
    } progressEnd{options.progress.get()};
    // Without its query, which may carry a download key of the community's file host.
    logLine("update: downloading " + downloadUrl.substr(0, downloadUrl.find_first_of("?#")));
    if (Status downloaded =
            downloadUpdate(downloadUrl, caFile, paths.download, completenessProven, options);
        !downloaded) {
        return downloaded;
    }
    std::error_code error;
    // Used only while E is still in place, when dropping N undoes the whole update.
    auto refuse = [&](Failure failure) -> Status {
        std::error_code ignored;
        std::filesystem::remove(paths.download, ignored);
        return failure;
    };
    // Nothing is moved before the download has passed every check.
    const ProgramCheck program;
    // The program check runs first and for each update, whatever the caller passes. With a
    // checksum and a signature given, three checks run, and the first failure ends the update.
    std::vector<const DownloadCheck*> allChecks{&program};
    allChecks.insert(allChecks.end(), checks.begin(), checks.end());
    for (const DownloadCheck* check : allChecks) {
        if (Status verdict = check->check(paths.download); !verdict) {
            return refuse(verdict.failure());
        }
    }
    logLine("update: verified the download (" + std::to_string(allChecks.size()) +
            " checks passed)");
    // The new file takes the old one's permission bits, so it is as executable as E was.
    std::filesystem::perms mode = std::filesystem::status(paths.executable, error).permissions();
    // If the old file's status cannot be read, the copying is skipped and the same error variable
    // leads to the refusal below.
    if (!error) {
        std::filesystem::permissions(paths.download, mode, error);
    }
    if (error) {
        return refuse(fileFailure(error));
    }

    std::filesystem::remove(paths.previous, error);
    // From here until the next rename succeeds there is no file at E. If this one fails, E has not
    // moved and only N has to go.
    options.swap.rename(paths.executable, paths.previous, error);
    if (error) {
        return refuse(fileFailure(error));
    }
    options.swap.rename(paths.download, paths.executable, error);
    if (error) {
        // Saved before the rollback reuses error, so the caller learns why the swap failed and the
        // log also tells how the rollback went.
        Failure failure = fileFailure(error);
        options.swap.rename(paths.previous, paths.executable, error);
        logLine(LogLevel::error, "update: the new version could not take the launcher's place (" +
                                     failure.message + "); " +
                                     (error ? "the previous one could not be put back either"
                                            : "rolled back to the previous version"));
        return failure;
    }
    return startOrRestore(paths, options.swap);
}

// The pointers are valid only while this object lives and its two members are not reset or
// replaced.
std::vector<const DownloadCheck*> ManifestDownloadChecks::all() const {
    std::vector<const DownloadCheck*> checks;
    if (sha256) {
        checks.push_back(&*sha256);
    }
    if (signature) {
        checks.push_back(&*signature);
    }
    return checks;
}

Result<ManifestDownloadChecks> manifestDownloadChecks(const ManifestSnapshot& manifest,
                                                      const std::string& publicKey) {
    ManifestDownloadChecks checks;
    if (manifest.downloadSha256) {
        checks.sha256.emplace(*manifest.downloadSha256);
    }
    if (!publicKey.empty()) {
        // A key makes the signature mandatory, so its absence is an error and not a check left
        // out.
        if (!manifest.downloadSignature) {
            return refused("в манифесте нет подписи файла");
        }
        checks.signature.emplace(publicKey, *manifest.downloadSignature);
    }
    return checks;
}

Status performUpdate(const CommunitySettings& settings, const ManifestSnapshot& manifest,
                     const Result<UpdatePaths>& paths, const UpdateOptions& options) {
    const std::string& url = manifest.manifest.DownloadURL;
    // The address, the paths and the demanded checks are settled in this order before any request,
    // so a failure here leaves the disk untouched.
    if (!isHttpsUrl(url)) {
        return Failure{std::string(updateLinkUnavailableText), ErrorKind::invalidInput};
    }
    if (!paths) {
        return paths.failure();
    }
    Result<ManifestDownloadChecks> checks = manifestDownloadChecks(manifest, options.publicKey);
    if (!checks) {
        return checks.failure();
    }
    const std::vector<const DownloadCheck*> all = checks->all();
    // checks owns what the pointers in all refer to and lives until the install returns. Only a
    // checksum or signature counts as proof of completeness: with neither, all is empty and an
    // unframed reply is refused, although installUpdate still adds its program check.
    return installUpdate(url, settings.caFile, *paths, all, !all.empty(), options);
}

void cleanupUpdate() {
    Result<std::filesystem::path> running = platform::executablePath();
    if (running) {
        cleanupUpdate(*running);
    }
}

// The suffix must match the one updatePaths gives O. A file that is not there is no error, so this
// can run at any start.
void cleanupUpdate(const std::filesystem::path& executable) {
    std::error_code ignored;
    std::filesystem::path previous = executable;
    previous += ".old";
    std::filesystem::remove(previous, ignored);
}

}  // namespace velmora
