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

// The value of one term: flag and item tests ask holds and apply their "!";
// every other term is true.
template <class Holds>
bool termValue(const ConditionTerm& term, const Holds& holds) {
  if (term.kind != ConditionTerm::Kind::Flag && term.kind != ConditionTerm::Kind::Item) {
    return true;
  }
  return holds(term) != term.negated;
}

// Calls visit on every part of text split at each occurrence of separator,
// trimmed, until visit returns stop (never, when shortCircuit is false);
// returns whether it stopped.
template <class Visit>
bool anyPart(std::string_view text, std::string_view separator, bool stop, bool shortCircuit,
             const Visit& visit) {
  bool stopped = false;
  while (true) {
    const std::size_t at = text.find(separator);
    const std::string_view part = trimBlanks(text.substr(0, at));
    if (visit(part) == stop) {
      stopped = true;
      if (shortCircuit) return true;
    }
    if (at == std::string_view::npos) return stopped;
    text.remove_prefix(at + separator.size());
  }
}

// The steps of the language: a text is "always" or empty, else split at
// "&&", else at "||" ("&&" is split first, so it binds more loosely), else
// one term. Both the evaluation and the term listing walk it this way.
template <class OnTerm>
bool walk(std::string_view text, bool shortCircuit, const OnTerm& onTerm) {
  if (text.empty() || text == kAlways) return onTerm(readConditionTerm(text));
  const auto part = [&](std::string_view piece) { return walk(piece, shortCircuit, onTerm); };
  if (text.find("&&") != std::string_view::npos)
    return !anyPart(text, "&&", false, shortCircuit, part);
  if (text.find("||") != std::string_view::npos)
    return anyPart(text, "||", true, shortCircuit, part);
  return onTerm(readConditionTerm(text));
}

template <class Holds>
bool evaluate(std::string_view text, const Holds& holds) {
  return walk(text, true, [&](const ConditionTerm& term) { return termValue(term, holds); });
}

}  // namespace

ConditionTerm readConditionTerm(std::string_view text) {
  ConditionTerm term;
  term.text = text;
  if (text.empty() || text == kAlways) return term;
  std::string_view rest = text;
  if (rest.front() == '!') {
    term.negated = true;
    rest.remove_prefix(1);
  }
  if (rest.starts_with(kFlagPrefix)) {
    term.kind = ConditionTerm::Kind::Flag;
    term.name = rest.substr(kFlagPrefix.size());
    return term;
  }
  if (rest.starts_with(kItemPrefix)) {
    term.name = quotedItemId(rest);
    // Without a quoted id the test cannot be made: it holds, negated or not.
    if (!term.name.empty()) {
      term.kind = ConditionTerm::Kind::Item;
      return term;
    }
  }
  // Unrecognised forms hold, negated or not.
  term.kind = ConditionTerm::Kind::Unrecognised;
  term.negated = false;
  term.name = {};
  return term;
}

bool evaluateCondition(std::string_view condition, const OrderedMap<bool>& flags,
                       std::span<const std::string_view> itemIds) {
  return evaluate(condition, [&](const ConditionTerm& term) {
    if (term.kind == ConditionTerm::Kind::Flag) {
      const bool* value = flags.find(term.name);
      return value != nullptr && *value;
    }
    for (std::string_view held : itemIds) {
      if (held == term.name) return true;
    }
    return false;
  });
}

bool evaluateCondition(std::string_view condition, const OrderedMap<bool>& flags,
                       std::span<const InventoryItem> inventory) {
  return evaluate(condition, [&](const ConditionTerm& term) {
    if (term.kind == ConditionTerm::Kind::Flag) {
      const bool* value = flags.find(term.name);
      return value != nullptr && *value;
    }
    for (const InventoryItem& item : inventory) {
      if (item.id == term.name) return true;
    }
    return false;
  });
}

bool evaluateConditionWith(std::string_view condition,
                           const std::function<bool(const ConditionTerm&)>& holds) {
  return evaluate(condition, holds);
}

void forEachConditionTerm(std::string_view condition,
                          const std::function<void(const ConditionTerm&)>& visit) {
  walk(condition, false, [&](const ConditionTerm& term) {
    visit(term);
    return true;
  });
}

}  // namespace tavrune
