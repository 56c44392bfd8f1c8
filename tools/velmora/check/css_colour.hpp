#pragma once

#include <string_view>

namespace velmora::check {

// Whether the page's web engine may take `text` as a CSS colour, as the server card asks it
// (CSS.supports("color", …)): judged by CSS Color 4's grammar, apart from letter case and the
// white space around it. Hex colours of 3, 4, 6 or 8 digits, the named and system colours, and
// rgb(), rgba(), hsl(), hsla(), hwb(), lab(), lch(), oklab(), oklch() and color() with their
// arguments. Forms whose value only the engine knows (a function among the arguments such as
// calc() or var(), relative colours, color-mix(), light-dark(), var()) count as colours, so that
// the check never reports one the engine takes.
bool mayBeCssColour(std::string_view text);

}  // namespace velmora::check
