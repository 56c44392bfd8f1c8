#pragma once

// What the launcher and the Workshop helper program (velmora-workshop) say to each other.
//
// The launcher writes a request on the helper's standard input and closes it:
//     library PATH                    the Steam client library to load
//     item ID named|unnamed           one per work-list item, in order; whether its mod has a name
//     dlc APP                         one per DLC the server requires, by its app id: asked of
//                                     the library before any download
//     workshop PATH                   the Workshop folder, whose volume must hold the downloads
//     unsubscribe ID                  instead of items: an item to unsubscribe the account from
// The helper answers on its standard output, one record a line:
//     velmora-workshop 3              first, the version of this exchange
//     call NAME                       before each call into the library ("load" and "unload"
//                                     for the loader), so the launcher can time the call
//     progress DONE TOTAL CURRENT PCT one poll cycle: CURRENT is the index in the request of
//                                     the item named in the progress, or "-"
//     subscribed ITEM                 the run subscribed the account to this item of the request,
//                                     to which it was not subscribed before
//     done | failed KIND TEXT | refused ITEM | lacks APP
//                                     the outcome, before the library is shut down and unloaded
// Texts (PATH, TEXT) escape a backslash, a line feed and a carriage return as \\, \n and \r.
// Mod names never cross: the launcher holds them and names items by their index.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/mod.hpp"
#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

inline constexpr int helperExchangeVersion = 3;

struct HelperRequest {
    struct Item {
        std::uint64_t id = 0;
        bool named = false;
    };
    std::filesystem::path library;
    std::vector<Item> items;
    std::vector<std::uint32_t> dlc;
    // Empty: the free space is not looked at.
    std::filesystem::path workshop;
    std::vector<std::uint64_t> unsubscribe;
};

std::string formatRequest(const HelperRequest& request);
// Fails with a message that says which line is wrong.
Result<HelperRequest> parseRequest(std::string_view text);

struct HelloRecord {
    int version = 0;
};
struct CallRecord {
    std::string function;
};
struct ProgressRecord {
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::optional<std::size_t> current;
    std::int64_t pct = 0;
};
struct DoneRecord {};
struct FailedRecord {
    Failure failure;
};
struct RefusedRecord {
    std::size_t item = 0;
};
// The account does not have the DLC `app` of the request; nothing was downloaded.
struct LacksDlcRecord {
    std::uint32_t app = 0;
};
struct SubscribedRecord {
    std::size_t item = 0;
};
using HelperRecord = std::variant<HelloRecord, CallRecord, ProgressRecord, DoneRecord, FailedRecord,
                                  RefusedRecord, LacksDlcRecord, SubscribedRecord>;

// The progress record the page sees for a cycle the helper reported about `work`, the list its
// request was made from: sane whatever the helper says. The total is the work list's length,
// done lies between 0 and it, pct between 0 and 100, and an index outside the list names
// nothing.
ModProgress progressOf(const ProgressRecord& record, const std::vector<mod>& work);

// One line, with its line feed.
std::string formatRecord(const HelperRecord& record);
// One line without its line feed; nothing when it is no record of this exchange.
std::optional<HelperRecord> parseRecord(std::string_view line);

// Cuts what the helper writes into records, however the pipe splits it. A line longer than
// maxRecordLength is dropped whole, as is one that is no record, so what the helper's output
// holds never costs more memory than one record.
class HelperRecordReader {
  public:
    static constexpr std::size_t maxRecordLength = 64 * 1024;

    // The records that `bytes` completes, in order.
    std::vector<HelperRecord> feed(std::string_view bytes);

  private:
    std::string line_;
    bool overlong_ = false;
};

}  // namespace velmora
