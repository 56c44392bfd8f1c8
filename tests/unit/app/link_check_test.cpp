#include "app/link_check.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(LinkCheck, OpensOnlyWebPagesOverHttps) {
    struct Case {
        const char* link;
        bool opened;
    };
    const Case cases[] = {
        {"https://discord.gg/velmora", true},
        {"https://127.0.0.1:8443/telegram?x=1#top", true},
        {"HTTPS://Example.org/path%20with%20space", true},
        {"https://[::1]:8443/", true},
        {"https://пример.рф/новости", true},
        {"http://127.0.0.1:8443/telegram", false},
        {"https://user@[::1]:8443/", false},
        {"https://user:password@example.org/", false},
        {"https://discord.gg@evil.example/", false},
        {"steam://connect/127.0.0.1:2302", false},
        {"steam://run/221100//-x", false},
        {"mailto:admin@example.org", false},
        {"tg://resolve?domain=velmora", false},
        {"C:/Windows/System32/calc.exe", false},
        {"c:/users/public/x.exe", false},
        {"smb://attacker.example/share/x.exe", false},
        {"shell:startup", false},
        {"ms-msdt:/id%20PCWDiagnostic", false},
        {"search-ms:query=x", false},
        {"ssh://-oProxyCommand=calc/x", false},
        {"https://[]/", false},
        {"", false},
        {"example.org/page", false},
        {"//example.org", false},
        {"1http://example.org", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"data:text/html,hi", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org/", false},
        {"https://", false},
        {"https:///path", false},
        {"http:example.org", false},
        {"https://user@:80/", false},
        {"https://example.org:80x/", false},
        {"https://[::1/", false},
        {"https://example.org/%zz", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n", false},
        {"https://example.org/\x7f", false},
        {"https://example.org/\xC2\x85", false},
        {"https://example.org/;rm", false},
        {"https://example.org/a|b", false},
        {"https://example.org/?a=1&b=2", false},
        {"https://example.org/$(id)", false},
        {"https://example.org/`id`", false},
        {"https://example.org/'x'", false},
        {"https://example.org/\"x\"", false},
        {"https://example.org/<x>", false},
        {"https://example.org/a\\b", false},
        {"https://exa\xE2\x80\x8Bmple.org/", false},
        {"https://example.org/\xE2\x80\xAEgpj.exe", false},
        {"https://example.org/\xEF\xBB\xBF", false},
        {"https://example.org/\xC2\xA0", false},
        {"https://example.org/\xE3\x80\x80", false},
        {"https://example.org/\xFF", false},
    };
    for (const Case& c : cases) {
        Status checked = checkOpenableLink(c.link);
        EXPECT_EQ(checked.ok(), c.opened) << c.link << (checked ? "" : ": " + checked.error());
    }
}

}  // namespace
}  // namespace velmora
