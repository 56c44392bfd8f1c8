/*
 * Checks how a finished check is shown and how its command line is read. One hand-made report goes
 * through both reportTable() and reportJson(), which must arrange the findings alike but treat
 * control characters differently. The command is then tested twice: parseCheckCommand() directly
 * for the values it fills in, and cli::run() for the exit status and messages of wrong command
 * lines.
 */
#include "check/check_report.hpp"

#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "check/check_command.hpp"
#include "cli.hpp"

namespace velmora::check {
namespace {

// Pass no server for findings about the document or the update; otherwise the number is an index
// into the report's servers.
Finding found(Finding::Group group, std::optional<std::size_t> server, std::string code,
              std::string path, std::string text) {
    Finding finding;
    finding.group = group;
    finding.server = server;
    finding.code = std::move(code);
    finding.path = std::move(path);
    finding.text = std::move(text);
    return finding;
}

// Mixes the groups and the servers on purpose, so that a renderer that merely keeps the given
// order fails. An escape byte sits in one label and in one finding text to show what each output
// does with it.
CheckReport sampleReport() {
    CheckReport report;
    report.source = "https://community.example/launcher.json";
    ServerStatus first;
    first.Label = "Velmora #1";
    first.Host = "play.community.example";
    first.Port = 2302;
    ServerStatus second;
    second.Label = "Velmora\x1b[2J #2";
    second.Host = "203.0.113.7";
    second.Port = 2402;
    report.servers = {first, second};
    // In the order a check finds them: the document, then the servers, the update meanwhile.
    report.findings = {
        found(Finding::Group::server, 1, "passworded", "servers[1]", "Пароль"),
        found(Finding::Group::update, std::nullopt, "download-status", "download_url",
              "Ответ «404 Not\x1b[31m Found»"),
        found(Finding::Group::manifest, std::nullopt, "unknown-key", "verison", "Ключ"),
        found(Finding::Group::server, 0, "bad-port", "servers[0].port", "Порт"),
        found(Finding::Group::manifest, std::nullopt, "manifest-too-long", "", "Длинный"),
        found(Finding::Group::server, 1, "game-port-differs", "servers[1].port", "Другой порт"),
    };
    return report;
}

TEST(CheckReport, ATableGroupedByServerOneLinePerFinding) {
    // Sections run manifest, servers by index, update, and findings within a section keep their
    // given order: "verison" stays before the document-wide one. The path column is as wide as the
    // longest path in the whole report, 15 characters for "servers[0].port", plus a gap of two, so
    // sections line up with each other. An empty path is shown as "(документ)".
    EXPECT_EQ(reportTable(sampleReport()),
              "Проверка манифеста https://community.example/launcher.json\n"
              "\n"
              "Манифест\n"
              "  verison          Ключ\n"
              "  (документ)       Длинный\n"
              "\n"
              "Сервер «Velmora #1» · play.community.example:2302\n"
              "  servers[0].port  Порт\n"
              "\n"
              "Сервер «Velmora?[2J #2» · 203.0.113.7:2402\n"
              "  servers[1]       Пароль\n"
              "  servers[1].port  Другой порт\n"
              "\n"
              "Обновление\n"
              "  download_url     Ответ «404 Not\uFFFD[31m Found»\n"
              "\n"
              "Замечаний: 6\n");

    // Without findings there are no section headings and no zero count, just one sentence.
    CheckReport clean;
    clean.source = "launcher.json";
    EXPECT_EQ(reportTable(clean), "Проверка манифеста launcher.json\n\nЗамечаний нет\n");
}

TEST(CheckReport, JsonForScriptsInTheTablesOrder) {
    // Parsing the output back makes the comparison independent of key order and spacing.
    const nlohmann::json report = nlohmann::json::parse(reportJson(sampleReport()));
    EXPECT_EQ(report["source"], "https://community.example/launcher.json");
    EXPECT_EQ(report["count"], 6);
    const nlohmann::json& findings = report["findings"];
    ASSERT_EQ(findings.size(), 6u);
    // Comparing the whole object also proves that a manifest finding carries no server or label
    // key.
    EXPECT_EQ(findings[0], nlohmann::json::parse(
                               R"({"group":"manifest","code":"unknown-key","path":"verison",
                                   "text":"Ключ"})"));
    // The two manifest findings take places 0 and 1, so the servers start at 2.
    EXPECT_EQ(findings[2]["group"], "server");
    EXPECT_EQ(findings[2]["server"], 0);
    EXPECT_EQ(findings[2]["label"], "Velmora #1");
    EXPECT_EQ(findings[3]["server"], 1);
    EXPECT_EQ(findings[3]["label"], "Velmora\x1b[2J #2") << "data for scripts stays as it was";
    EXPECT_EQ(findings[5]["code"], "download-status");
    // The key is left out rather than set to null, so scripts can test for its presence.
    EXPECT_FALSE(findings[5].contains("server"));
}

TEST(CheckCommand, ReadsItsOptionsAndRefusesAWrongCommandLine) {
    cli::Options global;
    global.site = "https://site.example";
    // No arguments of its own are needed when the global options already name a site.
    Result<cli::CheckCommand> plain = cli::parseCheckCommand({}, global);
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(plain->input.settings.siteBaseURL, "https://site.example");
    EXPECT_FALSE(plain->json);
    EXPECT_FALSE(plain->input.download);
    EXPECT_EQ(plain->input.manifest.bodyLimit, 1'048'576u) << "the launcher's own limits";
    EXPECT_EQ(plain->input.queries.attempts, 3);

    const std::vector<std::string> all{
        "--site", "https://other.example", "--json", "--download", "--ca-file",
        "ca.pem", "--update-key",          "MFkw"};
    // With empty global options, the command's own --site is enough.
    Result<cli::CheckCommand> full = cli::parseCheckCommand(all, {});
    ASSERT_TRUE(full.ok()) << full.error();
    EXPECT_EQ(full->input.settings.siteBaseURL, "https://other.example");
    EXPECT_EQ(full->input.settings.caFile, std::filesystem::path("ca.pem"));
    EXPECT_TRUE(full->json);
    EXPECT_TRUE(full->input.download);
    EXPECT_EQ(full->input.update.publicKey, "MFkw");

    const std::vector<std::string> fromFile{"--file", "launcher.json"};
    // A site among the global options does not clash with --file; only --site and --file given
    // together to the command are refused, as the first wrong case shows.
    Result<cli::CheckCommand> file = cli::parseCheckCommand(fromFile, global);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file->input.file, std::filesystem::path("launcher.json"));

    struct Case {
        std::vector<std::string> arguments;
        const char* problem;
    };
    const Case wrong[] = {
        {{"check", "--site", "https://a", "--file", "b"}, "укажите либо --site, либо --file"},
        {{"check", "--file"}, "у параметра --file нет значения"},
        {{"check", "--fast"}, "неизвестный параметр --fast"},
        {{"check", "launcher.json"}, "неизвестный параметр launcher.json"},
        {{"check", "--update-key", "not base64!"}, "ключ обновления в --update-key — не Base64"},
    };
    // These go through cli::run() because the exit status and the usage text are produced there,
    // not by the parser alone.
    for (const Case& c : wrong) {
        std::ostringstream out, err;
        // The factory must not be called at all for a wrong check command. ADD_FAILURE records the
        // breach without stopping, so a value still has to be returned.
        const int status = cli::run(c.arguments, out, err, [](const cli::Options&) {
            ADD_FAILURE() << "a check needs no App";
            return AppServices{};
        });
        EXPECT_EQ(status, 2) << c.problem;
        // The closing newline in the prefix ensures the message is the complete first line, with
        // the usage following it.
        EXPECT_TRUE(err.str().starts_with("velmora: " + std::string(c.problem) + "\n"))
            << err.str();
        EXPECT_NE(err.str().find("check [--site URL | --file ПУТЬ]"), std::string::npos);
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
}  // namespace velmora::check
