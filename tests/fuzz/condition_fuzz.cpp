// Conditions are written by story authors. The input is a condition text, a
// zero byte, then flag keys and item ids separated by newlines (a key that
// begins with "-" is a false flag, "+" a true flag, anything else an item).
// Invariants: evaluation never fails, and evaluating twice gives the same
// answer (nothing is cached or changed by evaluation).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conditions.h"

using namespace tavrune;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\0');
  const std::string_view condition = input.substr(0, split);
  OrderedMap<bool> flags;
  std::vector<std::string> items;
  if (split != std::string_view::npos) {
    std::string_view rest = input.substr(split + 1);
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      if (line.starts_with("+") || line.starts_with("-")) {
        flags.insertOrAssign(std::string(line.substr(1)), line.front() == '+');
      } else {
        items.emplace_back(line);
      }
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  std::vector<std::string_view> ids(items.begin(), items.end());
  const bool first = evaluateCondition(condition, flags, ids);
  const bool second = evaluateCondition(condition, flags, ids);
  if (first != second) std::abort();
  // "always" and the empty text are always true.
  if (!evaluateCondition("always", flags, ids) || !evaluateCondition("", flags, ids)) std::abort();
  return 0;
}
