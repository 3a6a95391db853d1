/*
 * Checks the helpers that turn JSON and text into typed values and back, mostly by tables of input
 * and expected result. Two attitudes to bad input are kept apart: parsing integer text answers
 * with an empty optional, while the strict readers and the object parser throw JsonTypeError. The
 * cases gather at the edges of the 64-bit ranges and at null, absent and empty input.
 */
#include "models/json_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace tavrune {
namespace {

TEST(IntegerTextTest, ReadsWholeSignedDecimalAndHex) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> expected;
  };
  // Blanks are dropped at the ends but not inside. 2^63 is one too many, in decimal as in hex, and
  // must not wrap to a negative number; -2^63 still fits, so reading the digits as a positive
  // int64 and then negating would fail.
  const Case cases[] = {
      {"42", 42},
      {"  -7 \t", -7},
      {"+3", 3},
      {"0x1F", 31},
      {"-0X10", -16},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"0x8000000000000000", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"0x", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"3.0", std::nullopt},
      {"--3", std::nullopt},
      {"0xg", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseIntegerText(c.text), c.expected) << "text: '" << c.text << "'";
}

TEST(TextFormTest, WritesEveryKindAsItsOwnText) {
  struct Case {
    std::string_view json;
    std::string expected;
  };
  // A top-level string loses its quotes, while strings inside arrays and objects keep theirs. 10.0
  // keeps its fraction, so a real stays distinct from a whole number, and 2^64-1 passes without
  // going through a signed type.
  const Case cases[] = {
      {R"("plain")", "plain"},
      {"7", "7"},
      {"-12", "-12"},
      {"18446744073709551615", "18446744073709551615"},
      {"2.5", "2.5"},
      {"10.0", "10.0"},
      {"1e300", "1e+300"},
      {"true", "true"},
      {"false", "false"},
      {"null", "null"},
      {R"([1,"a",2.5])", R"([1,"a",2.5])"},
      {R"({"k":"v","n":null})", R"({"k":"v","n":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(textForm(json::parse(c.json)), c.expected) << c.json;
}

TEST(ReadableIdTest, CapitalisesEachPieceAndKeepsEmptyPieces) {
  EXPECT_EQ(readableId("old_mill_gate"), "Old Mill Gate");
  // The pieces "a", "" and "b" are joined by one blank each, which leaves two in a row.
  EXPECT_EQ(readableId("a__b"), "A  B");
  EXPECT_EQ(readableId("mIxed_CASE"), "MIxed CASE");
  EXPECT_EQ(readableId(""), "");
  EXPECT_EQ(readableId("_x_"), " X ");
  // The first character in Unicode upper case, the rest unchanged.
  EXPECT_EQ(readableId("élan_vital"), "Élan Vital");
  // Upper case can lengthen the text: one ß becomes two letters.
  EXPECT_EQ(readableId("ñandú_ßtraße_ω"), "Ñandú SStraße Ω");
  EXPECT_EQ(readableId("9_lives"), "9 Lives");
}

TEST(StrictReaderTest, TellsWholeNumbersFromReals) {
  const auto object = json::parse(R"({"whole": 10, "real": 10.0, "text": "10", "nothing": null,
                                      "huge": 18446744073709551615})")
                          .as_object();
  EXPECT_EQ(readStrictInteger(object, "whole", 0), 10);
  // Null and absent both give the fallback, but a value of the wrong type throws instead of
  // falling back.
  EXPECT_EQ(readStrictInteger(object, "nothing", 5), 5);
  EXPECT_EQ(readStrictInteger(object, "absent", 6), 6);
  EXPECT_THROW(readStrictInteger(object, "real", 0), JsonTypeError);
  EXPECT_THROW(readStrictInteger(object, "text", 0), JsonTypeError);
  EXPECT_THROW(readStrictInteger(object, "huge", 0), JsonTypeError);
  EXPECT_DOUBLE_EQ(readStrictNumber(object, "whole", 0), 10.0);
  // The truncating reader clamps a value beyond int64 to the maximum, where the strict one above
  // throws.
  EXPECT_EQ(readTruncatedNumber(object, "huge", 0), std::numeric_limits<std::int64_t>::max());
  try {
    readStrictText(object, "whole", "");
    FAIL() << "a number is not a strict text";
  } catch (const JsonTypeError& error) {
    EXPECT_NE(std::string(error.what()).find("\"whole\""), std::string::npos) << error.what();
  }
}

TEST(TimeStampTest, WritesMillisecondsAndMicrosecondsOnlyWhenNotZero) {
  using namespace std::chrono;
  // Build a local time of 2025-03-04 05:06:07 so the test is independent of the zone.
  std::tm local{};
  // Years count from 1900 and months from 0, so 125 and 2 mean March 2025.
  local.tm_year = 125;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 7;
  // A negative value lets mktime work out whether daylight saving time applies.
  local.tm_isdst = -1;
  const auto base = system_clock::from_time_t(std::mktime(&local));
  EXPECT_EQ(timeStamp(base), "2025-03-04T05:06:07.000");
  EXPECT_EQ(timeStamp(base + microseconds(123456)), "2025-03-04T05:06:07.123456");
  EXPECT_EQ(timeStamp(base + milliseconds(120)), "2025-03-04T05:06:07.120");
}

TEST(ParseJsonObjectTest, RejectsSyntaxErrorsAndNonObjects) {
  EXPECT_THROW(parseJsonObject("{"), JsonTypeError);
  EXPECT_THROW(parseJsonObject("[1]"), JsonTypeError);
  EXPECT_EQ(parseJsonObject(R"({"a":1})").size(), 1u);
}

}  // namespace
}  // namespace tavrune
