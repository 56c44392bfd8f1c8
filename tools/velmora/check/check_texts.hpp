#pragma once

// Every text the check shows, in one place. Values from the manifest, a server or the network
// arrive as they are and are shown through shownInMessage (valid UTF-8, controls as "?", cut
// after 64 characters).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::check::texts {

// The document as a whole.
std::string manifestUnavailable(std::string_view why);
std::string manifestStatus(std::string_view status);
std::string manifestTooLong(std::size_t limit);
std::string manifestNotJson(std::string_view why);
std::string wrongType(std::string_view expected, std::string_view found);
std::string unknownKey(std::string_view key, const std::optional<std::string_view>& meant);
std::string listCut(std::size_t items, std::size_t kept);
std::string noServers();

// One server as the manifest gives it. `launchRefusal` is the launch's own message.
std::string launchWouldRefuse(std::string_view launchRefusal);
std::string badQueryPort(std::int64_t port);
std::string badBadgeColor(std::string_view colour);

// One server against what it says of itself.
std::string notAnswering(std::int64_t queryPort, std::string_view why);
std::string rulesUnreadable(std::string_view why);
std::string gamePortDiffers(std::int64_t announced, std::int64_t manifestPort);
std::string modMissing(std::string_view id, std::string_view serverName);
std::string modNotLoaded(std::string_view id, std::string_view manifestName);
std::string modIdDiffers(std::string_view serverId, std::string_view serverName,
                         std::string_view manifestId, std::string_view manifestName);
std::string dlcWithoutBadge(std::string_view dlc);
std::string passworded();

// The update.
std::string badSha256(std::string_view sha256);
std::string badSignature();
std::string noSignature(std::string_view launcherRefusal);
std::string downloadUrlNotHttps(std::string_view url, std::string_view launcherRefusal);
std::string downloadUnreachable(std::string_view why);
std::string downloadStatus(std::string_view status);
std::string downloadTooLarge(std::uint64_t bytes, std::uint64_t limitMiB);
std::string downloadSizeUnknown();
std::string downloadRefused(std::string_view launcherRefusal);
std::string sha256Mismatch(std::string_view actual, std::string_view launcherRefusal);
std::string signatureMismatch(std::string_view launcherRefusal);
// Not a finding: said on the error stream when --download cannot check the signature.
std::string signatureNotChecked();

// The table.
std::string manifestGroup();
std::string updateGroup();
std::string serverGroup(std::string_view label, std::string_view host, std::int64_t port);
std::string source(std::string_view where);
std::string wholeDocument();
std::string findingCount(std::size_t count);

}  // namespace velmora::check::texts
