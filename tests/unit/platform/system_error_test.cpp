// One cause, one kind, on every platform: the kinds callers act on, reached through the
// system's own failures.
#include "platform/system_error.hpp"

#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "platform/child_process.hpp"
#include "platform/read_regular_file.hpp"
#include "platform/write_file_atomically.hpp"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

// Names must survive the round trip from kind to text and back, and gtest must print the name, so
// that a failed comparison of kinds can be read.
TEST(ErrorKind, PrintsItsName) {
    EXPECT_EQ(::testing::PrintToString(ErrorKind::refused), "refused");
    EXPECT_EQ(::testing::PrintToString(ErrorKind::notFound), "notFound");
    // The kinds are listed by hand: one added to the enum is checked here only once it is added to
    // this list too.
    for (ErrorKind kind : {ErrorKind::other, ErrorKind::refused, ErrorKind::timeout, ErrorKind::tls,
                           ErrorKind::httpStatus, ErrorKind::io, ErrorKind::protocol,
                           ErrorKind::notFound, ErrorKind::invalidInput, ErrorKind::cancelled}) {
        EXPECT_EQ(errorKindNamed(errorKindName(kind)), kind) << kind;
    }
    // The lookup minds case, and an unknown name gives an empty optional instead of falling back
    // to ErrorKind::other.
    EXPECT_EQ(errorKindNamed("Refused"), std::nullopt);
}

// The portable causes, as the standard library and asio report them on either system.
TEST(SystemErrorKind, TheSameCauseIsTheSameKind) {
    // Several causes share a kind: a name that is already taken counts as refused just like a
    // missing permission, and a full disk and a broken pipe are both io.
    const std::pair<std::errc, ErrorKind> cases[] = {
        {std::errc::no_such_file_or_directory, ErrorKind::notFound},
        {std::errc::no_such_process, ErrorKind::notFound},
        {std::errc::permission_denied, ErrorKind::refused},
        {std::errc::file_exists, ErrorKind::refused},
        {std::errc::connection_refused, ErrorKind::refused},
        {std::errc::timed_out, ErrorKind::timeout},
        {std::errc::filename_too_long, ErrorKind::invalidInput},
        {std::errc::operation_canceled, ErrorKind::cancelled},
        {std::errc::no_space_on_device, ErrorKind::io},
        {std::errc::broken_pipe, ErrorKind::io},
    };
    for (const auto& [cause, kind] : cases) {
        // make_error_code gives a code of the generic category, so the same values go through the
        // mapping on every system. The system's native codes are reached by the next test, through
        // real calls.
        const std::error_code generic = std::make_error_code(cause);
        EXPECT_EQ(errorKindOf(generic), kind) << generic.message();
        const Failure failure = systemFailure(generic);
        EXPECT_EQ(failure.kind, kind) << generic.message();
        EXPECT_FALSE(failure.message.empty());
    }
}

// What the platform layer's own calls report for causes a caller tells apart.
TEST(SystemErrorKind, ThePlatformsCallsReportTheirCausesAlike) {
    // The random suffix keeps runs at the same time, or the leftovers of an earlier one, out of
    // each other's folder.
    const fs::path folder = fs::temp_directory_path() /
                            ("velmora-error-kinds-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    const fs::path readOnly = folder / "read-only.json";
    std::ofstream(readOnly) << "{}";
    // On POSIX, replacing a file by rename asks for write permission on the folder, not on the
    // file. A writer that works that way has to look at the old file's own mode to give the
    // refusal expected below.
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::remove);

    struct Case {
        const char* what;
        Failure failure;
        ErrorKind kind;
    };
    // The calls run while this array is built, so the file must already exist and be read-only. It
    // holds "{}", two bytes, which is over the limit of 1 passed below; being read-only does not
    // stop it from being read.
    const Case cases[] = {
        {"reading a missing file", readRegularFile(folder / "missing.json", 1024).failure(),
         ErrorKind::notFound},
        {"reading a folder", readRegularFile(folder, 1024).failure(), ErrorKind::invalidInput},
        {"reading a file over the limit", readRegularFile(readOnly, 1).failure(),
         ErrorKind::invalidInput},
        {"starting a missing program", ChildProcess::start(folder / "missing.exe").failure(),
         ErrorKind::notFound},
        {"saving over a read-only file", writeFileAtomically(readOnly, "{}").failure(),
         ErrorKind::refused},
        {"saving into a missing folder",
         writeFileAtomically(folder / "missing" / "file.json", "{}").failure(),
         ErrorKind::notFound},
    };
    for (const Case& c : cases) {
        // EXPECT and not ASSERT: a wrong kind must not leave the test before the permissions are
        // restored and the folder is removed.
        EXPECT_EQ(c.failure.kind, c.kind) << c.what << ": " << c.failure.message;
    }
    // Windows does not delete a file marked read-only, so the write permission has to come back
    // before remove_all.
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace velmora::platform
