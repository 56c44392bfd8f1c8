#include "page_records.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/bound_methods.hpp"

namespace velmora {
namespace {

TEST(PageRecords, TheModuleInTheTreeIsWhatTheBackEndGenerates) {
    const std::filesystem::path file =
        std::filesystem::path(VELMORA_SOURCE_DIR) / "frontend" / "src" / "records.ts";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << file;
    const std::string inTree{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(inTree, pageRecordsModule())
        << "frontend/src/records.ts disagrees with the back end's records or bound methods; run "
           "`cmake --build --preset dev --target page_records` and commit the result";
}

TEST(PageRecords, DescribeTheRecordsAndMethodsAsTheyTravel) {
    const std::string module = pageRecordsModule();
    for (const char* expected : {
             "export interface ServerStatus {\n  label: string\n",
             "  badge?: string\n",
             "  mods?: ModInfo[]\n",
             "  news: NewsItem[] | null\n",
             "    mods: 'ModInfo[]?',\n",
             "    news: 'NewsItem[]|null',\n",
             "  LaunchGame: { args: [string, number, string, ModInfo[] | null]; result: void }\n",
             "  GetServers: { arity: 0, result: 'ServerStatus[]' },\n",
             "  pending?: boolean\n",
             "export interface ListProgress {\n  active: boolean\n  servers: ServerStatus[]\n"
             "  earlierVisitAt: number\n}\n",
             "  GetListProgress: { arity: 0, result: 'ListProgress' },\n",
             "  GetUpdateProgress: { arity: 0, result: 'UpdateProgress' },\n",
             "  SetDiscordActivity: { arity: 1, result: 'void' },\n",
             "export interface ServerRules {\n  mods: ModInfo[]\n  dlc: string[]\n",
             "    dlc: 'string[]',\n",
             "  GetServerRules: { args: [string, number]; result: ServerRules }\n",
             "  GetServerRules: { arity: 2, result: 'ServerRules' },\n",
         }) {
        EXPECT_NE(module.find(expected), std::string::npos) << expected;
    }
    // The manifest is read from the community, never sent to the page.
    EXPECT_EQ(module.find("Manifest"), std::string::npos);
}

}  // namespace
}  // namespace velmora
