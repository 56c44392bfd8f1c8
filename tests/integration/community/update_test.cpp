/*
 * Takes `performUpdate` from a served download to a swapped and started program, in a real folder
 * on disk. Three paths matter, and the cases call them by letter: E is `paths.executable`, N is
 * `paths.download` and O is `paths.previous`. The download goes to N and is checked, E is renamed
 * to O, N is renamed to E, and E is started. A test sets a reply, describes the offer in a
 * manifest snapshot, calls `update`, which uses the fixture's `paths` and `options`, and then
 * judges the outcome by the files left. The served program leaves a mark in its working folder,
 * which shows that it was started and where.
 */
#include "community/update.hpp"

#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "community_fixture.hpp"
#include "platform/environment_variables.hpp"
#include "platform/error_text.hpp"
#include "platform/executable_path.hpp"
#include "platform/sha256.hpp"
#include "platform/start_process.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testsupport::Reply;

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// that need the content check for that. Binary mode keeps the bytes exact for the comparisons.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The folder must exist already, and a failed write is not
// reported.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What the test build made beside this binary: the probe, the keys and the probe's signature.
fs::path beside(const std::string& name) {
    // Found from the running test binary, so the folder the tests are run from makes no
    // difference.
    return platform::executablePath()->parent_path() / name;
}

// Borrows the test binary's own extension: `update_probe.exe` on Windows, plain `update_probe`
// where programs have none.
fs::path probe() {
    return beside("update_probe" + platform::executablePath()->extension().string());
}

// Waits, within a bound, for `path` to appear.
bool appears(const fs::path& path) {
    // 400 rounds of 50 ms make a bound of about 20 s. Only the file's existence is waited for, not
    // its content.
    for (int i = 0; i < 400 && !fs::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fs::exists(path);
}

// A launcher folder of its own: E holds "old launcher" until an update replaces it.
class UpdateTest : public CommunityTest {
  protected:
    void SetUp() override {
        CommunityTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Named after the test, so tests run side by side do not share a folder. What an
        // interrupted earlier run left there is removed first.
        folder = fs::temp_directory_path() /
                 ("velmora-update-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        paths = updatePaths(folder / "launcher.exe");
        // Needs `paths`, so it comes after `updatePaths`.
        resetLauncher();
        options.timeLimit = std::chrono::seconds(20);
        fresh = readFile(probe());
        // An empty probe would also equal a missing file as `readFile` sees it, and the
        // comparisons with `fresh` would prove nothing.
        ASSERT_FALSE(fresh.empty());
    }
    void TearDown() override {
        // The started probe may still be running from the folder, and Windows then refuses to
        // delete its file. The error code overload keeps that from throwing.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Brings the folder back to its starting state, so that one test can run many cases. Whatever
    // an update left at E, N or O is gone afterwards, and so is the probe's mark, which would
    // otherwise count as a start of the next case.
    void resetLauncher() {
        std::error_code ignored;
        // The launcher an earlier case started may still run from E, and Windows lets a
        // running program's file be renamed but not rewritten.
        if (fs::exists(paths.executable)) {
            fs::create_directories(folder / "retired");
            // The counter gives each retired file a name of its own (1, 2, 3), so a rename never
            // lands on an earlier one that may still be running.
            fs::rename(paths.executable, folder / "retired" / std::to_string(++retired));
        }
        // `remove_all` and not `remove`, because some cases put a folder with something in it at
        // this path.
        fs::remove_all(paths.download, ignored);
        fs::remove_all(paths.previous, ignored);
        fs::remove(folder / "update-probe-ran", ignored);
        writeFile(paths.executable, "old launcher");
        // A real launcher is executable, and the new one must inherit that.
        fs::permissions(paths.executable, fs::perms::owner_exec, fs::perm_options::add);
    }

    // Fills in the address and nothing else. A test that wants a checksum or a signature sets it
    // on the snapshot returned.
    ManifestSnapshot offering(const std::string& path) {
        Manifest manifest;
        manifest.DownloadURL = community->baseUrl() + path;
        return manifest;
    }

    // Reads `options` at the time of the call, so a case changes its limits, key or swap steps
    // there first. A change stays for later calls in the same test.
    Status update(const ManifestSnapshot& manifest) {
        return performUpdate(settings(), manifest, paths, options);
    }

    // Holds when the update was refused before the first rename, or was undone completely: E has
    // its old bytes and neither N nor O exists.
    bool onlyTheOldLauncher() const {
        return readFile(paths.executable) == "old launcher" && !fs::exists(paths.download) &&
               !fs::exists(paths.previous);
    }

    // The mark is looked for last because that can take 20 s; a wrong file at E, N or O gives the
    // answer at once.
    bool newLauncherInstalledAndStarted() {
        return readFile(paths.executable) == fresh && readFile(paths.previous) == "old launcher" &&
               !fs::exists(paths.download) && appears(folder / "update-probe-ran");
    }

    fs::path folder;
    UpdatePaths paths;
    UpdateOptions options;
    std::string fresh;  // the new launcher: the probe
    int retired = 0;
};

TEST_F(UpdateTest, SwapsInTheCheckedDownloadAndStartsItInItsFolder) {
    community->setReply("/download", Reply{.body = fresh});
    // N and O are both taken beforehand. The update must replace the leftover download, and O must
    // end up with "old launcher" instead of the even older text.
    writeFile(paths.download, "left over from an earlier try, and much longer");
    writeFile(paths.previous, "an even older launcher");
    ManifestSnapshot manifest = offering("/download");
    manifest.downloadSha256 = *platform::sha256OfFile(probe());

    Status result = update(manifest);

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(newLauncherInstalledAndStarted());
}

TEST_F(UpdateTest, WithTheCommunitysKeyOnlyItsSignatureIsInstalled) {
    // With a public key set in the options, an offer needs a signature that this key confirms.
    options.publicKey = readFile(beside("update-key.pub.b64"));
    const std::string signature = readFile(beside("update_probe.sig.b64"));
    ASSERT_FALSE(options.publicKey.empty());
    ASSERT_FALSE(signature.empty());
    const std::string unverified = "обновление отклонено: подпись файла не подтверждена";

    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> signature;
        std::string publicKey;
        std::string error;  // empty: installed
    };
    // The second case keeps the right file and the right signature and changes only the key; the
    // third adds one byte to the file. The case without a signature must stay last, because the
    // request count after the loop covers that case alone.
    const std::vector<Case> cases{
        {"signed by the community", fresh, signature, options.publicKey, ""},
        {"signed with another key", fresh, signature, readFile(beside("other-key.pub.b64")),
         unverified},
        {"damaged on the way", fresh + "x", signature, options.publicKey, unverified},
        {"signature not Base64", fresh, "not a signature", options.publicKey, unverified},
        {"no signature", fresh, std::nullopt, options.publicKey,
         "обновление отклонено: в манифесте нет подписи файла"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLauncher();
        // Forgets the requests of the case before, so the final count of 0 is not spoiled by the
        // downloads made for the earlier cases.
        community->clear();
        community->setReply("/download", Reply{.body = c.body});
        ManifestSnapshot manifest = offering("/download");
        manifest.downloadSignature = c.signature;
        options.publicKey = c.publicKey;

        Status result = update(manifest);

        if (c.error.empty()) {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_TRUE(newLauncherInstalledAndStarted());
            continue;
        }
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(result.failure().kind, ErrorKind::invalidInput);
        EXPECT_TRUE(onlyTheOldLauncher());
    }
    EXPECT_EQ(community->requestCount("/download"), 0u) << "nothing unsigned is downloaded";
}

TEST_F(UpdateTest, InstallsOnlyADownloadKnownToBeWhole) {
    const std::string digest = *platform::sha256OfFile(probe());
    struct Case {
        const char* name;
        Reply::Framing framing;
        std::optional<std::string> sha256;
        bool installed;
        bool sizeAnnounced;
    };
    // A body with a length or in chunks shows where it ends. An unframed one ends when the
    // connection closes, so a broken transfer looks like a complete one, and only a matching
    // checksum can prove it whole.
    const Case cases[] = {
        {"length", Reply::Framing::length, std::nullopt, true, true},
        {"chunked", Reply::Framing::chunked, std::nullopt, true, false},
        {"unframed", Reply::Framing::none, std::nullopt, false, false},
        {"unframed with a checksum", Reply::Framing::none, digest, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLauncher();
        community->setReply("/download", Reply{.body = fresh, .framing = c.framing});
        ManifestSnapshot manifest = offering("/download");
        manifest.downloadSha256 = c.sha256;
        // A new record for each case, so that numbers left by the last download cannot pass for
        // this one's.
        options.progress = std::make_shared<UpdateProgressRecord>();

        Status result = update(manifest);

        const UpdateProgress progress = options.progress->get();
        EXPECT_FALSE(progress.Active);
        if (c.installed) {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_TRUE(newLauncherInstalledAndStarted());
            const auto size = static_cast<std::int64_t>(fresh.size());
            EXPECT_EQ(progress.Received, size);
            // Chunked and unframed replies announce no size, so the total stays 0 even though
            // `Received` reaches the full size.
            EXPECT_EQ(progress.Total, c.sizeAnnounced ? size : 0);
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), "обновление отклонено: сервер не сообщил размер файла");
            EXPECT_TRUE(onlyTheOldLauncher());
        }
    }
}

// While the body arrives, what has arrived is published; however the update ends, it is no
// longer under way.
TEST_F(UpdateTest, PublishesTheDownloadsProgressWhileItRuns) {
    options.progress = std::make_shared<UpdateProgressRecord>();
    // The stalled reply never completes, so this limit is what ends the update, and with it the
    // polling loop at the latest.
    options.timeLimit = std::chrono::seconds(3);
    community->setReply("/download", Reply{.body = fresh, .fault = Reply::Fault::stall});
    auto updating = std::async(std::launch::async, [&] { return update(offering("/download")); });

    const auto size = static_cast<std::int64_t>(fresh.size());
    // The body is handed on in pieces of up to 64 KiB, and WinHTTP hands on only whole ones
    // until the reply ends: of a stalled body longer than a piece (the Windows program is), all
    // but the last piece is sure to arrive. The wait ends with the update, at its time limit.
    constexpr std::int64_t piece = 64 * 1024;
    // For example, of a 100,000 byte program 100,000 - 65,536 = 34,464 bytes are sure to arrive; a
    // 20,000 byte one fits in a single piece and is expected whole.
    const std::int64_t sure = size > piece ? size - piece : size;
    UpdateProgress seen;
    // Waiting 10 ms on the future serves as the pause between looks and also ends the loop once
    // the update is over, so too few bytes fail the test and do not hang it. `seen` keeps the last
    // snapshot taken.
    while ((seen = options.progress->get()).Received < sure &&
           updating.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout) {
    }
    const Status result = updating.get();
    EXPECT_TRUE(seen.Active);
    EXPECT_GE(seen.Received, sure);
    EXPECT_LE(seen.Received, size);
    EXPECT_EQ(seen.Total, size + 1) << "as the stalled reply announced it";
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(options.progress->get().Active);
    EXPECT_TRUE(onlyTheOldLauncher());
}

// Whatever refuses or ends the download, nothing is renamed: only the old launcher stays.
TEST_F(UpdateTest, EveryRefusedOrFailedDownloadLeavesOnlyTheOldLauncher) {
    using namespace std::chrono_literals;
    // Dropping the five letters of "https" leaves "://" and the rest, so this is the same server
    // and path under plain http.
    const std::string plain = "http" + community->baseUrl().substr(5) + "/download";
    // The limit in these cases is 1 << 20 = 1,048,576 bytes, and the body is over it by the size
    // of the probe. It begins with the real program, so its size is the only thing to object to.
    const std::string overLimit = fresh + std::string(1 << 20, 'x');
    const std::string tooLarge = "обновление отклонено: файл больше 1 МиБ";
    const std::string checksum = "обновление повреждено: контрольная сумма не совпадает";
    const std::string noLink = "ссылка на обновление недоступна";
    struct Case {
        const char* name;
        Reply reply;
        std::string error;  // empty: the platform's own text
        std::optional<ErrorKind> kind = std::nullopt;
        std::string url = "/download";  // a path on the community's server, or a whole address
        std::optional<std::string> sha256 = std::nullopt;
        std::uint64_t sizeLimit = UpdateOptions{}.sizeLimit;
        // Only a stalled body waits for the limit; the rest get one a slow handshake cannot reach.
        std::chrono::milliseconds timeLimit = 20s;
    };
    // Rows are filled by position: a `{}` in the middle leaves the kind or the checksum unset,
    // just to reach the size and time limits behind them.
    const std::vector<Case> cases{
        {"an empty file", Reply{}, "обновление отклонено: скачанный файл пуст"},
        {"a web page", Reply{.body = "<!DOCTYPE html><html><body>502 Bad Gateway</body></html>"},
         "обновление отклонено: скачанный файл не является программой для этой системы"},
        {"over the size limit, announced",
         Reply{.body = overLimit},
         tooLarge,
         {},
         "/download",
         {},
         1 << 20},
        {"over the size limit, chunked",
         Reply{.body = overLimit, .framing = Reply::Framing::chunked},
         tooLarge,
         {},
         "/download",
         {},
         1 << 20},
        {"no address", Reply{}, noLink, {}, ""},
        {"a plain http address", Reply{}, noLink, {}, plain},
        {"an ftp address", Reply{}, noLink, {}, "ftp://127.0.0.1/x"},
        {"404", Reply{.status = 404, .reason = "Not Found", .body = "no such file"},
         "не удалось скачать обновление: 404 Not Found", ErrorKind::httpStatus},
        {"503", Reply{.status = 503, .reason = "Service Unavailable"},
         "не удалось скачать обновление: 503 Service Unavailable", ErrorKind::httpStatus},
        {"reset", Reply{.fault = Reply::Fault::reset}, ""},
        {"cut short", Reply{.body = std::string(70'000, 'n'), .fault = Reply::Fault::cut}, ""},
        {"stalled body",
         Reply{.body = std::string(70'000, 'n'), .fault = Reply::Fault::stall},
         "",
         {},
         "/download",
         {},
         UpdateOptions{}.sizeLimit,
         1500ms},
        {"another checksum",
         Reply{.body = fresh + "tampered"},
         checksum,
         {},
         "/download",
         std::string(64, '0')},
        {"a checksum that is none",
         Reply{.body = fresh + "tampered"},
         checksum,
         {},
         "/download",
         "not a digest"},
    };
    // The launcher is not reset between cases, because each one must leave the folder as it found
    // it. A case that breaks this can therefore make later ones fail too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The check that no request was made would otherwise see those of earlier cases.
        community->clear();
        community->setReply("/download", c.reply);
        Manifest manifest;
        // A leading slash marks a path on the community's server. The empty address has none, so
        // it is passed on as it is and must cause no request either.
        manifest.DownloadURL = c.url.starts_with("/") ? community->baseUrl() + c.url : c.url;
        ManifestSnapshot snapshot = manifest;
        snapshot.downloadSha256 = c.sha256;
        options.sizeLimit = c.sizeLimit;
        options.timeLimit = c.timeLimit;

        Status result = update(snapshot);

        ASSERT_FALSE(result.ok());
        // Reset, cut and stalled transfers are reported in the platform's words, which differ
        // between systems, so only the failure itself is checked.
        if (!c.error.empty()) {
            EXPECT_EQ(result.error(), c.error);
        }
        if (c.kind) {
            EXPECT_EQ(result.failure().kind, *c.kind);
        }
        if (!c.url.starts_with("/")) {
            EXPECT_TRUE(community->requests().empty()) << "asked an address that is not https";
        }
        EXPECT_TRUE(onlyTheOldLauncher());
    }
}

// Each step of the swap that can fail, and what it must leave: always a launcher at E.
TEST_F(UpdateTest, EveryFailedStepLeavesALauncherAtE) {
    const std::error_code denied = std::make_error_code(std::errc::permission_denied);
    // Builds a rename that refuses one source path and does the real work for the others, so a
    // case breaks exactly one step. `failing` is captured by value because the outer parameter is
    // gone by the time the update calls the inner function.
    auto failRenameFrom = [&](const fs::path& failing) {
        return [&, failing](const fs::path& from, const fs::path& to, std::error_code& error) {
            if (from == failing) {
                error = denied;
            } else {
                fs::rename(from, to, error);
            }
        };
    };
    const SwapOperations system = SwapOperations::system();
    SwapOperations renameToOFails = system;
    renameToOFails.rename = failRenameFrom(paths.executable);
    SwapOperations renameToEFails = system;
    renameToEFails.rename = failRenameFrom(paths.download);
    SwapOperations startFails = system;
    startFails.start = [](const fs::path&, const fs::path&) {
        return Status(Failure{"no such program", ErrorKind::notFound});
    };
    // Copied from `startFails`, so both faults apply: the start fails, and then the rename from O
    // that would undo the swap fails as well.
    SwapOperations startAndRestoreFail = startFails;
    startAndRestoreFail.rename = failRenameFrom(paths.previous);

    struct Case {
        const char* name;
        SwapOperations swap;
        // A folder at N, with another inside it, cannot be opened as a file or replaced by one.
        bool nAsAFolder;       // creating N fails
        bool nLeftBehind;      // the download stays on disk
        std::string error;     // empty: whatever the system says
        bool restored = true;  // false: the new launcher stays at E and the old one at O
    };
    const std::string deniedText = platform::errorText(denied);
    // In the third case E has already moved to O when the rename of N fails, so O must go back to
    // E while the download stays at N. In the fourth N has become E, and putting O back replaces
    // it, so nothing is left at N. In the last the way back is blocked too, and the new launcher
    // stays at E.
    const std::vector<Case> cases{
        {"creating N", system, true, true, ""},
        {"renaming E to O", renameToOFails, false, false, deniedText},
        {"renaming N to E", renameToEFails, false, true, deniedText},
        {"starting E", startFails, false, false, "no such program"},
        {"starting E, then putting O back", startAndRestoreFail, false, false,
         "no such program; прежняя версия не восстановлена: " + deniedText, false},
    };
    community->setReply("/download", Reply{.body = fresh});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLauncher();
        if (c.nAsAFolder) {
            fs::create_directories(paths.download / "busy");
        }
        options.swap = c.swap;

        Status result = update(offering("/download"));

        ASSERT_FALSE(result.ok());
        if (!c.error.empty()) {
            EXPECT_EQ(result.error(), c.error);
        }
        if (c.restored) {
            EXPECT_EQ(readFile(paths.executable), "old launcher");
            EXPECT_FALSE(fs::exists(paths.previous));
        } else {
            // Still a launcher at E, and the old one where the player can find it.
            EXPECT_EQ(readFile(paths.executable), fresh);
            EXPECT_EQ(readFile(paths.previous), "old launcher");
        }
        EXPECT_EQ(fs::exists(paths.download), c.nLeftBehind);
        // The probe must not have run in any case: the first three fail before the start, and the
        // other two replace the start with one that launches nothing.
        EXPECT_FALSE(fs::exists(folder / "update-probe-ran"));
    }
}

TEST_F(UpdateTest, AfterAFailedStartTheNextUpdateWorksOnTheSameFiles) {
    community->setReply("/download", Reply{.body = fresh});
    int starts = 0;
    // Refuses the first start and passes the second to the platform, so one fixture goes through a
    // rolled back update and then a good one.
    options.swap.start = [&](const fs::path& program, const fs::path& workingFolder) {
        return ++starts == 1 ? Status(Failure{"busy"})
                             : platform::startDetached(program, workingFolder);
    };
    ASSERT_FALSE(update(offering("/download")).ok());
    Status second = update(offering("/download"));
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_TRUE(newLauncherInstalledAndStarted());
    // The three entries are E, O and the mark. `resetLauncher` ran once here, on an empty folder,
    // so there is no `retired` folder to count.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3)
        << "E, O and the probe's mark, nothing of E.old.new or E.old.old";
}

// A real launcher process: after its first update the system names the moved file, E.old, as
// the running executable, and the second must still work on E.
TEST_F(UpdateTest, TwoUpdatesInOneRunOfTheLauncher) {
    const fs::path launcher = paths.executable;
    // Overwrites the "old launcher" text with a program that really runs, since this test needs a
    // live process at E.
    fs::copy_file(beside("update_twice" + platform::executablePath()->extension().string()),
                  launcher, fs::copy_options::overwrite_existing);
    community->setReply("/launcher.json", Reply{.body = R"({"download_url":")" +
                                                        community->baseUrl() + "/download\"}"});
    community->setReply("/download", Reply{.body = fresh});
    const fs::path result = folder / "results.txt";
    // A started process inherits these variables, so they must be set before the launcher is. They
    // lead it to the test's site, certificate file and result file, and keep its manifest copy
    // inside the test folder.
    for (const auto& [name, value] : {std::pair{"VELMORA_TEST_SITE", community->baseUrl()},
                                      std::pair{"VELMORA_TEST_CA", community->caFile().string()},
                                      std::pair{"VELMORA_TEST_RESULT", result.string()},
                                      // where it keeps the manifest's copy
                                      std::pair{"AppData", folder.string()}}) {
        platform::setEnvironmentVariable(name, value);
    }

    ASSERT_TRUE(platform::startDetached(launcher, folder).ok());
    ASSERT_TRUE(appears(result)) << "the launcher did not finish its updates";

    // One line for each update, in the order they ran.
    std::istringstream lines(readFile(result));
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(first, "ok");
    EXPECT_EQ(readFile(launcher), fresh);
    // These names would appear if the second update had taken the moved file, launcher.exe.old,
    // for E and derived its own N and O from it.
    EXPECT_FALSE(fs::exists(folder / "launcher.exe.old.new"));
    EXPECT_FALSE(fs::exists(folder / "launcher.exe.old.old"));
#ifdef _WIN32
    // Windows keeps the running file, now E.old, from being replaced: the second update is
    // refused before any rename and leaves the first one's launcher in place.
    EXPECT_NE(second, "ok");
    EXPECT_FALSE(second.empty()) << "the second update said nothing";
#else
    // Elsewhere a running program's file can be replaced by a rename, so the second update goes
    // through. It moves the first update's launcher to O, which is why O now holds the probe's
    // bytes.
    EXPECT_EQ(second, "ok");
    EXPECT_EQ(readFile(paths.previous), fresh);
#endif
}

TEST_F(UpdateTest, CleanupRemovesTheOldVersionAndSaysNothingWhenItCannot) {
    writeFile(paths.previous, "old");
    cleanupUpdate(paths.executable);
    EXPECT_FALSE(fs::exists(paths.previous));
    // Nothing is left to remove this time, and the call must still return quietly.
    cleanupUpdate(paths.executable);

    // A folder with something in it stands for an old version that cannot be removed: cleanup must
    // neither throw nor touch E.
    fs::create_directories(paths.previous / "busy");
    cleanupUpdate(paths.executable);
    EXPECT_TRUE(fs::exists(paths.previous));
    EXPECT_TRUE(fs::exists(paths.executable));
}

}  // namespace
}  // namespace velmora
