/*
 * Judges the update a manifest offers. updateFindings works out which checks apply to the file and
 * rejects an address that is not https before any request is made. It then either asks for the
 * reply's head alone (askFor) or fetches the file and runs the checks on it (download). Both paths
 * append to one list of findings, so a missing signature found earlier is told along with what the
 * address yields.
 */
#include "update_findings.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include "check_texts.hpp"
#include "community/http_client.hpp"
#include "community/update.hpp"
#include "core/text.hpp"
#include "platform/random_bytes.hpp"
#include "platform/sha256.hpp"

namespace velmora::check {
namespace {

const std::string urlKey = "download_url";

// Takes the reply's head and closes its body unread.
class HeadOnly final : public ReplyReader {
  public:
    bool wantBody(const ReplyStatus&) override { return false; }
    Result<Next> take(std::string_view) override { return Next::enough; }
};

// An unreachable address or a status other than 200 ends the judgement, since the length and
// framing of such a reply say nothing about the file. The last two findings are independent of
// each other.
void askFor(const UpdateToCheck& update, bool completenessProven, std::vector<Finding>& findings) {
    HttpRequest request;
    request.url = update.downloadUrl;
    request.timeLimit = update.askTimeLimit;
    request.caFile = update.caFile;
    HeadOnly head;
    Result<ReplyStatus> status = sendRequest(request, head);
    if (!status) {
        findings.push_back(updateFinding("download-unreachable", urlKey,
                                         texts::downloadUnreachable(status.error())));
        return;
    }
    if (status->code != 200) {
        findings.push_back(
            updateFinding("download-status", urlKey, texts::downloadStatus(status->text())));
        return;
    }
    // A reply without a declared length cannot be judged here. The shift turns the limit from
    // bytes into whole MiB for the text: 104857600 becomes 100.
    if (status->contentLength && *status->contentLength > update.options.sizeLimit) {
        findings.push_back(updateFinding(
            "download-too-large", urlKey,
            texts::downloadTooLarge(*status->contentLength, update.options.sizeLimit >> 20)));
    }
    if (!status->framed && !completenessProven) {
        findings.push_back(
            updateFinding("download-size-unknown", urlKey, texts::downloadSizeUnknown()));
    }
}

// Only makes up a path and creates no file. Eight random bytes give 16 hex digits, so runs side by
// side do not share a name.
Result<std::filesystem::path> temporaryFile() {
    std::array<unsigned char, 8> name{};
    if (Status random = platform::fillRandomBytes(name); !random) {
        return random.failure();
    }
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        return Failure{error.message(), ErrorKind::io};
    }
    return folder / ("velmora-check-" + hexLower(name) + ".download");
}

// Sorts a failed download by its kind; every kind without a case of its own counts as the address
// being unreachable.
std::string downloadCode(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::httpStatus:
            return "download-status";
        case ErrorKind::invalidInput:
            return "download-refused";
        default:
            return "download-unreachable";
    }
}

void download(const UpdateToCheck& update, const ManifestDownloadChecks& checks,
              std::vector<Finding>& findings) {
    // Without a temporary path nothing is fetched, and the failure is told under the same code as
    // an unreachable address.
    Result<std::filesystem::path> file = temporaryFile();
    if (!file) {
        findings.push_back(
            updateFinding("download-unreachable", urlKey, texts::downloadRefused(file.error())));
        return;
    }
    Status downloaded = downloadUpdate(update.downloadUrl, update.caFile, *file,
                                       !checks.all().empty(), update.options);
    if (!downloaded) {
        findings.push_back(updateFinding(downloadCode(downloaded.failure().kind), urlKey,
                                         texts::downloadRefused(downloaded.error())));
        return;
    }
    // The two checks do not depend on each other, so a file that fails both gives two findings.
    if (checks.sha256) {
        if (Status verdict = checks.sha256->check(*file); !verdict) {
            // Hashed again only to show the actual sum in the text; if that fails, its error takes
            // the sum's place.
            Result<std::string> actual = platform::sha256OfFile(*file);
            findings.push_back(updateFinding(
                "sha256-mismatch", std::string(manifestSha256Key),
                texts::sha256Mismatch(actual ? *actual : actual.error(), verdict.error())));
        }
    }
    if (checks.signature) {
        if (Status verdict = checks.signature->check(*file); !verdict) {
            findings.push_back(updateFinding("signature-mismatch",
                                             std::string(manifestSignatureKey),
                                             texts::signatureMismatch(verdict.error())));
        }
    }
    // The overload with an error code does not throw, so a file that cannot be removed does not
    // cost the findings already gathered.
    std::error_code ignored;
    std::filesystem::remove(*file, ignored);
}

}  // namespace

std::vector<Finding> updateFindings(const UpdateToCheck& update) {
    std::vector<Finding> findings;
    const std::string_view url = update.downloadUrl;
    // True for an empty string as well, so a missing address and a blank one both mean that no
    // update is offered.
    if (std::all_of(url.begin(), url.end(),
                    [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; })) {
        return findings;
    }
    ManifestSnapshot keys;
    keys.downloadSha256 = update.sha256;
    keys.downloadSignature = update.signature;
    Result<ManifestDownloadChecks> launcherChecks =
        manifestDownloadChecks(keys, update.options.publicKey);
    // Stays without checks when the launcher's own could not be built, unless the manifest's
    // checksum is added below.
    ManifestDownloadChecks checks;
    if (launcherChecks) {
        checks = *launcherChecks;
    } else {
        findings.push_back(updateFinding("no-signature", std::string(manifestSignatureKey),
                                         texts::noSignature(launcherChecks.error())));
        // The launcher stops here; the file is still worth asking for and, with a checksum,
        // judging.
        if (keys.downloadSha256) {
            checks.sha256.emplace(*keys.downloadSha256);
        }
    }
    if (!isHttpsUrl(url)) {
        findings.push_back(
            updateFinding("download-url-not-https", urlKey,
                          texts::downloadUrlNotHttps(url, updateLinkUnavailableText)));
        // Returns before either path below, so an address that is not https is never contacted.
        return findings;
    }
    if (update.download) {
        download(update, checks, findings);
    } else {
        // Any check at all counts as proof of completeness, because a file cut short would fail
        // it.
        askFor(update, !checks.all().empty(), findings);
    }
    return findings;
}

}  // namespace velmora::check
