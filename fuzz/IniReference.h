// An independent reading of an INI integer, written from the rules rather
// than from the store's code, for the fuzz targets to compare against:
//
// - text longer than two characters that begins with "0x" or "0X" has those
//   two characters replaced by "$";
// - leading blanks (space, tab) are skipped, and nothing may follow the digits;
// - decimal: an optional sign, then digits, magnitude at most 2147483647;
// - hexadecimal: "$", then hexadecimal digits in either case, no sign; the
//   number must fit in 32 bits and is taken as a 32-bit pattern;
// - anything else gives the default.
//
// Where the store accumulates digit by digit, this one drops leading zeros
// and compares digit strings, so that the two share no overflow logic.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::fuzz {

inline bool AllOf(std::string_view text, bool (*test)(char)) {
  for (char c : text)
    if (!test(c)) return false;
  return true;
}

inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(char c) { return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

inline std::string_view WithoutLeadingZeros(std::string_view digits) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

inline std::optional<std::int32_t> ReferenceIniInteger(std::string_view text) {
  std::string value(text);
  if (value.size() > 2 && value.compare(0, 2, "0x") == 0) value = "$" + value.substr(2);
  else if (value.size() > 2 && value.compare(0, 2, "0X") == 0) value = "$" + value.substr(2);
  std::string_view rest(value);
  rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));

  if (!rest.empty() && rest.front() == '$') {
    const std::string_view digits = rest.substr(1);
    if (digits.empty() || !AllOf(digits, IsHexDigit)) return std::nullopt;
    const std::string_view significant = WithoutLeadingZeros(digits);
    if (significant.size() > 8) return std::nullopt;
    std::uint32_t pattern = 0;
    for (char c : significant) {
      const std::uint32_t digit = IsDecimalDigit(c) ? static_cast<std::uint32_t>(c - '0')
                                                    : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
      pattern = (pattern << 4) | digit;
    }
    return static_cast<std::int32_t>(pattern);
  }

  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty() || !AllOf(rest, IsDecimalDigit)) return std::nullopt;
  const std::string_view significant = WithoutLeadingZeros(rest);
  constexpr std::string_view kLargest = "2147483647";
  if (significant.size() > kLargest.size()) return std::nullopt;
  if (significant.size() == kLargest.size() && significant > kLargest) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char c : significant) magnitude = magnitude * 10 + (c - '0');
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

inline std::int32_t ReferenceIniInteger(std::string_view text, std::int32_t defaultValue) {
  return ReferenceIniInteger(text).value_or(defaultValue);
}

}  // namespace quillet::fuzz
