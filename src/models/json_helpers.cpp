/*
 * Reads values out of parsed JSON objects under shared typing rules and converts numbers, ids and
 * times to or from text. The typed readers start at member, which gives nullptr for an absent key
 * and for a JSON null, so either takes the fallback. A value of the wrong kind then ends in
 * throwTypeError, except in the text-form readers, which convert it with textForm. The pointers
 * and views handed back refer to the caller's data, which must outlive them.
 */
#include "models/json_helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/platform.h"
#include "text/unicode_case.h"

namespace tavrune {

namespace {

// The phrases carry their article because they are placed straight after "not" in a message, as
// in: "dc" must be a whole number, not a string.
std::string_view kindName(const json::value& value) {
  switch (value.kind()) {
    case json::kind::null:
      return "null";
    case json::kind::bool_:
      return "a boolean";
    case json::kind::int64:
    case json::kind::uint64:
      return "an integer";
    case json::kind::double_:
      return "a real number";
    case json::kind::string:
      return "a string";
    case json::kind::array:
      return "an array";
    case json::kind::object:
      return "an object";
  }
  // Reached only for a kind outside the cases above; without it control would run off the end of
  // the function, which is undefined.
  return "a value";
}

// Recurses through arrays and objects, adding to one string. Nested calls pass quoteStrings as
// true: the text 5 alone gives 5, but in a list it gives ["5"], which keeps it distinct from the
// number in [5].
void appendTextForm(std::string& out, const json::value& value, bool quoteStrings) {
  switch (value.kind()) {
    case json::kind::null:
      out += "null";
      return;
    case json::kind::bool_:
      out += value.get_bool() ? "true" : "false";
      return;
    case json::kind::int64:
      out += std::to_string(value.get_int64());
      return;
    case json::kind::uint64:
      out += std::to_string(value.get_uint64());
      return;
    case json::kind::double_:
      out += formatReal(value.get_double());
      return;
    case json::kind::string:
      if (quoteStrings) {
        out += json::serialize(value);
      } else {
        out.append(value.get_string().data(), value.get_string().size());
      }
      return;
    case json::kind::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value.get_array()) {
        if (!first) out += ',';
        first = false;
        appendTextForm(out, element, true);
      }
      out += ']';
      return;
    }
    case json::kind::object: {
      out += '{';
      bool first = true;
      for (const auto& entry : value.get_object()) {
        if (!first) out += ',';
        first = false;
        out += json::serialize(json::value(entry.key()));
        out += ':';
        appendTextForm(out, entry.value(), true);
      }
      out += '}';
      return;
    }
  }
}

// Bytes of the UTF-8 sequence that begins the text, judged by its lead byte
// (0 for an empty text, 1 for a stray byte).
std::size_t utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text.front());
  // Ranges are tested from the top down, so 0xC3 gives 2, while 0x80 to 0xBF and 0xF8 upward give
  // 1. The result is what the lead byte promises and can exceed a cut-off text, so the caller has
  // to clamp it.
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Compares with ASCII blanks directly, so the result depends on neither the locale nor the sign of
// char. No byte of a multi-byte UTF-8 character matches, so trimming cannot split one.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

// The pointer refers into object and is valid only while that member stays in place.
const json::value* member(const json::object& object, std::string_view key) {
  const json::value* value = object.if_contains(key);
  if (value == nullptr || value->is_null()) return nullptr;
  return value;
}

std::string formatReal(double value) {
  // Handled before std::to_chars, which would spell these values "nan" and "inf".
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  // Without a precision argument std::to_chars writes the shortest text that reads back as the
  // same double, whatever the locale.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, error == std::errc() ? end : buffer);
  // 10.0 arrives as "10" and gains ".0"; 0.5 has a point and 1e+22 an exponent, so both stay as
  // they are.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string textForm(const json::value& value) {
  std::string out;
  appendTextForm(out, value, false);
  return out;
}

std::optional<std::int64_t> parseIntegerText(std::string_view text) {
  text = trimBlanks(text);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  // The sign is taken off by hand because std::from_chars accepts no plus, and no minus for an
  // unsigned result. It comes before the base prefix, so "-0x10" gives -16, and a second sign as
  // in "+-5" is refused below.
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // std::from_chars does not skip a 0x prefix itself. A leading zero alone does not change the
  // base: "010" is ten. A bare sign or "0x" leaves nothing and is refused by the next check.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate the magnitude as unsigned so that the most negative value fits.
  std::uint64_t magnitude = 0;
  // Both conditions are needed: error reports no digits or a magnitude beyond 64 bits, while end
  // shows trailing text, as in "12a", where parsing stops successfully after 12.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr auto maxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > maxPositive + 1) return std::nullopt;
    // The magnitude 9223372036854775808 has no positive signed counterpart, so it cannot go
    // through the cast and negation below.
    if (magnitude == maxPositive + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > maxPositive) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::string readableId(std::string_view id) {
  std::string out;
  out.reserve(id.size());
  std::size_t start = 0;
  for (;;) {
    // std::min turns the "not found" result into the end of the id, which also marks the last
    // piece.
    const std::size_t end = std::min(id.find('_', start), id.size());
    const std::string_view piece = id.substr(start, end - start);
    // The first character (one UTF-8 sequence) in upper case, the rest unchanged.
    const std::size_t first = std::min(utf8SequenceLength(piece), piece.size());
    out += toUpperUnicode(piece.substr(0, first));
    out += piece.substr(first);
    if (end == id.size()) break;
    out += ' ';
    // After a trailing "_" start equals the size, which substr allows, and the last piece is
    // empty. Empty pieces still get their separator, so "a__b" gives "A", two spaces and "B".
    start = end + 1;
  }
  return out;
}

std::string toLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes outside A to Z stay untouched, so UTF-8 text remains intact and keeps its length.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string toUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string timeStamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  auto micros = duration_cast<microseconds>(when.time_since_epoch()).count();
  auto seconds = static_cast<std::time_t>(micros / 1'000'000);
  auto fraction = micros % 1'000'000;
  // Division and remainder round toward zero, so times before 1970 leave a negative fraction. One
  // microsecond before the epoch gives second 0 and fraction -1, which becomes second -1 and
  // fraction 999999.
  if (fraction < 0) {
    fraction += 1'000'000;
    seconds -= 1;
  }
  const std::tm local = platform::localTime(seconds);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(fraction / 1000));
  std::string text(buffer);
  // For a fraction of 123456 the first part ends in .123 and 456 is added here; for 123000 nothing
  // follows.
  if (fraction % 1000 != 0) {
    std::snprintf(buffer, sizeof buffer, "%03d", static_cast<int>(fraction % 1000));
    text += buffer;
  }
  return text;
}

std::string timeStampNow() {
  return timeStamp(std::chrono::system_clock::now());
}

void throwTypeError(std::string_view key, std::string_view expected, const json::value& actual) {
  throw JsonTypeError("\"" + std::string(key) + "\" must be " + std::string(expected) + ", not " +
                      std::string(kindName(actual)));
}

// Accepts both integer kinds because a whole number may be stored as either. A real gives no value
// even when it has no fractional part, which is how readStrictInteger comes to reject 10.0.
std::optional<std::int64_t> wholeNumber(const json::value& value) {
  if (value.is_int64()) return value.get_int64();
  if (value.is_uint64() &&
      value.get_uint64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(value.get_uint64());
  }
  return std::nullopt;
}

// An empty string counts as present, so it is returned as it is instead of the fallback.
std::string readTextForm(const json::object& object, std::string_view key,
                         std::string_view fallback) {
  const json::value* value = member(object, key);
  if (value == nullptr) return std::string(fallback);
  if (value->is_string()) return std::string(value->get_string());
  return textForm(*value);
}

std::optional<std::string> readOptionalTextForm(const json::object& object, std::string_view key) {
  const json::value* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) return std::string(value->get_string());
  return textForm(*value);
}

std::string readStrictText(const json::object& object, std::string_view key,
                           std::string_view fallback) {
  const json::value* value = member(object, key);
  if (value == nullptr) return std::string(fallback);
  if (!value->is_string()) throwTypeError(key, "a string", *value);
  return std::string(value->get_string());
}

std::optional<std::string> readOptionalStrictText(const json::object& object,
                                                  std::string_view key) {
  const json::value* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) throwTypeError(key, "a string", *value);
  return std::string(value->get_string());
}

std::int64_t readStrictInteger(const json::object& object, std::string_view key,
                               std::int64_t fallback) {
  const json::value* value = member(object, key);
  if (value == nullptr) return fallback;
  if (auto whole = wholeNumber(*value)) return *whole;
  throwTypeError(key, "a whole number", *value);
}

bool readStrictBool(const json::object& object, std::string_view key, bool fallback) {
  const json::value* value = member(object, key);
  if (value == nullptr) return fallback;
  if (!value->is_bool()) throwTypeError(key, "a boolean", *value);
  return value->get_bool();
}

// Integers of magnitude above 2^53 may be rounded to a neighbouring double.
double readStrictNumber(const json::object& object, std::string_view key, double fallback) {
  const json::value* value = member(object, key);
  if (value == nullptr) return fallback;
  if (value->is_double()) return value->get_double();
  if (value->is_int64()) return static_cast<double>(value->get_int64());
  if (value->is_uint64()) return static_cast<double>(value->get_uint64());
  throwTypeError(key, "a number", *value);
}

std::int64_t readTruncatedNumber(const json::object& object, std::string_view key,
                                 std::int64_t fallback) {
  const json::value* value = member(object, key);
  if (value == nullptr) return fallback;
  if (auto whole = wholeNumber(*value)) return *whole;
  // wholeNumber has already taken every unsigned value that fits, so one that arrives here is too
  // large and saturates.
  if (value->is_uint64()) return std::numeric_limits<std::int64_t>::max();
  if (value->is_double()) {
    double real = std::trunc(value->get_double());
    // Saturate instead of converting an out-of-range real, which is undefined.
    if (std::isnan(real)) return 0;
    // The literal rounds to 2^63, since no double lies between it and the largest int64. The
    // comparison must therefore include equality, or 2^63 itself would reach the cast.
    if (real >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (real <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(real);
  }
  throwTypeError(key, "a number", *value);
}

// nullptr means absent or null; an empty array gives a pointer to an empty list.
const json::array* readOptionalList(const json::object& object, std::string_view key) {
  const json::value* value = member(object, key);
  if (value == nullptr) return nullptr;
  if (!value->is_array()) throwTypeError(key, "an array", *value);
  return &value->get_array();
}

const json::object* readOptionalObject(const json::object& object, std::string_view key) {
  const json::value* value = member(object, key);
  if (value == nullptr) return nullptr;
  if (!value->is_object()) throwTypeError(key, "an object", *value);
  return &value->get_object();
}

std::string_view withoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

json::object parseJsonObject(std::string_view text) {
  boost::system::error_code error;
  // The error-code form of parse keeps syntax errors from leaving as a Boost exception, so callers
  // meet them as JsonTypeError.
  json::value value = json::parse(withoutByteOrderMark(text), error);
  if (error) throw JsonTypeError("not valid JSON: " + error.message());
  if (!value.is_object())
    throw JsonTypeError("the document must be a JSON object, not " + std::string(kindName(value)));
  // value is a local about to end, so its contents are moved out rather than copied.
  return std::move(value.get_object());
}

}  // namespace tavrune
