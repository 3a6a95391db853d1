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

#include <span>
#include <string_view>

#include "models/character.h"
#include "models/ordered_map.h"

namespace tavrune {

// Evaluates a condition against flags and the ids of the items held.
bool evaluateCondition(std::string_view condition, const OrderedMap<bool>& flags,
                       std::span<const std::string_view> itemIds);

// The same against an inventory: an item counts as held whatever its quantity.
bool evaluateCondition(std::string_view condition, const OrderedMap<bool>& flags,
                       std::span<const InventoryItem> inventory);

}  // namespace tavrune
