/*
 * Tests how what comes from the web view is held against the launcher's own origin and a secret
 * token. The script built by bridgeScript puts the token in front of each message; PageGate::read
 * checks the document's URL and that token, then returns the rest as a call or a drag. Navigation
 * is judged by the URL alone. The tests share a fixed token of 64 characters, the length
 * newBridgeToken gives, so they can spoil one character at a time.
 */
#include "shell/page_gate.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/text.hpp"
#include "shell/bridge_script.hpp"

namespace velmora::shell {
namespace {

const std::string token(64, 'a');

// The unequal pairs differ in length, in the last character and in the first, so a comparison that
// stops early or looks only at a prefix fails one of them. The first character differs by case
// alone, which counts too.
TEST(PageGate, SecretsCompareWholeAndExact) {
    EXPECT_TRUE(sameSecret("", ""));
    EXPECT_TRUE(sameSecret(token, token));
    EXPECT_FALSE(sameSecret(token, token.substr(1)));
    EXPECT_FALSE(sameSecret(token, token + "a"));
    std::string last = token;
    last.back() = 'b';
    EXPECT_FALSE(sameSecret(token, last));
    std::string first = token;
    first.front() = 'A';
    EXPECT_FALSE(sameSecret(token, first));
}

TEST(PageGate, TokensAreFreshHex) {
    // A set keeps one copy of equal tokens, so a single repeat among the eight would leave fewer
    // than eight entries.
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        Result<std::string> next = newBridgeToken();
        ASSERT_TRUE(next) << next.error();
        ASSERT_EQ(next->size(), 64u);
        for (char c : *next) {
            EXPECT_TRUE(isAsciiDigit(c) || (c >= 'a' && c <= 'f')) << *next;
        }
        seen.insert(*next);
    }
    EXPECT_EQ(seen.size(), 8u);
}

// The slash after the origin is part of the check: with a bare prefix, "velmora.localhost.example"
// and "velmora.localhost:8443" would pass as the launcher's page. The comparison is literal, so
// the same address in capitals is refused as well.
TEST(PageGate, OwnPageIsTheOriginFollowedByAPath) {
    PageGate gate("https://velmora.localhost", token);
    struct Case {
        const char* url;
        bool own;
        bool navigable;
    };
    // The two about: pages may be loaded but are not the launcher's own, and they must match
    // whole: "about:blank#x" is refused.
    const Case cases[] = {
        {"https://velmora.localhost/index.html", true, true},
        {"https://velmora.localhost/", true, true},
        {"https://velmora.localhost/assets/index-1.js?x#y", true, true},
        {"https://velmora.localhost", false, false},
        {"https://velmora.localhost.example/index.html", false, false},
        {"https://velmora.localhost:8443/index.html", false, false},
        {"http://velmora.localhost/index.html", false, false},
        {"HTTPS://VELMORA.LOCALHOST/index.html", false, false},
        {"https://example.com/https://velmora.localhost/", false, false},
        {"about:blank", false, true},
        {"about:srcdoc", false, true},
        {"about:blank#x", false, false},
        {"data:text/html,<p>hi</p>", false, false},
        {"blob:https://velmora.localhost/5f0c", false, false},
        {"javascript:alert(1)", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gate.isOwnPage(c.url), c.own) << c.url;
        EXPECT_EQ(gate.mayNavigate(c.url), c.navigable) << c.url;
    }
    EXPECT_EQ(gate.startPage(), "https://velmora.localhost/index.html");
}

TEST(PageGate, ReadsOnlyMessagesOfTheOwnPageWithTheToken) {
    PageGate gate("velmora://app", token);
    const std::string page = "velmora://app/index.html";
    const std::string call = R"({"id":1,"method":"WinClose","args":[]})";

    auto read = gate.read(page, token + call);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, PageMessage::Kind::call);
    EXPECT_EQ(read->call, call);

    // Only a remainder of exactly "drag" is a drag; other text after the token is passed on as a
    // call without being parsed here.
    read = gate.read(page, token + "drag");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, PageMessage::Kind::drag);

    // An empty call is still the page's; the dispatcher answers it with its own error.
    read = gate.read(page, token);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, PageMessage::Kind::call);
    EXPECT_EQ(read->call, "");

    std::string wrongToken = token;
    wrongToken[10] = 'b';
    EXPECT_FALSE(gate.read(page, wrongToken + call));
    // This message and the next two are shorter than the token, at 38, 63 and 0 characters, so the
    // gate must cope with text too short to hold one.
    EXPECT_FALSE(gate.read(page, call));
    EXPECT_FALSE(gate.read(page, token.substr(0, 63)));
    EXPECT_FALSE(gate.read(page, ""));
    EXPECT_FALSE(gate.read("https://example.com/", token + call));
    // A document that may be loaded still may not speak: about:srcdoc passes mayNavigate, but its
    // message is refused even with the right token.
    EXPECT_FALSE(gate.read("about:srcdoc", token + call));
    EXPECT_FALSE(gate.read("velmora://app.example/index.html", token + "drag"));
}

TEST(BridgeScript, HoldsTheTokenAndThePlatformTransportInsideItsClosure) {
    const std::string transport = "(settle, parse) => ({ post: () => 0, drag: () => 0 })";
    std::string script = bridgeScript(token, transport);
    // When the script declares a token, equal positions mean that its first declaration is the one
    // with this value in quotes.
    EXPECT_EQ(script.find("const token = \"" + token + "\";"), script.find("const token"));
    // The transport is an arrow function given as text; it needs its own parentheses before it can
    // be called on the spot.
    EXPECT_NE(script.find("const transport = (" + transport + ")(settle, parse);"),
              std::string::npos);
    // The token reaches only the transport's two post functions, never the page's globals.
    EXPECT_NE(script.find("transport.post(token + message)"), std::string::npos);
    EXPECT_NE(script.find("transport.drag(token + \"drag\")"), std::string::npos);
    EXPECT_EQ(script.find("window.token"), std::string::npos);
    EXPECT_NE(script.find("Object.defineProperty(window, \"velmora\""), std::string::npos);
    // The wrapping function matters: a const at the top level of a classic script can be read by
    // the page's other scripts, one inside a function cannot.
    EXPECT_TRUE(script.starts_with("(() => {"));
}

}  // namespace
}  // namespace velmora::shell
