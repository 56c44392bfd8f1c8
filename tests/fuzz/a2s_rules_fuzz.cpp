// Feeds arbitrary bytes to the A2S_RULES reading: as one whole reply, and, taken as a sequence of
// datagrams (each a length byte and that many bytes), to the assembly of a split reply whose
// result is read in turn. A read never claims more than it was given: at most 255 mods, ids of
// decimal digits without a leading zero (or empty), texts no longer than the input; a failure
// carries one of the reading's own texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "community/a2s/a2s_reply.hpp"
#include "community/a2s/rules_reply.hpp"
#include "community/a2s/server_mod_list.hpp"

namespace {

bool isId(const std::string& id) {
    if (id.empty()) {
        return true;
    }
    if (id.size() > 20 || id[0] == '0') {
        return false;
    }
    for (char c : id) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool isOwnText(const std::string& error) {
    for (std::string_view text :
         {velmora::unexpectedReplyText, velmora::shortReplyText, velmora::noModListText,
          velmora::compressedReplyText, velmora::oversizedReplyText}) {
        if (error == text) {
            return true;
        }
    }
    return error.starts_with(velmora::damagedModListText) ||
           error.starts_with(velmora::unknownModListVersionText);
}

void check(std::string_view reply, std::size_t inputSize) {
    const velmora::Result<velmora::ServerRules> rules = velmora::readServerRules(reply);
    if (!rules.ok()) {
        if (!isOwnText(rules.error())) {
            std::abort();
        }
        return;
    }
    std::size_t texts = rules->Description.size();
    for (const velmora::ModInfo& mod : rules->Mods) {
        if (!isId(mod.ID)) {
            std::abort();
        }
        texts += mod.Name.size();
    }
    if (rules->Mods.size() > 255 || texts > inputSize) {
        std::abort();
    }
    for (const std::string& dlc : rules->DLC) {
        if (dlc.empty()) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check(input, size);

    velmora::SplitReply split;
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t length = static_cast<std::uint8_t>(input[at]);
        const std::string_view piece = input.substr(at + 1, length);
        at += 1 + length;
        const velmora::Result<std::optional<std::string>> whole = split.add(piece);
        if (!whole.ok()) {
            if (!isOwnText(whole.error())) {
                std::abort();
            }
            break;
        }
        if (*whole) {
            if ((*whole)->size() > size) {
                std::abort();
            }
            check(**whole, size);
            break;
        }
    }
    return 0;
}
