#pragma once

#include <cstdint>

namespace tavrune {

// The result of a dice check: a twenty-sided die plus the attribute modifier
// and the skill bonus, against the difficulty class (a tie succeeds).
struct RollOutcome {
  std::int64_t naturalRoll = 0;
  std::int64_t modifier = 0;
  std::int64_t skillBonus = 0;
  std::int64_t total = 0;
  bool success = false;
  friend bool operator==(const RollOutcome&, const RollOutcome&) = default;
};

}  // namespace tavrune
