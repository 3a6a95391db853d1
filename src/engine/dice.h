#pragma once

// Dice formulas: "2d6+1", "d8", "3D4 - 2" or a plain whole number.

#include <cstdint>
#include <string_view>

#include "models/random_source.h"

namespace tavrune {

// Largest number of sides a die may have: 2^32.
inline constexpr std::uint64_t kMaxDiceSides = std::uint64_t{1} << 32;
// Largest number of dice one formula may roll. It keeps the time a formula
// takes far below a millisecond whatever a story document asks for.
inline constexpr std::uint64_t kMaxDiceCount = 1000;

// The value of a dice formula, drawing every die from random.
//
// Every space is removed and the text lower-cased; a leading "d" means one
// die. The rest must read count "d" sides, optionally followed by "+" or "-"
// and a whole number (ASCII digits only): the sum of count dice of sides
// faces plus the adjustment. A count of 0 gives the adjustment alone.
// Any other text is read as integer text, 0 when it is none, so "5" and "-3"
// pass through and "2d6+1d4" gives 0.
//
// Formulas outside the limits of a dice formula give 0 and never fail: a die
// of 0 sides or of more than 2^32 sides, more than 1,000 dice, or a count,
// number of sides or adjustment too large for a 64-bit integer. The final
// addition of the adjustment saturates at the ends of the 64-bit range.
std::int64_t parseFormula(std::string_view text, RandomSource& random);

// The lowest and the highest value parseFormula can give for a text, read by
// the same rules (a constant gives itself twice).
struct FormulaRange {
  std::int64_t lowest = 0;
  std::int64_t highest = 0;
  friend bool operator==(const FormulaRange&, const FormulaRange&) = default;
};
FormulaRange formulaRange(std::string_view text);

}  // namespace tavrune
