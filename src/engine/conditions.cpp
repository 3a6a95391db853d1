#include "engine/conditions.h"

#include "models/json_helpers.h"

namespace tavrune {

namespace {

constexpr std::string_view kAlways = "always";
constexpr std::string_view kFlagPrefix = "flags.";
constexpr std::string_view kItemPrefix = "inventory.items.includes(";

// The id of an item test: the first run of one or more characters other than
// a single quote that stands between two single quotes, as the first match of
// '([^']+)' would find it. Any such match starts at a quote and ends at the
// very next quote, so it is the first pair of consecutive quotes that enclose
// something. A quote byte never occurs inside a multi-byte UTF-8 sequence, so
// scanning bytes is exact. Empty when there is no such run.
std::string_view quotedItemId(std::string_view text) {
  std::size_t open = text.find('\'');
  while (open != std::string_view::npos) {
    const std::size_t close = text.find('\'', open + 1);
    if (close == std::string_view::npos) break;
    if (close > open + 1) return text.substr(open + 1, close - open - 1);
    open = close;
  }
  return {};
}

// A single test, optionally negated by one leading "!".
template <class Holds>
bool evaluateTerm(std::string_view text, const OrderedMap<bool>& flags, const Holds& holds) {
  bool negated = false;
  if (!text.empty() && text.front() == '!') {
    negated = true;
    text.remove_prefix(1);
  }
  if (text.starts_with(kFlagPrefix)) {
    const bool* value = flags.find(text.substr(kFlagPrefix.size()));
    const bool isSet = value != nullptr && *value;
    return isSet != negated;
  }
  if (text.starts_with(kItemPrefix)) {
    const std::string_view id = quotedItemId(text);
    // Without a quoted id the test cannot be made: it holds, negated or not.
    if (id.empty()) return true;
    return holds(id) != negated;
  }
  // Unrecognised forms hold, negated or not.
  return true;
}

// Calls visit on every part of text split at each occurrence of separator,
// trimmed, until visit returns stop; returns whether it stopped.
template <class Visit>
bool anyPart(std::string_view text, std::string_view separator, bool stop, const Visit& visit) {
  while (true) {
    const std::size_t at = text.find(separator);
    const std::string_view part = trimBlanks(text.substr(0, at));
    if (visit(part) == stop) return true;
    if (at == std::string_view::npos) return false;
    text.remove_prefix(at + separator.size());
  }
}

template <class Holds>
bool evaluate(std::string_view text, const OrderedMap<bool>& flags, const Holds& holds) {
  if (text.empty() || text == kAlways) return true;
  const auto part = [&](std::string_view piece) { return evaluate(piece, flags, holds); };
  // "&&" is split first, so it binds more loosely than "||".
  if (text.find("&&") != std::string_view::npos) return !anyPart(text, "&&", false, part);
  if (text.find("||") != std::string_view::npos) return anyPart(text, "||", true, part);
  return evaluateTerm(text, flags, holds);
}

}  // namespace

bool evaluateCondition(std::string_view condition, const OrderedMap<bool>& flags,
                       std::span<const std::string_view> itemIds) {
  return evaluate(condition, flags, [itemIds](std::string_view id) {
    for (std::string_view held : itemIds) {
      if (held == id) return true;
    }
    return false;
  });
}

bool evaluateCondition(std::string_view condition, const OrderedMap<bool>& flags,
                       std::span<const InventoryItem> inventory) {
  return evaluate(condition, flags, [inventory](std::string_view id) {
    for (const InventoryItem& item : inventory) {
      if (item.id == id) return true;
    }
    return false;
  });
}

}  // namespace tavrune
