#pragma once

// The condition language of description segments and choices.
//
//   always | ""                    true
//   a && b && ...                  every part true (parts trimmed; split first)
//   a || b || ...                  any part true (parts trimmed)
//   [!]flags.<key>                 the flag's value, false when absent
//   [!]inventory.items.includes(   whether an item with the id between the first
//        ... '<id>' ...            pair of single quotes enclosing at least one
//                                  character is held
//   anything else                  true
//
// "&&" binds more loosely than "||" and there are no parentheses. A "!" is one
// leading character and negates only a flag or an item test that names an id;
// "!!flags.x", "!always" and an item test without a quoted id are true.
// A condition that stands alone is not trimmed, so " flags.x" is an
// unrecognised form (true) and "flags.x " tests the key "x ". Everything is
// case-sensitive. Conditions are read from their text at every evaluation.
//
// This file is the only reader of the language: the engine evaluates with it,
// and the author tools ask it what a condition tests.

#include <functional>
#include <span>
#include <string_view>

#include "models/character.h"
#include "models/ordered_map.h"

namespace tavrune {

// One test of a condition, as the language reads it.
struct ConditionTerm {
  enum class Kind {
    Always,        // "always", or an empty text or part: true
    Flag,          // [!]flags.<key>
    Item,          // [!]inventory.items.includes( ... '<id>' ...
    Unrecognised,  // anything else, an item test without a quoted id included: true
  };
  Kind kind = Kind::Always;
  bool negated = false;   // a leading "!" that the test honours
  std::string_view name;  // the flag key or the item id
  std::string_view text;  // the term as written (a part of a split, trimmed)
};

// Reads one term: a condition, or a part of one, that holds no "&&" or "||".
ConditionTerm readConditionTerm(std::string_view text);

// Evaluates a condition against flags and the ids of the items held.
bool evaluateCondition(std::string_view condition, const OrderedMap<bool>& flags,
                       std::span<const std::string_view> itemIds);

// The same against an inventory: an item counts as held whatever its quantity.
bool evaluateCondition(std::string_view condition, const OrderedMap<bool>& flags,
                       std::span<const InventoryItem> inventory);

// Evaluates a condition with the value of every flag and item test given by
// holds (called with the term, its "!" not yet applied). Always and
// unrecognised terms are true, as in play.
bool evaluateConditionWith(std::string_view condition,
                           const std::function<bool(const ConditionTerm&)>& holds);

// Calls visit on every term of a condition, in the order written, without
// stopping early as an evaluation would.
void forEachConditionTerm(std::string_view condition,
                          const std::function<void(const ConditionTerm&)>& visit);

}  // namespace tavrune
