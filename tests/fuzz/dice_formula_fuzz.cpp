// Dice formulas come from story documents. Invariants: a formula never fails,
// and a formula that rolls dice stays within what its dice can show.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/dice.h"

using namespace tavrune;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SeededRandomSource random(size);
  (void)parseFormula(text, random);
  // A well-formed small formula built from the input's first bytes.
  if (size >= 3) {
    const int count = data[0] % 20;
    const int sides = 1 + data[1] % 100;
    const int adjustment = data[2] % 50;
    const std::string formula =
        std::to_string(count) + "d" + std::to_string(sides) + "+" + std::to_string(adjustment);
    const std::int64_t value = parseFormula(formula, random);
    if (value < count + adjustment || value > count * sides + adjustment) std::abort();
  }
  return 0;
}
