/*
 * Judges whether a piece of text can be a CSS colour by trying three shapes: a hex colour, a
 * function call, and a name in a table. A call has its arguments cut into words, the words classed
 * as tokens, and the token sequence held against the comma form or the space-separated form. Text
 * is trimmed and lower-cased once at the entry, and the helpers rely on that when they compare
 * words. Calls whose value cannot be worked out from the text are accepted before their arguments
 * are classed.
 */
#include "css_colour.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "core/text.hpp"

namespace velmora::check {
namespace {

// CSS Color 4's named colours, the two keywords that are colours, and the system colours with
// the deprecated ones the engines still take; sorted.
constexpr auto colourNames = std::to_array<std::string_view>({"accentcolor",
                                                              "accentcolortext",
                                                              "activeborder",
                                                              "activecaption",
                                                              "activetext",
                                                              "aliceblue",
                                                              "antiquewhite",
                                                              "appworkspace",
                                                              "aqua",
                                                              "aquamarine",
                                                              "azure",
                                                              "background",
                                                              "beige",
                                                              "bisque",
                                                              "black",
                                                              "blanchedalmond",
                                                              "blue",
                                                              "blueviolet",
                                                              "brown",
                                                              "burlywood",
                                                              "buttonborder",
                                                              "buttonface",
                                                              "buttonhighlight",
                                                              "buttonshadow",
                                                              "buttontext",
                                                              "cadetblue",
                                                              "canvas",
                                                              "canvastext",
                                                              "captiontext",
                                                              "chartreuse",
                                                              "chocolate",
                                                              "coral",
                                                              "cornflowerblue",
                                                              "cornsilk",
                                                              "crimson",
                                                              "currentcolor",
                                                              "cyan",
                                                              "darkblue",
                                                              "darkcyan",
                                                              "darkgoldenrod",
                                                              "darkgray",
                                                              "darkgreen",
                                                              "darkgrey",
                                                              "darkkhaki",
                                                              "darkmagenta",
                                                              "darkolivegreen",
                                                              "darkorange",
                                                              "darkorchid",
                                                              "darkred",
                                                              "darksalmon",
                                                              "darkseagreen",
                                                              "darkslateblue",
                                                              "darkslategray",
                                                              "darkslategrey",
                                                              "darkturquoise",
                                                              "darkviolet",
                                                              "deeppink",
                                                              "deepskyblue",
                                                              "dimgray",
                                                              "dimgrey",
                                                              "dodgerblue",
                                                              "field",
                                                              "fieldtext",
                                                              "firebrick",
                                                              "floralwhite",
                                                              "forestgreen",
                                                              "fuchsia",
                                                              "gainsboro",
                                                              "ghostwhite",
                                                              "gold",
                                                              "goldenrod",
                                                              "gray",
                                                              "graytext",
                                                              "green",
                                                              "greenyellow",
                                                              "grey",
                                                              "highlight",
                                                              "highlighttext",
                                                              "honeydew",
                                                              "hotpink",
                                                              "inactiveborder",
                                                              "inactivecaption",
                                                              "inactivecaptiontext",
                                                              "indianred",
                                                              "indigo",
                                                              "infobackground",
                                                              "infotext",
                                                              "ivory",
                                                              "khaki",
                                                              "lavender",
                                                              "lavenderblush",
                                                              "lawngreen",
                                                              "lemonchiffon",
                                                              "lightblue",
                                                              "lightcoral",
                                                              "lightcyan",
                                                              "lightgoldenrodyellow",
                                                              "lightgray",
                                                              "lightgreen",
                                                              "lightgrey",
                                                              "lightpink",
                                                              "lightsalmon",
                                                              "lightseagreen",
                                                              "lightskyblue",
                                                              "lightslategray",
                                                              "lightslategrey",
                                                              "lightsteelblue",
                                                              "lightyellow",
                                                              "lime",
                                                              "limegreen",
                                                              "linen",
                                                              "linktext",
                                                              "magenta",
                                                              "mark",
                                                              "marktext",
                                                              "maroon",
                                                              "mediumaquamarine",
                                                              "mediumblue",
                                                              "mediumorchid",
                                                              "mediumpurple",
                                                              "mediumseagreen",
                                                              "mediumslateblue",
                                                              "mediumspringgreen",
                                                              "mediumturquoise",
                                                              "mediumvioletred",
                                                              "menu",
                                                              "menutext",
                                                              "midnightblue",
                                                              "mintcream",
                                                              "mistyrose",
                                                              "moccasin",
                                                              "navajowhite",
                                                              "navy",
                                                              "oldlace",
                                                              "olive",
                                                              "olivedrab",
                                                              "orange",
                                                              "orangered",
                                                              "orchid",
                                                              "palegoldenrod",
                                                              "palegreen",
                                                              "paleturquoise",
                                                              "palevioletred",
                                                              "papayawhip",
                                                              "peachpuff",
                                                              "peru",
                                                              "pink",
                                                              "plum",
                                                              "powderblue",
                                                              "purple",
                                                              "rebeccapurple",
                                                              "red",
                                                              "rosybrown",
                                                              "royalblue",
                                                              "saddlebrown",
                                                              "salmon",
                                                              "sandybrown",
                                                              "scrollbar",
                                                              "seagreen",
                                                              "seashell",
                                                              "selecteditem",
                                                              "selecteditemtext",
                                                              "sienna",
                                                              "silver",
                                                              "skyblue",
                                                              "slateblue",
                                                              "slategray",
                                                              "slategrey",
                                                              "snow",
                                                              "springgreen",
                                                              "steelblue",
                                                              "tan",
                                                              "teal",
                                                              "thistle",
                                                              "threeddarkshadow",
                                                              "threedface",
                                                              "threedhighlight",
                                                              "threedlightshadow",
                                                              "threedshadow",
                                                              "tomato",
                                                              "transparent",
                                                              "turquoise",
                                                              "violet",
                                                              "visitedtext",
                                                              "wheat",
                                                              "white",
                                                              "whitesmoke",
                                                              "window",
                                                              "windowframe",
                                                              "windowtext",
                                                              "yellow",
                                                              "yellowgreen"});
// The lookup in mayBeCssColour is a binary search and needs this order, so a name added in the
// wrong place stops the build. Entries must be lower case as well, which is not tested here: a
// capital would never match the lower-cased text.
static_assert(std::is_sorted(colourNames.begin(), colourNames.end()));

// The words that may come first in color(), as in color(display-p3 1 0 0). Their order does not
// matter, because contains() searches from front to back.
constexpr auto colourSpaces =
    std::to_array<std::string_view>({"a98-rgb", "display-p3", "prophoto-rgb", "rec2020", "srgb",
                                     "srgb-linear", "xyz", "xyz-d50", "xyz-d65"});

// Functions whose value only the engine can work out.
constexpr auto unjudgedFunctions =
    std::to_array<std::string_view>({"color-mix", "env", "light-dark", "var"});

// What a word of the arguments is, without its value: the checks look at kinds and not at ranges,
// so rgb(900 0 0) passes. No list of allowed tokens holds bad, so one such word makes the
// arguments fail.
enum class Token { number, percentage, angle, none, comma, slash, ident, bad };

bool isCssSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool contains(std::span<const std::string_view> words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// A number: an optional sign, digits with an optional fraction (or a fraction alone), an
// optional exponent; then its unit decides what it is.
Token numberToken(std::string_view text) {
    // The position moves over sign, digits, fraction and exponent, and what is left is the unit.
    // For "-.5e-3%" it passes the sign to 1, the point and fraction to 3, the exponent to 6, and
    // leaves "%", so the word is a percentage.
    std::size_t at = 0;
    auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && isAsciiDigit(text[at])) {
            ++at;
        }
        return at > start;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    bool whole = digits();
    bool fraction = false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        fraction = digits();
        // A point must be followed by a digit, so "5." is bad while ".5" is a number.
        if (!fraction) {
            return Token::bad;
        }
    }
    if (!whole && !fraction) {
        return Token::bad;
    }
    // An e starts an exponent when a digit follows, or a sign and then a digit. Otherwise it is
    // left for the unit, so "1em" keeps "em" and is bad. The length tests come first so that
    // nothing past the end is read.
    if (at + 1 < text.size() && text[at] == 'e' &&
        (isAsciiDigit(text[at + 1]) ||
         (at + 2 < text.size() && (text[at + 1] == '+' || text[at + 1] == '-') &&
          isAsciiDigit(text[at + 2])))) {
        // Steps over the e, and the sign if there is one, to the first digit. In "1e-7deg" the
        // position goes from 1 to 3, the digits take it to 4, and "deg" is left.
        at += isAsciiDigit(text[at + 1]) ? std::size_t{1} : std::size_t{2};
        digits();
    }
    // At the end of the text substr gives an empty view, which marks a plain number. The unit has
    // to match as a whole, so "5%%" and "5px" are both bad.
    const std::string_view unit = text.substr(at);
    if (unit.empty()) {
        return Token::number;
    }
    if (unit == "%") {
        return Token::percentage;
    }
    if (unit == "deg" || unit == "grad" || unit == "rad" || unit == "turn") {
        return Token::angle;
    }
    return Token::bad;
}

// The word must not be empty, because its first character is read. words() yields no empty words,
// and mayBeCssColour tests the function name for emptiness before it calls this.
Token tokenOf(std::string_view word) {
    if (word == ",") {
        return Token::comma;
    }
    if (word == "/") {
        return Token::slash;
    }
    // This must come before the identifier test, which "none" would also pass. As an ident it
    // would be refused in a channel, and rgb(none 0 0) would fail.
    if (word == "none") {
        return Token::none;
    }
    // A leading letter means an identifier, and the rest may be letters, digits and hyphens, as in
    // "display-p3". Another character in it, such as the underscore in "my_red", makes the word
    // bad.
    if (isAsciiLetter(word.front())) {
        return std::all_of(word.begin(), word.end(),
                           [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '-'; })
                   ? Token::ident
                   : Token::bad;
    }
    return numberToken(word);
}

// The arguments split at white space, with each "," and "/" a word of its own.
std::vector<std::string_view> words(std::string_view arguments) {
    // The words are views into the caller's text, which has to outlive them. "1,2 / 50%" gives
    // "1", ",", "2", "/" and "50%".
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < arguments.size()) {
        if (isCssSpace(arguments[at])) {
            ++at;
            continue;
        }
        if (arguments[at] == ',' || arguments[at] == '/') {
            out.push_back(arguments.substr(at, 1));
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < arguments.size() && !isCssSpace(arguments[at]) && arguments[at] != ',' &&
               arguments[at] != '/') {
            ++at;
        }
        out.push_back(arguments.substr(start, at - start));
    }
    return out;
}

bool isOneOf(Token token, std::initializer_list<Token> allowed) {
    return std::find(allowed.begin(), allowed.end(), token) != allowed.end();
}

// `hsl(120, 50%, 25%, 0.5)`: the legacy form, for the four functions that have one.
bool legacyArguments(std::string_view function, const std::vector<Token>& tokens) {
    // Three values with two commas make 5 tokens, and an alpha with its comma makes 7. The code
    // below reads positions up to 4 or 6, so the count has to be settled first.
    if (tokens.size() != 5 && tokens.size() != 7) {
        return false;
    }
    // The odd positions have to be commas. rgb(1, 2, 3 / 0.5) also has 7 tokens, but the slash at
    // position 5 is refused here: this form takes its alpha after a comma.
    for (std::size_t i = 1; i < tokens.size(); i += 2) {
        if (tokens[i] != Token::comma) {
            return false;
        }
    }
    // "none" is not accepted as alpha in this form, although modernArguments allows it.
    if (tokens.size() == 7 && !isOneOf(tokens[6], {Token::number, Token::percentage})) {
        return false;
    }
    // The three channels must be of one kind: rgb(255, 0, 0) and rgb(100%, 0%, 0%) pass, rgb(100%,
    // 0, 0) does not. Testing the first and comparing the others with it is enough.
    if (function == "rgb" || function == "rgba") {
        return isOneOf(tokens[0], {Token::number, Token::percentage}) && tokens[2] == tokens[0] &&
               tokens[4] == tokens[0];
    }
    // The hue is a number or an angle, the other two are percentages. In hsl(120, 50%, 25%, 0.5)
    // the tokens at 0, 2 and 4 are number, percentage and percentage, and the alpha at 6 has
    // passed above.
    if (function == "hsl" || function == "hsla") {
        return isOneOf(tokens[0], {Token::number, Token::angle}) &&
               tokens[2] == Token::percentage && tokens[4] == Token::percentage;
    }
    return false;
}

// `oklch(70% 0.1 250 / 50%)`: three channels, then an optional alpha after a slash.
bool modernArguments(std::string_view function, std::vector<Token> tokens) {
    // color() names its colour space first. Once that word is gone, the rest has the same shape as
    // for the other functions: color(srgb 1 0 0 / 0.5) goes from 6 tokens to 5.
    if (function == "color") {
        if (tokens.empty() || tokens.front() != Token::ident) {
            return false;
        }
        tokens.erase(tokens.begin());
    }
    // Three channels alone, or three with a slash and an alpha. rgb() without arguments has no
    // tokens and fails here.
    if (tokens.size() != 3 && tokens.size() != 5) {
        return false;
    }
    if (tokens.size() == 5 &&
        (tokens[3] != Token::slash ||
         !isOneOf(tokens[4], {Token::number, Token::percentage, Token::none}))) {
        return false;
    }
    // Channels may mix numbers and percentages, unlike in the comma form, so rgb(100% 0 0) passes.
    // The hue takes an angle in place of a percentage, so hsl(50% 10% 10%) does not.
    const std::initializer_list<Token> channel{Token::number, Token::percentage, Token::none};
    const std::initializer_list<Token> hue{Token::number, Token::angle, Token::none};
    // 3 lies past the last channel, so it means that the function has no hue and the loop below
    // holds each position to the channel list.
    std::size_t hueAt = 3;
    if (function == "hsl" || function == "hsla" || function == "hwb") {
        hueAt = 0;
    } else if (function == "lch" || function == "oklch") {
        // The hue comes last here: in oklch(70% 0.1 250 / 50%) position 0 is a percentage,
        // position 1 a number and position 2 the number 250, so all three fit.
        hueAt = 2;
    } else if (function != "rgb" && function != "rgba" && function != "lab" &&
               function != "oklab" && function != "color") {
        // A function name outside this chain is refused, so a new colour function has to be added
        // here before its plain arguments can be accepted.
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (!isOneOf(tokens[i], i == hueAt ? hue : channel)) {
            return false;
        }
    }
    return true;
}

// Settles a call in order: first the cases accepted without reading the arguments, then the colour
// space of color(), then the comma or the space form. Name and arguments must arrive in lower
// case, without the outer brackets.
bool colourFunction(std::string_view function, std::string_view arguments) {
    // A bracket inside the arguments means a nested function, as in rgb(calc(1 + 2) 0 0). This has
    // to come before the split, because "calc(1" would be classed as bad and the colour refused.
    // The outer name is not looked up in this case.
    if (contains(unjudgedFunctions, function) || arguments.find('(') != std::string_view::npos) {
        return true;
    }
    const std::vector<std::string_view> split = words(arguments);
    // A relative colour such as rgb(from red r g b) is accepted by its first word. Its channel
    // names would be idents, which no channel list allows.
    if (!split.empty() && split.front() == "from") {
        return true;
    }
    std::vector<Token> tokens;
    for (std::string_view word : split) {
        tokens.push_back(tokenOf(word));
    }
    // The token says that the first word is an identifier but not which one, so the word itself is
    // looked up: color(srgb 1 0 0) goes on, color(foo 1 0 0) stops. Empty arguments are left to
    // modernArguments, which refuses them.
    if (function == "color" && !tokens.empty() &&
        (tokens.front() != Token::ident || !contains(colourSpaces, split.front()))) {
        return false;
    }
    // One comma anywhere chooses the comma form, and the two do not mix: rgb(1, 2 3) has 4 tokens
    // and fails the count in legacyArguments.
    if (std::find(tokens.begin(), tokens.end(), Token::comma) != tokens.end()) {
        return legacyArguments(function, tokens);
    }
    return modernArguments(function, std::move(tokens));
}

}  // namespace

bool mayBeCssColour(std::string_view text) {
    // Trimming moves the ends of the view and copies nothing. Text of nothing but white space
    // becomes empty and is not found among the names.
    while (!text.empty() && isCssSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isCssSpace(text.back())) {
        text.remove_suffix(1);
    }
    // One lower-cased copy serves the tests below. The views taken from here on, down to the words
    // split in colourFunction, point into this string, so it has to stay a named local.
    const std::string lower = asciiLower(text);
    const std::string_view colour = lower;
    if (colour.starts_with('#')) {
        const std::string_view digits = colour.substr(1);
        // The lengths leave out the #, so "#fff" counts 3 and "#ffcc0080" counts 8. "#12345" has 5
        // and fails, as does a lone #.
        return (digits.size() == 3 || digits.size() == 4 || digits.size() == 6 ||
                digits.size() == 8) &&
               std::all_of(digits.begin(), digits.end(), isAsciiHexDigit);
    }
    const std::size_t open = colour.find('(');
    // Without both brackets the text falls through to the names, none of which contains a bracket,
    // so "rgb(1 2 3" is refused. The first opening bracket ends the function name; later ones
    // belong to the arguments.
    if (open != std::string_view::npos && colour.ends_with(')')) {
        const std::string_view function = colour.substr(0, open);
        // The name must be an identifier right up to the bracket, so "rgb (1 2 3)" fails on its
        // space. "rgb(1 2 3)" has 10 characters with the bracket at 3, so 10 - 3 - 2 = 5 of them,
        // "1 2 3", are passed on. The closing bracket comes after the opening one, so the
        // subtraction cannot go below zero.
        return !function.empty() && tokenOf(function) == Token::ident &&
               colourFunction(function, colour.substr(open + 1, colour.size() - open - 2));
    }
    return std::binary_search(colourNames.begin(), colourNames.end(), colour);
}

}  // namespace velmora::check
