/*
 * Tests how a request's path is matched to a file embedded in the program, and what the page's
 * content security policy says. The match is exact against a small table, so whatever is not
 * spelled like an entry gets a null pointer. The policy is checked as text, by searching for the
 * directives it must hold and for a word it must not.
 */
#include "shell/page_files.hpp"

#include <array>

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

TEST(PageFiles, ServesOnlyTheEmbeddedFiles) {
    // Entries carry no leading slash, but requests do, and just one is taken off: "//index.html"
    // leaves "/index.html", which is no entry.
    const std::array<PageFile, 2> files{{
        {"index.html", "text/html; charset=utf-8", "<!doctype html>"},
        {"assets/index-1.js", "text/javascript; charset=utf-8", "export {}"},
    }};
    struct Case {
        const char* path;
        const char* served;
    };
    // Paths are neither decoded nor normalised: "%69" is an escaped "i" and "assets/../" would
    // lead back to the index, yet both find nothing.
    const Case cases[] = {
        {"/", "index.html"},
        {"", "index.html"},
        {"/index.html", "index.html"},
        {"/assets/index-1.js", "assets/index-1.js"},
        {"/assets/../index.html", nullptr},
        {"/assets/%69ndex-1.js", nullptr},
        {"/assets/", nullptr},
        {"index.html", nullptr},
        {"//index.html", nullptr},
        {"/missing.css", nullptr},
    };
    for (const Case& c : cases) {
        const PageFile* file = findPageFile(files, c.path);
        if (c.served == nullptr) {
            EXPECT_EQ(file, nullptr) << c.path;
        } else {
            ASSERT_NE(file, nullptr) << c.path;
            EXPECT_EQ(file->path, c.served) << c.path;
        }
    }
}

TEST(PageFiles, PolicyAllowsOnlyThePageOwnScriptsAndStyles) {
    const std::string_view policy = contentSecurityPolicy;
    EXPECT_NE(policy.find("script-src 'self'"), std::string_view::npos);
    EXPECT_NE(policy.find("style-src 'self'"), std::string_view::npos);
    EXPECT_NE(policy.find("img-src 'self' data:"), std::string_view::npos);
    // One search covers 'unsafe-inline' and 'unsafe-eval' in all directives at once.
    EXPECT_EQ(policy.find("unsafe"), std::string_view::npos);
}

}  // namespace
}  // namespace velmora::shell
