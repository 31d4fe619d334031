// Fuzz target: the INI integer and boolean readers. The input is the value
// text. ParseIniInteger must agree with the independent reading of
// IniReference.h for several defaults; the decimal and hexadecimal forms of
// the value read back as the value; and the same text stored in a file reads
// the same through ReadInteger and ReadBool (after the store's trimming).
#include "FuzzSupport.h"
#include "IniReference.h"

#include "settings/IniFile.h"

#include <cinttypes>
#include <climits>
#include <fstream>
#include <utility>

using quillet::IniFile;
using quillet::ParseIniInteger;
using namespace quillet::fuzz;

namespace {

constexpr std::int32_t kDefaults[] = {0, 1, -7, INT32_MIN, INT32_MAX};

std::string Detail(std::string_view text, std::int32_t expected, std::int32_t got) {
  return "text '" + std::string(text) + "' expected " + std::to_string(expected) + " got " + std::to_string(got);
}

void CompareWithReference(std::string_view text) {
  for (std::int32_t fallback : kDefaults) {
    const std::int32_t got = ParseIniInteger(text, fallback);
    const std::int32_t expected = ReferenceIniInteger(text, fallback);
    if (got != expected) Fail("ParseIniInteger disagrees with the reference", Detail(text, expected, got));
  }
}

// Every 32-bit value reads back from both hexadecimal forms of its bit
// pattern, and from its decimal text (as WriteInteger stores it) except
// -2147483648, whose magnitude is past the decimal limit.
void CheckForms(std::int32_t value) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%" PRIX32, static_cast<std::uint32_t>(value));
  const std::int32_t fallback = value == 0 ? 1 : 0;
  const std::int32_t decimal = value == INT32_MIN ? fallback : value;
  const std::pair<std::string, std::int32_t> forms[] = {
      {std::to_string(value), decimal},   {" \t" + std::to_string(value), decimal}, {std::string("$") + hex, value},
      {std::string("0x") + hex, value}, {std::string("0X") + hex, value}};
  for (const auto& [form, expected] : forms) {
    const std::int32_t got = ParseIniInteger(form, fallback);
    if (got != expected) Fail("a written form does not read back", Detail(form, expected, got));
  }
  // Something after the digits spoils the number.
  const std::int32_t other = value == 42 ? 43 : 42;
  const std::string trailing = std::to_string(value) + " ";
  if (ParseIniInteger(trailing, other) != other) Fail("a trailing blank is accepted", trailing);
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value as an entry of a file, read through the store.
void CheckThroughFile(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos || text.size() > quillet::kIniValueLimit) return;
  const std::string path = ScratchFolder() + "/integer.ini";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[Fuzz]\nValue=" << text << "\n";
    if (!out) Fail("cannot write the scratch file", path);
  }
  const IniFile ini(path);
  const std::string_view stored = TrimBlanks(text);
  for (std::int32_t fallback : kDefaults) {
    const std::int32_t got = ini.ReadInteger("fuzz", "VALUE", fallback);
    const std::int32_t expected = ReferenceIniInteger(stored, fallback);
    if (got != expected) Fail("ReadInteger disagrees with the reference", Detail(text, expected, got));
  }
  for (bool fallback : {false, true}) {
    const bool expected = ReferenceIniInteger(stored, fallback ? 1 : 0) != 0;
    if (ini.ReadBool("Fuzz", "Value", fallback) != expected)
      Fail("ReadBool disagrees with the reference",
           std::string(text) + (fallback ? " (default true)" : " (default false)"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CompareWithReference(text);
  if (const std::optional<std::int32_t> value = ReferenceIniInteger(text)) CheckForms(*value);
  // A value taken from the bytes themselves, so that every input also tries
  // one arbitrary 32-bit number.
  std::uint32_t bits = 2166136261u;
  for (std::uint8_t byte : std::string_view(text)) bits = (bits ^ byte) * 16777619u;
  CheckForms(static_cast<std::int32_t>(bits));
  CheckThroughFile(text);
  return 0;
}
