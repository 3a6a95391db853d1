/*
 * Checks how dice formulas such as "2d6+1" are read, rolled and bounded. Most tests go through
 * expectFormulas, which feeds scripted draws to parseFormula and then compares the result, the
 * number of draws and the range asked for each die. Text that is no formula falls back to integer
 * text, and what cannot be read or breaks a limit gives 0. The last two tests use real random
 * sources and the range calculation, which needs no dice at all.
 */
#include "engine/dice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "support/scripted_random.h"

namespace tavrune {
namespace {

using test::ScriptedRandom;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct FormulaCase {
  std::string_view formula;
  std::vector<std::uint64_t> draws;  // the dice, in order
  std::int64_t expected;
  std::uint64_t sides;  // the range every die must be drawn from; 0 when no die is drawn
};

// Nothing left over means no die was skipped, and as many requests as draws means none was added.
// A failed ASSERT leaves the function, so the cases after it do not run.
void expectFormulas(std::initializer_list<FormulaCase> cases) {
  for (const FormulaCase& testCase : cases) {
    SCOPED_TRACE(::testing::Message() << "formula [" << testCase.formula << "]");
    ScriptedRandom random;
    for (std::uint64_t draw : testCase.draws) random.push(draw);
    EXPECT_EQ(parseFormula(testCase.formula, random), testCase.expected);
    EXPECT_EQ(random.remaining(), 0U);
    ASSERT_EQ(random.requests().size(), testCase.draws.size());
    for (const auto& [low, high] : random.requests()) {
      EXPECT_EQ(low, 1U);
      EXPECT_EQ(high, testCase.sides);
    }
  }
}

// Leading zeros are plain decimal: "007d06+01" rolls seven dice, 1+2+3+4+5+6+1 = 22, and adds 1
// for 23. A one-sided die still draws, while zero dice leave just the adjustment.
TEST(DiceTest, RollsCountDiceOfSidesPlusTheAdjustment) {
  expectFormulas({
      {"d20", {13}, 13, 20},
      {"1d20", {20}, 20, 20},
      {"2d6+1", {3, 4}, 8, 6},
      {"3d4-2", {1, 1, 1}, 1, 4},
      {"2 d 6 + 3", {1, 6}, 10, 6},
      {" 2d6 +3 ", {6, 6}, 15, 6},
      {"1D4", {4}, 4, 4},
      {"D8", {5}, 5, 8},
      {"007d06+01", {1, 2, 3, 4, 5, 6, 1}, 23, 6},
      {"1d1", {1}, 1, 1},
      {"0d6+2", {}, 2, 0},
      {"0d6", {}, 0, 0},
      {"0d6-4", {}, -4, 0},
  });
}

// A formula with something extra is not read in part: "2d6+1d4" gives 0, not the value of "2d6".
TEST(DiceTest, TextThatIsNoFormulaIsReadAsIntegerText) {
  expectFormulas({
      {"12", {}, 12, 0},
      {"-3", {}, -3, 0},
      {"+5", {}, 5, 0},
      {"1 2", {}, 12, 0},  // spaces go before anything is read
      {"0X1F", {}, 31, 0},
      {"\t7", {}, 7, 0},  // only spaces are removed; integer text ignores other blanks
      {"2d6+1d4", {}, 0, 0},
      {"d6+", {}, 0, 0},
      {"1d6-", {}, 0, 0},
      {"1d6+2+3", {}, 0, 0},
      {"1d6*2", {}, 0, 0},
      {"2d", {}, 0, 0},
      {"d", {}, 0, 0},
      {"dd6", {}, 0, 0},
      {"-1d6", {}, 0, 0},
      {"2d6\t", {}, 0, 0},
      {"\xEF\xBC\x92"
       "d6",
       {},
       0,
       0},  // a full-width digit is not an ASCII digit
      {"abc", {}, 0, 0},
      {"", {}, 0, 0},
      {"   ", {}, 0, 0},
      {"9223372036854775808", {}, 0, 0},
  });
}

// Limits of a dice formula: a die has 1 to 2^32 sides, a formula rolls at most
// 1,000 dice, and its numbers fit in 64 bits. A formula outside them gives 0
// without drawing a die.
TEST(DiceTest, FormulasOutsideTheLimitsGiveZero) {
  // The sides are checked even when no die is rolled, so "0d0+5" gives 0 and not 5.
  expectFormulas({
      {"1d0", {}, 0, 0},
      {"0d0+5", {}, 0, 0},
      {"1d4294967297", {}, 0, 0},
      {"1001d6", {}, 0, 0},
      {"99999999999999999999d6", {}, 0, 0},
      {"1d99999999999999999999", {}, 0, 0},
      {"1d6+99999999999999999999", {}, 0, 0},
      {"1d6+9223372036854775808", {}, 0, 0},
      {"0d6-9223372036854775809", {}, 0, 0},
  });
}

// The lowest 64-bit number has no positive counterpart, so its digits cannot be read as a signed
// positive value and negated afterwards.
TEST(DiceTest, FormulasAtTheLimitsRoll) {
  expectFormulas({
      {"1d4294967296", {4294967296}, 4294967296, 4294967296},
      {"0d6-9223372036854775808", {}, kMin, 0},
      {"1d6-9223372036854775808", {1}, kMin + 1, 6},
      {"0d6+9223372036854775807", {}, kMax, 0},
  });
}

TEST(DiceTest, AThousandDiceRoll) {
  ScriptedRandom random;
  for (int die = 0; die < 1000; ++die) random.push(4294967296);
  // The typed constant keeps the product in 64 bits; the sum is 4294967296007.
  EXPECT_EQ(parseFormula("1000d4294967296+7", random), 1000 * std::int64_t{4294967296} + 7);
  EXPECT_EQ(random.remaining(), 0U);
}

// In the first case 12 is added to a number one below the maximum, 11 too many; the second goes
// over by 1.
TEST(DiceTest, TheAdjustmentSaturatesInsteadOfOverflowing) {
  expectFormulas({
      {"2d6+9223372036854775806", {6, 6}, kMax, 6},
      {"1d6+9223372036854775807", {1}, kMax, 6},
  });
}

TEST(DiceTest, DefaultSourcesRollDifferentSequencesWithinTheirRange) {
  // The program's source is seeded unpredictably: two of them roll different
  // games (the chance that 2,000 d20 rolls agree is nil).
  SeededRandomSource first;
  SeededRandomSource second;
  std::vector<std::int64_t> rolls[2];
  bool sawLowest = false;
  bool sawHighest = false;
  for (int roll = 0; roll < 2000; ++roll) {
    for (int source = 0; source < 2; ++source) {
      const std::int64_t d20 = parseFormula("d20", source == 0 ? first : second);
      ASSERT_GE(d20, 1);
      ASSERT_LE(d20, 20);
      sawLowest = sawLowest || d20 == 1;
      sawHighest = sawHighest || d20 == 20;
      rolls[source].push_back(d20);
    }
    // The extra roll checks the spaced form on a real source: 2 + 3 = 5 at the least, 12 + 3 = 15
    // at the most.
    const std::int64_t sum = parseFormula("2 d 6 + 3", first);
    ASSERT_GE(sum, 5);
    ASSERT_LE(sum, 15);
  }
  EXPECT_TRUE(sawLowest);
  EXPECT_TRUE(sawHighest);
  EXPECT_NE(rolls[0], rolls[1]);
}

// Both ends follow the rules for rolling: "3d4-2" spans 3-2 = 1 to 12-2 = 10, rejected text gives
// 0 to 0, and an adjustment at the maximum saturates both ends.
TEST(DiceTest, RangeIsWhatTheSameTextCanRoll) {
  struct RangeCase {
    std::string_view formula;
    FormulaRange range;
  };
  const RangeCase cases[] = {
      {"d20", {1, 20}},         {"2 d 6 + 3", {5, 15}},  {"1D4", {1, 4}},
      {"3d4-2", {1, 10}},       {"0d6+2", {2, 2}},       {"12", {12, 12}},
      {"-3", {-3, -3}},         {"2d6+1d4", {0, 0}},     {"abc", {0, 0}},
      {"1d0", {0, 0}},          {"1001d6", {0, 0}},      {"1000d4294967296", {1000, 4294967296000}},
      {"1d6+9223372036854775807", {kMax, kMax}},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(formulaRange(testCase.formula), testCase.range) << testCase.formula;
  }
}

}  // namespace
}  // namespace tavrune
