#include "engine/dice.h"

#include <limits>
#include <optional>
#include <string>

#include "engine/saturating_math.h"
#include "models/json_helpers.h"

namespace tavrune {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A formula matched as count "d" sides [sign adjustment], the groups as written.
struct FormulaParts {
  std::string_view count;
  std::string_view sides;
  char sign = '+';
  std::string_view adjustment;
};

// Takes the run of ASCII digits at the front of text.
std::string_view takeDigits(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && isDigit(text[length])) ++length;
  const std::string_view digits = text.substr(0, length);
  text.remove_prefix(length);
  return digits;
}

// Matches the whole text against ^(\d+)d(\d+)(?:([+-])(\d+))?$.
std::optional<FormulaParts> matchFormula(std::string_view text) {
  FormulaParts parts;
  parts.count = takeDigits(text);
  if (parts.count.empty() || text.empty() || text.front() != 'd') return std::nullopt;
  text.remove_prefix(1);
  parts.sides = takeDigits(text);
  if (parts.sides.empty()) return std::nullopt;
  if (text.empty()) return parts;
  if (text.front() != '+' && text.front() != '-') return std::nullopt;
  parts.sign = text.front();
  text.remove_prefix(1);
  parts.adjustment = takeDigits(text);
  if (parts.adjustment.empty() || !text.empty()) return std::nullopt;
  return parts;
}

// The value of a run of decimal digits, none when it exceeds limit.
std::optional<std::uint64_t> digitsValue(std::string_view digits, std::uint64_t limit) {
  std::uint64_t value = 0;
  for (char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// What a formula reads as: dice (count dice of sides faces plus an
// adjustment), a constant, or 0 for a formula outside the limits.
struct ReadFormula {
  bool isDice = false;
  std::uint64_t count = 0;
  std::uint64_t sides = 0;
  char sign = '+';
  std::uint64_t adjustment = 0;  // its magnitude; may be 2^63 for "-"
  std::int64_t constant = 0;     // when not dice
};

constexpr auto kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

ReadFormula readFormula(std::string_view text) {
  std::string formula;
  formula.reserve(text.size() + 1);
  for (char c : text) {
    if (c == ' ') continue;
    formula += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (!formula.empty() && formula.front() == 'd') formula.insert(formula.begin(), '1');

  ReadFormula read;
  const std::optional<FormulaParts> parts = matchFormula(formula);
  if (!parts) {
    read.constant = parseIntegerText(formula).value_or(0);
    return read;
  }
  // Outside the limits of a dice formula: too many dice, a die without sides
  // or with more than 2^32 of them, or an adjustment beyond 64 bits. Each
  // gives 0. The count is checked against its cap, so a count too large for
  // 64 bits is caught there too.
  const auto count = digitsValue(parts->count, kMaxDiceCount);
  const auto sides = digitsValue(parts->sides, kMaxDiceSides);
  // "-9223372036854775808" is the one adjustment whose magnitude exceeds the
  // largest positive value and still fits.
  const auto adjustment =
      digitsValue(parts->adjustment, parts->sign == '-' ? kInt64Max + 1 : kInt64Max);
  if (!count || !sides || *sides == 0 || !adjustment) return read;
  read.isDice = true;
  read.count = *count;
  read.sides = *sides;
  read.sign = parts->sign;
  read.adjustment = *adjustment;
  return read;
}

// sum plus the formula's adjustment, saturated at the ends of the 64-bit range.
std::int64_t adjusted(std::int64_t sum, const ReadFormula& read) {
  if (read.sign == '+') return saturatingAdd(sum, static_cast<std::int64_t>(read.adjustment));
  if (read.adjustment == kInt64Max + 1)
    return saturatingAdd(sum, std::numeric_limits<std::int64_t>::min());
  return saturatingSub(sum, static_cast<std::int64_t>(read.adjustment));
}

}  // namespace

std::int64_t parseFormula(std::string_view text, RandomSource& random) {
  const ReadFormula read = readFormula(text);
  if (!read.isDice) return read.constant;
  // At most 1,000 dice of at most 2^32 sides: the sum stays below 2^42.
  std::int64_t sum = 0;
  for (std::uint64_t die = 0; die < read.count; ++die) {
    const std::uint64_t face = random.between(1, read.sides);
    sum += static_cast<std::int64_t>(face < 1 ? 1 : (face > read.sides ? read.sides : face));
  }
  return adjusted(sum, read);
}

FormulaRange formulaRange(std::string_view text) {
  const ReadFormula read = readFormula(text);
  if (!read.isDice) return {read.constant, read.constant};
  const auto lowest = static_cast<std::int64_t>(read.count);
  const auto highest = static_cast<std::int64_t>(read.count * read.sides);
  return {adjusted(lowest, read), adjusted(highest, read)};
}

}  // namespace tavrune
