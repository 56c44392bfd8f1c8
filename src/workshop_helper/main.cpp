// velmora-workshop: the Workshop helper program. The launcher starts it for each provisioning
// run, writes the request on its standard input and reads its reports on its standard output
// (steam/workshop/helper_records.hpp). The Steam client library is loaded here, in a process of
// its own, so that its crash, its exit or a call that never returns ends this program and never
// the launcher.

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/helper_output.hpp"
#include "steam/workshop/helper_records.hpp"
#include "steam/workshop/workshop_run.hpp"

namespace {

// Far more than the work list of any server: 20 digits and a word per mod.
constexpr std::size_t requestLimit = 16 * 1024 * 1024;

}  // namespace

int main() {
    using namespace velmora;
    platform::HelperOutput output = platform::HelperOutput::claim();
    auto report = [&output](const HelperRecord& record) {
        // Nobody reads any more: the launcher has gone, and so does this run.
        if (!output.write(formatRecord(record))) {
            std::_Exit(1);
        }
    };
    report(HelloRecord{helperExchangeVersion});

    std::optional<std::string> text = platform::readStandardInput(requestLimit);
    Result<HelperRequest> request =
        text ? parseRequest(*text)
             : Result<HelperRequest>(Failure{"запрос не прочитан", ErrorKind::io});
    if (!request) {
        report(FailedRecord{
            Failure{"Помощник загрузки модов не понял запрос лаунчера: " + request.error(),
                    request.failure().kind}});
        return 2;
    }
    WorkshopRunHooks hooks;
    hooks.now = [] { return std::chrono::steady_clock::now(); };
    hooks.pause = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
    hooks.report = report;
    hooks.freeSpace = volumeFreeSpace;
    if (request->unsubscribe.empty()) {
        runProvisioning(*request, hooks);
    } else {
        runUnsubscribe(*request, hooks);
    }
    return 0;
}
