#include "core/url.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Url, SplitsByTheGenericSyntax) {
    struct Case {
        const char* text;
        const char* scheme;
        bool hasAuthority;
        bool hasUserinfo;
        const char* host;
        const char* port;
        const char* path;
    };
    const Case cases[] = {
        {"HTTPS://Example.org:8443/a/b?q=1#top", "https", true, false, "Example.org", "8443",
         "/a/b"},
        {"https://user:pass@host/", "https", true, true, "host", "", "/"},
        {"https://evil.example@good.example/", "https", true, true, "good.example", "", "/"},
        {"https://[::1]:8443", "https", true, false, "[::1]", "8443", ""},
        {"https://", "https", true, false, "", "", ""},
        {"https:///path", "https", true, false, "", "", "/path"},
        {"http:example.org", "http", false, false, "", "", "example.org"},
        {"C:/Windows/System32/calc.exe", "c", false, false, "", "", "/Windows/System32/calc.exe"},
        {"ms-msdt:/id PCWDiagnostic", "ms-msdt", false, false, "", "", "/id PCWDiagnostic"},
        {"ssh://-oProxyCommand=calc/x", "ssh", true, false, "-oProxyCommand=calc", "", "/x"},
        {"//example.org/x", "", true, false, "example.org", "", "/x"},
        {"/only/a/path", "", false, false, "", "", "/only/a/path"},
        {"1http://example.org", "", false, false, "", "", "1http://example.org"},
        {"a/b:c", "", false, false, "", "", "a/b:c"},
    };
    for (const Case& c : cases) {
        const std::optional<Url> url = parseUrl(c.text);
        ASSERT_TRUE(url.has_value()) << c.text;
        EXPECT_EQ(url->scheme, c.scheme) << c.text;
        EXPECT_EQ(url->hasAuthority, c.hasAuthority) << c.text;
        EXPECT_EQ(url->hasUserinfo, c.hasUserinfo) << c.text;
        EXPECT_EQ(url->host, c.host) << c.text;
        EXPECT_EQ(url->port, c.port) << c.text;
        EXPECT_EQ(url->path, c.path) << c.text;
    }
    const Url full = *parseUrl("https://h/p?q#f");
    EXPECT_EQ(full.query, "q");
    EXPECT_EQ(full.fragment, "f");
    for (const char* invalid :
         {"https://host:80x/", "https://host:1:2/", "https://[::1/", "https://[::1]x/"}) {
        EXPECT_FALSE(parseUrl(invalid).has_value()) << invalid;
    }
}

// The examples of RFC 3986, section 5.4.
TEST(Url, ResolvesReferencesAsTheStandardDoes) {
    const Url base = *parseUrl("http://a/b/c/d;p?q");
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {";x", "http://a/b/c/;x"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"https://other:8443/x/../y", "https://other:8443/y"},
    };
    for (const auto& [reference, expected] : cases) {
        EXPECT_EQ(resolveUrl(base, *parseUrl(reference)).text(), expected) << reference;
    }
}

}  // namespace
}  // namespace velmora
