#pragma once

// Reading rules shared by every record reader, and the small text helpers
// used throughout the program (integer text, readable ids, time stamps).

#include <boost/json.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrune {

namespace json = boost::json;

// The one exception every reader throws for a value of the wrong JSON type.
// The message names the key and what was expected.
class JsonTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The member under key, or nullptr when it is absent or JSON null.
const json::value* member(const json::object& object, std::string_view key);

// Text form of a JSON value: a string unchanged, a whole number in decimal,
// a real in its shortest round-trip form (10.0 stays "10.0"), true/false,
// null, and arrays and objects as compact JSON.
std::string textForm(const json::value& value);

// Shortest text that reads back as the same double; a whole value keeps ".0".
std::string formatReal(double value);

// Whole signed 64-bit integer text: blanks around it ignored, optional sign,
// decimal digits or 0x/0X and hex digits. Anything else gives no value.
std::optional<std::int64_t> parseIntegerText(std::string_view text);

// The id split at every "_", each piece with its first character upper-cased
// (Unicode upper case), joined with single spaces: old_mill_gate gives
// "Old Mill Gate", élan_vital gives "Élan Vital".
std::string readableId(std::string_view id);

// ASCII-only case mapping, for keywords and file extensions. Names and ids
// use the Unicode case mapping of text/unicode_case.h.
std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);
std::string_view trimBlanks(std::string_view text);

// Local date and time in ISO 8601 extended form without zone, with
// milliseconds and, when not zero, microseconds: 2025-03-04T05:06:07.123456.
std::string timeStamp(std::chrono::system_clock::time_point when);
std::string timeStampNow();

// --- Typed readers. Absent and null take the default; a wrong type throws JsonTypeError.

// Text form: never rejects.
std::string readTextForm(const json::object& object, std::string_view key,
                         std::string_view fallback);
std::optional<std::string> readOptionalTextForm(const json::object& object, std::string_view key);

std::string readStrictText(const json::object& object, std::string_view key,
                           std::string_view fallback);
std::optional<std::string> readOptionalStrictText(const json::object& object, std::string_view key);
// A whole number (int64, or uint64 within range). 10.0 is rejected.
std::int64_t readStrictInteger(const json::object& object, std::string_view key,
                               std::int64_t fallback);
bool readStrictBool(const json::object& object, std::string_view key, bool fallback);
// Any number, taken as a real.
double readStrictNumber(const json::object& object, std::string_view key, double fallback);
// Any number, truncated toward zero to a 64-bit integer (saturating).
std::int64_t readTruncatedNumber(const json::object& object, std::string_view key,
                                 std::int64_t fallback);

// An array or nothing (nullptr); any other value throws.
const json::array* readOptionalList(const json::object& object, std::string_view key);
// An object or nothing (nullptr); any other value throws.
const json::object* readOptionalObject(const json::object& object, std::string_view key);

// The value as a whole number when it is one (int64 or uint64 within range).
std::optional<std::int64_t> wholeNumber(const json::value& value);

// Throws JsonTypeError naming the key and the expected type.
[[noreturn]] void throwTypeError(std::string_view key, std::string_view expected,
                                 const json::value& actual);

// The text without a leading UTF-8 byte-order mark, which some editors put
// before a document.
std::string_view withoutByteOrderMark(std::string_view text);

// Parses a text that must hold a JSON object, after a byte-order mark if there
// is one; throws JsonTypeError otherwise (with the parser's message for a
// syntax error).
json::object parseJsonObject(std::string_view text);

}  // namespace tavrune
