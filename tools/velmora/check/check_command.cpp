/*
 * Turns the arguments of `check` into a CheckInput, and the finished report into output and an
 * exit code. Parsing starts from the built-in settings, lays the tool's own options over them and
 * then the command's, so the most specific source wins. Nothing is read or asked until runCheck().
 */
#include "check_command.hpp"

#include "check_report.hpp"
#include "check_texts.hpp"
#include "community/update_options.hpp"
#include "core/text.hpp"
#include "core/utf8.hpp"

namespace velmora::cli {

Result<CheckCommand> parseCheckCommand(std::span<const std::string> arguments,
                                       const Options& options) {
    CheckCommand command;
    check::CheckInput& input = command.input;
    input.settings = compiledCommunitySettings();
    input.update = compiledUpdateOptions();
    std::optional<std::string> site = options.site;
    std::optional<std::filesystem::path> caFile = options.caFile;
    // Set only by a --site among these arguments: a site given in the tool's own options may stand
    // beside --file, and only a repeated one conflicts.
    bool siteHere = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& option = arguments[at];
        if (option == "--json") {
            command.json = true;
            continue;
        }
        if (option == "--download") {
            input.download = true;
            continue;
        }
        // Names are checked before values, so an unknown option in last place is reported as
        // unknown and not as lacking a value.
        if (option != "--site" && option != "--file" && option != "--ca-file" &&
            option != "--update-key") {
            return Failure{"неизвестный параметр " + option, ErrorKind::invalidInput};
        }
        if (at + 1 >= arguments.size()) {
            return Failure{"у параметра " + option + " нет значения", ErrorKind::invalidInput};
        }
        const std::string& value = arguments[++at];
        if (option == "--site") {
            site = value;
            siteHere = true;
        } else if (option == "--file") {
            input.file = pathFromUtf8(value);
        } else if (option == "--ca-file") {
            // An empty value is refused too, because runCheck() takes an empty key to mean that
            // there is none.
            caFile = pathFromUtf8(value);
        } else if (!base64Decode(value) || value.empty()) {
            return Failure{"ключ обновления в --update-key — не Base64", ErrorKind::invalidInput};
        } else {
            input.update.publicKey = value;
        }
    }
    if (siteHere && input.file) {
        return Failure{"укажите либо --site, либо --file", ErrorKind::invalidInput};
    }
    if (site) {
        input.settings.siteBaseURL = *site;
    }
    if (caFile) {
        input.settings.caFile = *caFile;
    }
    return command;
}

int runCheck(const CheckCommand& command, std::ostream& out, std::ostream& err) {
    const check::CheckInput& input = command.input;
    const check::CheckReport report = check::checkCommunity(input);
    // Goes to `err` so that JSON on `out` stays parseable, and does not change the exit code.
    if (input.download && input.update.publicKey.empty()) {
        err << check::texts::signatureNotChecked() << "\n";
    }
    out << (command.json ? check::reportJson(report) : check::reportTable(report));
    return report.findings.empty() ? 0 : 1;
}

}  // namespace velmora::cli
