#pragma once

// Locale-independent Unicode case mapping of UTF-8 text: the default (root)
// mappings of the Unicode standard, the same on every machine whatever the
// user's language settings ("ÉMILE" gives "émile", "straße" gives "STRASSE";
// "I" always gives "i"). Bytes that are not well-formed UTF-8 pass through
// unchanged, and ASCII text maps exactly as ASCII lower and upper case do.
// Besides this, only the terminal player's text layout (character widths
// and line breaks) uses a Unicode library.

#include <string>
#include <string_view>

namespace tavrune {

std::string toLowerUnicode(std::string_view text);
std::string toUpperUnicode(std::string_view text);

}  // namespace tavrune
