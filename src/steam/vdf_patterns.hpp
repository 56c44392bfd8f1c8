#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The three expressions that read Steam's text files, as exact matchers of their own: each
// finds the same matches as the expression with leftmost-first semantics, in one pass over the
// text whatever it holds (a backtracking engine, std::regex among them, takes quadratic time or
// overflows its stack on a long run of white space or on unclosed blocks). White space (`\s`)
// is tab, line feed, form feed, carriage return and space.

// `"path"\s+"((?:[^"\\]|\\.)+)"`, where `.` is any character: the library folders of
// libraryfolders.vdf, whose quoted values hold escapes as Steam writes them (`\\` for a
// backslash, `\"` for a quote).
struct LibraryPathPattern {
    // Group 1 of every non-overlapping match, in file order, as written, escapes included.
    std::vector<std::string_view> findAll(std::string_view text) const;
};
inline constexpr LibraryPathPattern libraryPathPattern;

// A quoted VDF value as Steam meant it: `\\` stands for a backslash and `\"` for a quote; any
// other backslash stands for itself. So a pair of backslashes becomes one, a run of three
// becomes two and a run of four becomes two.
std::string vdfUnescape(std::string_view value);

// `"(7656\d{10,})"\s*\{([^}]*)\}`: the account blocks of loginusers.vdf.
struct AccountBlock {
    std::string_view id;    // group 1
    std::string_view body;  // group 2: everything up to the first closing brace
};
struct AccountBlockPattern {
    std::vector<AccountBlock> findAll(std::string_view text) const;
};
inline constexpr AccountBlockPattern accountBlockPattern;

// The value of the first match of `"KEY"\s*"([^"]*)"` in a block's body, or empty text. The key
// is matched as written, with its letter case.
std::string vdfField(std::string_view body, std::string_view key);

}  // namespace velmora
