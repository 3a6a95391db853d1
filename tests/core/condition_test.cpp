#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/conditions.h"
#include "engine/ultimate_game_engine.h"

namespace tavrune {
namespace {

struct ConditionCase {
  std::string_view condition;
  bool expected;
};

// Flags and items every case is evaluated against. "x" is false and "x "
// (with a trailing space) true, so that a test shows whether a key was trimmed.
OrderedMap<bool> fixtureFlags() {
  return {{"a", true}, {"b", false}, {"c", true}, {"x", false}, {"x ", true}, {"", false}};
}
const std::vector<std::string_view> kItemIds = {"lamp", "\xC3\xA9p\xC3\xA9\x65", ")key"};

// Checks every case through the engine's entry point and through the
// inventory form the engine uses itself; both must agree.
void expectConditions(std::initializer_list<ConditionCase> cases) {
  const OrderedMap<bool> flags = fixtureFlags();
  std::vector<InventoryItem> inventory;
  for (std::string_view id : kItemIds) {
    InventoryItem item;
    item.id = std::string(id);
    item.qty = 0;  // a held item counts whatever its quantity
    inventory.push_back(item);
  }
  for (const ConditionCase& testCase : cases) {
    SCOPED_TRACE(::testing::Message() << "condition [" << testCase.condition << "]");
    EXPECT_EQ(UltimateGameEngine::evaluateCondition(testCase.condition, flags, kItemIds),
              testCase.expected);
    EXPECT_EQ(evaluateCondition(testCase.condition, flags, std::span(inventory)),
              testCase.expected);
  }
}

TEST(ConditionTest, AlwaysAndEmptyHold) {
  expectConditions({
      {"always", true},
      {"", true},
  });
}

TEST(ConditionTest, FlagTestsReadTheFlagAndAbsentFlagsAreFalse) {
  expectConditions({
      {"flags.a", true},
      {"flags.b", false},
      {"flags.missing", false},
      {"!flags.a", false},
      {"!flags.b", true},
      {"!flags.missing", true},
      {"flags.", false},  // the empty key
      {"!flags.", true},
      {"flags.A", false},  // keys are case-sensitive
  });
}

TEST(ConditionTest, AndBindsLooserThanOr) {
  expectConditions({
      {"flags.a && !flags.b", true},
      {"!flags.a || flags.b", false},
      {"flags.b || flags.a && flags.b", false},
      // (a || b) && b, not a || (b && b)
      {"flags.a || flags.b && flags.b", false},
      // b && (a || a), not (b && a) || a
      {"flags.b && flags.a || flags.a", false},
      {"flags.b || flags.a && flags.c || flags.b", true},
      {"flags.a&&flags.c", true},
      {"flags.b||flags.a", true},
      {"flags.a && flags.c && flags.b", false},
      {"flags.b || flags.b || flags.b", false},
  });
}

TEST(ConditionTest, EmptyPartsHold) {
  expectConditions({
      {"flags.a &&", true},
      {"&& flags.a", true},
      {"&&", true},
      {"flags.b ||", true},
      {"||", true},
      {"flags.a && && flags.c", true},
  });
}

TEST(ConditionTest, NegationAppliesToOneTestOnly) {
  expectConditions({
      {"!!flags.b", true},
      {"!!flags.a", true},
      {"!always", true},
      {"!", true},
      {"! flags.a", true},  // the space after "!" is not taken off: unrecognised
      {"!flags.a || flags.c", true},
      {"!flags.b && !flags.x", true},
  });
}

TEST(ConditionTest, StandaloneTextIsNotTrimmedButPartsAre) {
  expectConditions({
      {" flags.b", true},  // unrecognised form
      {"flags.x ", true},  // the key "x " with its space
      {"flags.x", false},
      {"flags.a &&  flags.b", false},  // " flags.b" trimmed to a flag test
      {"flags.x  && flags.a", false},  // "flags.x " trimmed to the key "x"
      {"\tflags.b\n|| flags.b", false},
      {"flags.b ||  flags.x ", false},
  });
}

TEST(ConditionTest, EverythingIsCaseSensitive) {
  expectConditions({
      {"Always", true},
      {"ALWAYS", true},
      {"Flags.b", true},
      {"!Flags.a", true},
      {"Inventory.items.includes('rope')", true},
      {"inventory.items.includes('LAMP')", false},
  });
}

TEST(ConditionTest, InventoryTestsMatchTheFirstQuotedRun) {
  expectConditions({
      {"inventory.items.includes('lamp')", true},
      {"inventory.items.includes('rope')", false},
      {"!inventory.items.includes('lamp')", false},
      {"!inventory.items.includes('rope')", true},
      {"inventory.items.includes('lamp'", true},  // no closing parenthesis needed
      {"inventory.items.includes(x 'lamp' y)", true},
      {"inventory.items.includes('rope', 'lamp')", false},  // the first run decides
      {"inventory.items.includes(''rope')", false},         // an empty pair is passed over
      {"!inventory.items.includes(''lamp')", false},
      {"inventory.items.includes('')key')", true},   // the run is ")key"
      {"inventory.items.includes(' lamp')", false},  // ids are not trimmed
      {"inventory.items.includes('\xC3\xA9p\xC3\xA9\x65')", true},
      {"inventory.items.includes('lamp') && flags.a", true},
      {"inventory.items.includes('rope') || flags.b", false},
  });
}

TEST(ConditionTest, InventoryTestsWithoutAQuotedIdHoldEvenNegated) {
  expectConditions({
      {"inventory.items.includes(lamp)", true},
      {"!inventory.items.includes(lamp)", true},
      {"inventory.items.includes(\"rope\")", true},
      {"!inventory.items.includes(\"lamp\")", true},
      {"inventory.items.includes('')", true},
      {"!inventory.items.includes('')", true},
      {"!inventory.items.includes('lamp", true},
      {"inventory.items.includes(", true},
  });
}

TEST(ConditionTest, UnrecognisedFormsHold) {
  expectConditions({
      {"flags", true},
      {"flag.b", true},
      {"!flag.b", true},
      {"inventory.items.has('rope')", true},
      {"true", true},
      {"false", true},
      {"null", true},
      {"(flags.b)", true},
  });
}

// What the language reads each term as, for the tools that ask it: the same
// forms the evaluation above honours.
struct Listed {
  ConditionTerm::Kind kind;
  bool negated;
  std::string name;
  std::string text;
  friend bool operator==(const Listed&, const Listed&) = default;
};

void PrintTo(const Listed& term, std::ostream* out) {
  *out << "{" << static_cast<int>(term.kind) << ", " << term.negated << ", \"" << term.name
       << "\", \"" << term.text << "\"}";
}

TEST(ConditionTest, TermsAreListedAsTheEvaluatorReadsThem) {
  using Kind = ConditionTerm::Kind;
  const auto list = [](std::string_view condition) {
    std::vector<Listed> terms;
    forEachConditionTerm(condition, [&](const ConditionTerm& term) {
      terms.push_back({term.kind, term.negated, std::string(term.name), std::string(term.text)});
    });
    return terms;
  };
  EXPECT_EQ(list("always"), (std::vector<Listed>{{Kind::Always, false, "", "always"}}));
  EXPECT_EQ(list("!flags.a"), (std::vector<Listed>{{Kind::Flag, true, "a", "!flags.a"}}));
  EXPECT_EQ(list("flags.x "), (std::vector<Listed>{{Kind::Flag, false, "x ", "flags.x "}}));
  // Every part of both operators, none skipped as a short-circuit would.
  EXPECT_EQ(list("flags.a || !inventory.items.includes('lamp') && flags.b &&"),
            (std::vector<Listed>{{Kind::Flag, false, "a", "flags.a"},
                                 {Kind::Item, true, "lamp", "!inventory.items.includes('lamp')"},
                                 {Kind::Flag, false, "b", "flags.b"},
                                 {Kind::Always, false, "", ""}}));
  // Forms that hold whatever is set, their "!" ignored.
  for (std::string_view text : {" flags.x", "!!flags.x", "!always", "Always", "Flags.x",
                                "!inventory.items.includes(lamp)"}) {
    EXPECT_EQ(list(text), (std::vector<Listed>{{Kind::Unrecognised, false, "", std::string(text)}}))
        << text;
  }
}

TEST(ConditionTest, EvaluationWithGivenTermValuesAppliesTheNegation) {
  // Every flag and item test asked reads true before its "!".
  const auto allTrue = [](const ConditionTerm&) { return true; };
  EXPECT_TRUE(evaluateConditionWith("flags.a && inventory.items.includes('x')", allTrue));
  EXPECT_FALSE(evaluateConditionWith("flags.a && !flags.b", allTrue));
  EXPECT_TRUE(evaluateConditionWith("!flags.b || junk", allTrue));
  EXPECT_TRUE(evaluateConditionWith("!!flags.b", allTrue));
}

}  // namespace
}  // namespace tavrune
