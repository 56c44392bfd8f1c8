/*
 * Runs the check command as an admin would, against an HTTP community on loopback and fake game
 * servers, and compares its findings, exit status and printed text with what each manifest should
 * give. A test publishes a manifest and, where needed, an update file on the community, then runs
 * the command through check(), or through found() for the JSON report. The last test calls the
 * update check directly, without a manifest, to go through many combinations of checksum,
 * signature, key and reply. The update file, its signatures and the public key are read from
 * beside the test binary.
 */
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "check/update_findings.hpp"
#include "cli_outcome.hpp"
#include "community_fixture.hpp"
#include "core/utf8.hpp"
#include "fake_a2s_server.hpp"
#include "platform/executable_path.hpp"
#include "platform/read_regular_file.hpp"
#include "platform/sha256.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testsupport::FakeA2SScript;
using testsupport::FakeA2SServer;
using testsupport::Reply;

// What the test build made beside this binary: an update file, the keys and its signatures.
fs::path beside(const std::string& name) {
    return platform::executablePath()->parent_path() / name;
}

// Reads at most 1 MiB. A failed read is recorded with EXPECT, since ASSERT cannot be used in a
// function that returns a value, and gives an empty string.
std::string readBeside(const std::string& name) {
    Result<std::string> text = platform::readRegularFile(beside(name), 1 << 20);
    EXPECT_TRUE(text.ok()) << name << ": " << text.error();
    return text ? *text : std::string();
}

// The check as an admin runs it, against the one loopback community of this process and fake
// game servers.
class CheckCli : public CommunityTest {
  protected:
    void SetUp() override {
        CommunityTest::SetUp();
        // A fatal failure in the base SetUp() only leaves that function. Without this check the
        // set-up would go on with a community that may not have started.
        if (HasFatalFailure()) {
            return;
        }
        update = readBeside("check_update.bin");
        ASSERT_FALSE(update.empty());
    }

    // `velmora check` against the community, with `more` after it.
    Outcome check(std::vector<std::string> more = {}) {
        std::vector<std::string> arguments{"check", "--site", community->baseUrl()};
        // The CA file is passed only if the community has one, so the same tests work whether or
        // not the site needs its own CA.
        if (!community->caFile().empty()) {
            arguments.insert(arguments.end(), {"--ca-file", community->caFile().string()});
        }
        arguments.insert(arguments.end(), more.begin(), more.end());
        return velmora(arguments);
    }

    // The findings of a JSON check, as "code path", and its exit status.
    std::pair<int, std::multiset<std::string>> found(std::vector<std::string> more = {}) {
        // The report is parsed with exceptions turned off, so output that is not JSON fails the
        // test along with the text that was printed. A multiset ignores the order of findings but
        // still notices one reported twice.
        more.push_back("--json");
        const Outcome outcome = check(more);
        std::multiset<std::string> codes;
        const nlohmann::json report = nlohmann::json::parse(outcome.out, nullptr, false);
        EXPECT_FALSE(report.is_discarded()) << outcome.out << outcome.err;
        if (!report.is_discarded()) {
            for (const nlohmann::json& finding : report["findings"]) {
                // A finding without a path keeps the space after its code, which is why some
                // expected entries end in one, such as "not-json ".
                codes.insert(finding["code"].get<std::string>() + " " +
                             finding["path"].get<std::string>());
            }
        }
        return {outcome.status, codes};
    }

    void publish(const nlohmann::json& manifest) {
        community->setReply("/launcher.json", {.body = manifest.dump()});
    }

    std::string url(const std::string& path) const { return community->baseUrl() + path; }

    std::string update;  // the file the manifest offers as the new launcher
};

nlohmann::json server(const std::string& label, std::uint16_t query,
                      nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json entry = {{"label", label},
                            {"category", "Test"},
                            {"host", "127.0.0.1"},
                            {"port", 2302},
                            {"query", query}};
    entry.update(extra);
    return entry;
}

TEST_F(CheckCli, EveryFindingAgainstTheManifestTheServersAndTheUpdate) {
    FakeA2SScript clean;
    clean.rules.mods = {{.id = 1559212036, .name = "CF"}};
    FakeA2SScript otherPort;
    // The manifest entry keeps the default port 2302, so the server's own 2402 gives
    // game-port-differs.
    otherPort.info.gamePort = 2402;
    FakeA2SScript mods;
    // Compared with the manifest's list, CF matches, Trader is on the server only, and
    // BaseBuilding has the same name but ends in 3 where the manifest's id ends in 2. The
    // manifest's Old Map is missing here, which gives mod-not-on-server.
    mods.rules.mods = {{.id = 1559212036, .name = "CF"},
                       {.id = 3333333333, .name = "Trader"},
                       {.id = 2222222223, .name = "BaseBuilding"},
                       {.id = 0, .name = "Private pack"}};
    FakeA2SScript dlcAndPassword;
    dlcAndPassword.rules.dlcFlags = 0x1;
    dlcAndPassword.info.passworded = true;
    FakeA2SScript noModList;
    // The length is given because the reply contains zero bytes, and a string built from the bare
    // literal would stop at the first of them.
    noModList.rulesReply = std::string("\xFF\xFF\xFF\xFF\x45\x00\x00", 7);
    // The order of the scripts fixes the ports used in the manifest below. ports[0] serves both
    // the clean entry and the one with typos.
    FakeA2SServer servers("127.0.0.1", {clean, otherPort, mods, dlcAndPassword, noModList});
    const std::vector<std::uint16_t>& ports = servers.ports();

    const nlohmann::json cf = {{"id", "1559212036"}, {"name", "CF"}};
    publish({
        {"verison", "1.5.0"},
        {"version", "1.5.0"},
        {"download_url", url("/files/velmora-launcher.exe")},
        {"sha256", "not a checksum"},
        {"servers",
         {server("Clean", ports[0], {{"mods", {cf}}}),
          server("Other port", ports[1], {{"badge", "PvP"}, {"badgeColor", "purpel"}}),
          server("Mods", ports[2],
                 {{"mods",
                   {cf,
                    {{"id", "1111111111"}, {"name", "Old Map"}},
                    {{"id", "2222222222"}, {"name", "BaseBuilding"}}}}}),
          server("DLC", ports[3]), server("Silent", testsupport::portNobodyListensOn()),
          server("No mod list", ports[4]),
          server("Typos", ports[0],
                 {{"host", "play server"}, {"prot", 2402}, {"mods", {{{"id", "15592l2036"}}}}})}},
    });
    community->setReply("/files/velmora-launcher.exe",
                        {.status = 404, .reason = "Not Found", .body = "gone"});

    const auto [status, codes] = found();
    EXPECT_EQ(status, 1);
    // The clean server, servers[0], appears nowhere in this list. The fifteen entries are also the
    // total that the printed report must end with.
    EXPECT_EQ(codes, (std::multiset<std::string>{
                         "unknown-key verison",
                         "bad-badge-color servers[1].badgeColor",
                         "game-port-differs servers[1].port",
                         "mod-missing-in-manifest servers[2].mods",
                         "mod-id-differs servers[2].mods[2].id",
                         "mod-not-on-server servers[2].mods[1]",
                         "dlc-without-badge servers[3].badge",
                         "passworded servers[3]",
                         "not-answering servers[4].query",
                         "rules-unreadable servers[5].mods",
                         "unknown-key servers[6].prot",
                         "bad-host servers[6].host",
                         "bad-mod-id servers[6].mods[0].id",
                         "bad-sha256 sha256",
                         "download-status download_url",
                     }));

    // The same for a person: one block per server that has something to say, in their order.
    const Outcome table = check();
    EXPECT_EQ(table.status, 1);
    // The newlines on both sides make each search match a whole heading line, not the same word
    // inside a finding's text.
    const std::size_t manifestAt = table.out.find("\nМанифест\n");
    const std::size_t modsAt = table.out.find("\nСервер «Mods» · 127.0.0.1:2302\n");
    const std::size_t updateAt = table.out.find("\nОбновление\n");
    EXPECT_NE(manifestAt, std::string::npos) << table.out;
    EXPECT_LT(manifestAt, modsAt) << table.out;
    EXPECT_LT(modsAt, updateAt) << table.out;
    EXPECT_EQ(table.out.find("Сервер «Clean»"), std::string::npos) << "nothing to say of it";
    const std::size_t password =
        table.out.find("Сервер закрыт паролем, а лаунчер не передаёт игре пароль\n");
    // The position has to be valid before it is used: from npos, rfind would pick the last line of
    // the report and the next check would look at the wrong one.
    ASSERT_NE(password, std::string::npos) << table.out;
    // Takes the first 13 characters of the line with the password finding, to show that the line
    // opens with its path: two spaces, the ten characters of servers[3] and one space.
    EXPECT_EQ(table.out.substr(table.out.rfind('\n', password) + 1, 13), "  servers[3] ");
    EXPECT_TRUE(table.out.ends_with("\nЗамечаний: 15\n")) << table.out;
}

TEST_F(CheckCli, ACommunityAsTheLauncherWantsItHasNothingToSay) {
    FakeA2SScript modded;
    // The name and the id are both written differently in the manifest, as CF and with a leading
    // zero. Neither may give a finding, since the id is the same number.
    modded.rules.mods = {{.id = 1559212036, .name = "Community Framework"}};
    // The same flag that gives dlc-without-badge in the test above is silent here, because the
    // entry carries the badge Livonia.
    modded.rules.dlcFlags = 0x1;
    FakeA2SServer servers("127.0.0.1", {modded});
    const std::string sha256 = *platform::sha256OfFile(beside("check_update.bin"));
    const nlohmann::json manifest = {
        {"version", "1.5.0"},
        {"download_url", url("/files/velmora-launcher.exe")},
        {"sha256", sha256},
        {"signature", readBeside("check_update.sig.b64")},
        {"servers",
         {server("Modded", servers.ports()[0],
                 {{"badge", "Livonia"},
                  {"badgeColor", "rgb(168 85 247)"},
                  {"mods", {{{"id", "01559212036"}, {"name", "CF"}}}}})}},
        {"news", {{{"date", "2026-12-01"}, {"title", "Вайп"}, {"body", "…"}}}},
    };
    publish(manifest);
    community->setReply("/files/velmora-launcher.exe", {.body = update});

    const Outcome asked = check();
    EXPECT_EQ(asked.status, 0) << asked.out;
    EXPECT_EQ(asked.out, "Проверка манифеста " + url("/launcher.json") + "\n\nЗамечаний нет\n");
    // The plain check asks for the update exactly once. This has to be counted before the run with
    // --download, which requests the file again.
    EXPECT_EQ(community->requestCount("/files/velmora-launcher.exe"), 1u);

    const Outcome downloaded =
        check({"--download", "--update-key", readBeside("check-key.pub.b64")});
    EXPECT_EQ(downloaded.status, 0) << downloaded.out << downloaded.err;
    EXPECT_EQ(downloaded.err, "");

    const fs::path file = fs::temp_directory_path() / "velmora-check-launcher.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the command reads it.
    std::ofstream(file, std::ios::binary) << manifest.dump();
    // The update is still asked for on the site, so its CA goes along.
    std::vector<std::string> fromFileArguments{"check", "--file", pathToUtf8(file)};
    if (!community->caFile().empty()) {
        fromFileArguments.insert(fromFileArguments.end(),
                                 {"--ca-file", community->caFile().string()});
    }
    const Outcome fromFile = velmora(fromFileArguments);
    // EXPECT lets the test go on after a mismatch, so the file is still removed from the temporary
    // directory.
    EXPECT_EQ(fromFile.status, 0) << fromFile.out;
    EXPECT_TRUE(fromFile.out.starts_with("Проверка манифеста " + pathToUtf8(file) + "\n"));
    fs::remove(file);
}

TEST_F(CheckCli, TheManifestAsTheLauncherGetsIt) {
    struct Case {
        const char* what;
        Reply reply;
        std::multiset<std::string> found;
    };
    // The long body is valid JSON of a little over 1 MiB, yet it is expected to give two findings,
    // too long and not JSON. A null list of servers counts as having none.
    const Case cases[] = {
        {"an error page",
         {.status = 500, .reason = "Internal Server Error", .body = "oops"},
         {"manifest-status "}},
        {"not JSON", {.body = R"({"servers": [)"}, {"not-json "}},
        {"longer than the launcher reads",
         {.body = R"({"servers": [], "news": ")" + std::string(1 << 20, 'x') + R"("})"},
         {"manifest-too-long ", "not-json "}},
        {"no servers", {.body = R"({"servers": null})"}, {"no-servers servers"}},
    };
    for (const Case& c : cases) {
        community->setReply("/launcher.json", c.reply);
        const auto [status, codes] = found();
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(codes, c.found) << c.what;
    }

    // No CA file is passed here, and the run must end in a finding that the manifest was not
    // received.
    const Outcome untrusted = velmora({"check", "--site", community->untrustedBaseUrl()});
    EXPECT_EQ(untrusted.status, 1);
    EXPECT_NE(untrusted.out.find("Манифест не получен: "), std::string::npos) << untrusted.out;

    const Outcome missing = velmora({"check", "--file", "no such launcher.json"});
    EXPECT_EQ(missing.status, 1);
    // A finding about the whole manifest has an empty path, which the printed report shows as
    // (документ).
    EXPECT_NE(missing.out.find("(документ)  Манифест не получен: "), std::string::npos)
        << missing.out;
}

TEST_F(CheckCli, TheUpdateAsTheLauncherWouldTakeIt) {
    const std::string key = readBeside("check-key.pub.b64");
    const std::string signature = readBeside("check_update.sig.b64");
    const std::string otherSignature = readBeside("check_update_other.sig.b64");
    const std::string sha256 = *platform::sha256OfFile(beside("check_update.bin"));
    community->setReply("/framed", {.body = update});
    // Without framing the reply does not say where it ends, so a cut connection looks the same as
    // a whole file.
    community->setReply("/unframed", {.body = update, .framing = Reply::Framing::none});
    community->setReply("/missing", {.status = 404, .reason = "Not Found"});

    struct Case {
        const char* what;
        std::string path;  // on the community, or a whole address
        // nullopt stands for a manifest without the field, which is not the same as a field with
        // an empty or wrong value.
        std::optional<std::string> sha256;
        std::optional<std::string> signature;
        std::string key;
        bool download;
        std::vector<std::string> found;
    };
    // The unframed file shows the difference between the two modes. Asked about, it gives a
    // finding unless a checksum or a signature with its key can prove it whole; downloaded with
    // neither, it is refused.
    const Case cases[] = {
        {"asked: nothing to say", "/framed", std::nullopt, std::nullopt, "", false, {}},
        {"asked: an end that cannot be told, nothing to prove the file whole",
         "/unframed",
         std::nullopt,
         std::nullopt,
         "",
         false,
         {"download-size-unknown"}},
        {"asked: a checksum proves it whole", "/unframed", sha256, std::nullopt, "", false, {}},
        {"asked: a key proves it whole", "/unframed", std::nullopt, signature, key, false, {}},
        {"asked: an error", "/missing", std::nullopt, std::nullopt, "", false, {"download-status"}},
        {"not https",
         "http://127.0.0.1/launcher.exe",
         std::nullopt,
         std::nullopt,
         "",
         false,
         {"download-url-not-https"}},
        {"nobody answers",
         "https://127.0.0.1:1/launcher.exe",
         std::nullopt,
         std::nullopt,
         "",
         false,
         {"download-unreachable"}},
        {"a key and no signature",
         "/framed",
         std::nullopt,
         std::nullopt,
         key,
         false,
         {"no-signature"}},
        {"downloaded: all verified", "/framed", sha256, signature, key, true, {}},
        {"downloaded: another file's checksum",
         "/framed",
         std::string(64, '0'),
         signature,
         key,
         true,
         {"sha256-mismatch"}},
        {"downloaded: signed with another key",
         "/framed",
         sha256,
         otherSignature,
         key,
         true,
         {"signature-mismatch"}},
        {"downloaded: a key and no signature, the checksum still judged",
         "/framed",
         std::string(64, 'f'),
         std::nullopt,
         key,
         true,
         {"no-signature", "sha256-mismatch"}},
        {"downloaded: an end that cannot be told",
         "/unframed",
         std::nullopt,
         std::nullopt,
         "",
         true,
         {"download-refused"}},
        {"downloaded: an error",
         "/missing",
         std::nullopt,
         std::nullopt,
         "",
         true,
         {"download-status"}},
    };
    for (const Case& c : cases) {
        check::UpdateToCheck asked;
        // A path that begins with a slash is put on the community's address; anything else is
        // already a whole address, such as the http one.
        asked.downloadUrl = c.path.starts_with("/") ? url(c.path) : c.path;
        asked.sha256 = c.sha256;
        asked.signature = c.signature;
        asked.caFile = community->caFile();
        asked.options.publicKey = c.key;
        asked.options.timeLimit = std::chrono::seconds(60);
        asked.download = c.download;
        // A vector, unlike the multiset in found(), so the order counts too: no-signature has to
        // come before sha256-mismatch.
        std::vector<std::string> codes;
        for (const check::Finding& finding : check::updateFindings(asked)) {
            codes.push_back(finding.code);
        }
        EXPECT_EQ(codes, c.found) << c.what;
    }

    check::UpdateToCheck large;
    large.downloadUrl = url("/framed");
    large.caFile = community->caFile();
    // One byte less than the file, the closest limit that must still refuse it. The same limit
    // gives download-too-large when the site is only asked and download-refused when the file is
    // fetched.
    large.options.sizeLimit = update.size() - 1;
    const std::vector<check::Finding> tooLarge = check::updateFindings(large);
    // The size is asserted first because the next line indexes the first finding.
    ASSERT_EQ(tooLarge.size(), 1u);
    EXPECT_EQ(tooLarge[0].code, "download-too-large");
    large.download = true;
    const std::vector<check::Finding> refused = check::updateFindings(large);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].code, "download-refused");
    // The limit is shown in whole MiB. The update was read with a bound of 1048576 bytes, so the
    // limit here is at most 1048575, which rounds down to 0.
    EXPECT_EQ(refused[0].text,
              "Файл по download_url лаунчер не примет: обновление отклонено: "
              "файл больше 0 МиБ");
}

}  // namespace
}  // namespace velmora
