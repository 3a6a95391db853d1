#pragma once

// The platform's Unicode case mapping behind toLowerUnicode / toUpperUnicode:
// one definition per system (ICU on Linux, the invariant locale on Windows).
// Called only for text that is not plain ASCII; none when the text cannot be
// mapped (not well-formed UTF-8, too long, a library failure), and the caller
// then maps its ASCII letters only.

#include <optional>
#include <string>
#include <string_view>

namespace tavrune {

std::optional<std::string> mapWithSystem(std::string_view text, bool upper);

}  // namespace tavrune
