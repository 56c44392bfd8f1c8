// Stands in for a launcher that updates itself twice in one run. Its services are made at
// start-up, as the launcher's are; then it asks for two updates from the community that
// VELMORA_TEST_SITE names (trusting VELMORA_TEST_CA) and writes what each returned, a line
// each, to the file VELMORA_TEST_RESULT names, which appears only when both are done.
#include <filesystem>
#include <fstream>

#include "app/community_services.hpp"
#include "platform/environment_variables.hpp"

int main() {
    using namespace velmora;
    auto setting = [](const char* name) {
        return platform::environmentVariable(name).value_or(std::string());
    };
    CommunitySettings settings{"1.4.0", setting("VELMORA_TEST_SITE"), "127.0.0.1",
                               "Tok3nTok3nTok3nTok3nTok3nTok3n12", setting("VELMORA_TEST_CA")};
    AppServices services = communityServices(settings);
    std::string results;
    for (int update = 0; update < 2; ++update) {
        Status status = services.performUpdate();
        results += (status ? std::string("ok") : status.error()) + "\n";
    }
    const std::filesystem::path result(setting("VELMORA_TEST_RESULT"));
    std::filesystem::path written = result;
    written += ".part";
    std::ofstream(written, std::ios::binary) << results;
    std::filesystem::rename(written, result);
    return 0;
}
