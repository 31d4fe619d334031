// Fuzz target: the INI store on arbitrary file content. The input is the
// file's bytes (an empty input means no file); its last three bytes also
// choose what is written.
//
// Reads: every entry the input seems to hold and a few fixed ones are read
// as string, integer and boolean. A string read gives the default only when
// the entry is missing, is at most 1,023 characters with no blank in front
// and no line break, and (for files without a repeated section) equals what
// a plain reading of the lines finds; integer and boolean reads agree with
// the reference integer reading of that string.
//
// Write: WriteString of a chosen section, key and value, after which the
// entry reads back as the value with line breaks made blanks, blanks around
// it dropped and cut to 1,023 characters; every other entry reads as before;
// and the file's non-blank lines are the old ones with exactly that entry
// replaced or added (with its section header when the section was new).
// WriteInteger then reads back exactly.
#include "FuzzSupport.h"
#include "IniReference.h"

#include "common/Error.h"
#include "settings/IniFile.h"

#include <climits>
#include <fstream>
#include <optional>
#include <vector>

using quillet::IniFile;
using quillet::kIniValueLimit;
using namespace quillet::fuzz;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

std::string FlipCase(std::string_view text) {
  std::string flipped(text);
  for (char& c : flipped) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return flipped;
}

// The file's lines: a UTF-8 byte-order mark at the start skipped, split at
// LF, one CR before it dropped.
std::vector<std::string> Lines(std::string_view content) {
  std::vector<std::string> lines;
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  while (!content.empty()) {
    const std::size_t newline = content.find('\n');
    std::string_view line = content.substr(0, newline);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (newline == std::string_view::npos) break;
    content.remove_prefix(newline + 1);
  }
  return lines;
}

// The name a section header line opens, if the line is one.
std::optional<std::string_view> HeaderName(std::string_view line) {
  const std::string_view text = Trim(line);
  if (text.empty() || text.front() != '[') return std::nullopt;
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(text.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
  const std::string_view text = Trim(line);
  return !text.empty() && (text.front() == ';' || text.front() == '#');
}

struct Entry {
  std::string section, key;
};

struct Survey {
  std::vector<std::string> sections;  // distinct, in file order
  std::vector<Entry> entries;         // key lines, in file order
  bool repeatedSection = false;
};

Survey SurveyLines(const std::vector<std::string>& lines) {
  Survey survey;
  std::optional<std::string> section;
  for (const std::string& line : lines) {
    if (const auto name = HeaderName(line)) {
      section = std::string(*name);
      bool known = false;
      for (const std::string& earlier : survey.sections) known = known || SameIgnoringCase(earlier, *name);
      if (known) survey.repeatedSection = true;
      else survey.sections.push_back(*section);
      continue;
    }
    if (!section || IsComment(line)) continue;
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) survey.entries.push_back({*section, std::string(Trim(line.substr(0, equals)))});
  }
  return survey;
}

// The value a plain reading finds, for files whose sections are not repeated.
std::optional<std::string> PlainLookup(const std::vector<std::string>& lines, std::string_view section,
                                       std::string_view key) {
  bool inSection = false;
  for (const std::string& line : lines) {
    if (const auto name = HeaderName(line)) {
      inSection = SameIgnoringCase(*name, Trim(section));
      continue;
    }
    if (!inSection || IsComment(line)) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (SameIgnoringCase(Trim(std::string_view(line).substr(0, equals)), Trim(key)))
      return std::string(Trim(std::string_view(line).substr(equals + 1)).substr(0, kIniValueLimit));
  }
  return std::nullopt;
}

// Two defaults no value can equal both of: an entry is missing when each
// read gives its own default.
constexpr std::string_view kAbsent = "\x01<absent>";
constexpr std::string_view kAlsoAbsent = "\x02<also absent>";

std::optional<std::string> Read(const IniFile& ini, const Entry& entry) {
  std::string value = ini.ReadString(entry.section, entry.key, kAbsent);
  const std::string again = ini.ReadString(entry.section, entry.key, kAlsoAbsent);
  if (value == kAbsent && again == kAlsoAbsent) {
    const std::string empty = ini.ReadString(entry.section, entry.key, "");
    Check(empty.empty(), "a missing entry reads as something with another default", entry.key);
    return std::nullopt;
  }
  Check(value == again, "an entry reads differently with another default", entry.key);
  return value;
}

std::string Describe(const Entry& entry) { return "[" + entry.section + "] " + entry.key; }

// Reads the entry every way and returns its string value.
std::optional<std::string> CheckReads(const IniFile& ini, const Entry& entry, const std::vector<std::string>& lines,
                                      bool plainFile) {
  const std::optional<std::string> value = Read(ini, entry);
  if (value) {
    const std::string& v = *value;
    Check(v.size() <= kIniValueLimit, "a value reads longer than the limit", Describe(entry));
    Check(v.find('\n') == std::string::npos, "a value reads with a line feed", Describe(entry) + "=" + v);
    Check(v.empty() || !IsBlank(v.front()), "a value reads with a blank in front", Describe(entry) + "=" + v);
    Check(v.empty() || !IsBlank(v.back()) || v.size() == kIniValueLimit, "a value reads with a blank behind",
          Describe(entry) + "=" + v);
  }
  if (plainFile && PlainLookup(lines, entry.section, entry.key) != value)
    Fail("a read differs from the plain reading of the lines", Describe(entry) + " read " + value.value_or("<absent>"));

  const std::string text = value.value_or("");
  for (std::int32_t fallback : {-5, 2147483647}) {
    const std::int32_t got = ini.ReadInteger(entry.section, entry.key, fallback);
    if (got != ReferenceIniInteger(text, fallback))
      Fail("ReadInteger disagrees with the reference", Describe(entry) + "=" + text + " read " + std::to_string(got));
  }
  for (bool fallback : {false, true})
    if (ini.ReadBool(entry.section, entry.key, fallback) != (ReferenceIniInteger(text, fallback ? 1 : 0) != 0))
      Fail("ReadBool disagrees with the reference", Describe(entry) + "=" + text);
  return value;
}

std::vector<std::string> NonBlank(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines)
    if (!Trim(line).empty()) kept.push_back(line);
  return kept;
}

// Whether after is before with entry replacing one line, or inserted once,
// or appended after header.
bool OneEntryChanged(const std::vector<std::string>& before, const std::vector<std::string>& after,
                     const std::string& entry, const std::string& header) {
  if (after.size() == before.size()) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
      if (after[i] != before[i]) {
        if (after[i] != entry) return false;
        ++differing;
      }
    return differing <= 1;  // none when the value was already the same
  }
  if (after.size() == before.size() + 1) {
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (after[i] != entry) continue;
      std::vector<std::string> without = after;
      without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
      if (without == before) return true;
    }
    return false;
  }
  if (after.size() == before.size() + 2)
    return after[after.size() - 2] == header && after.back() == entry &&
           std::equal(before.begin(), before.end(), after.begin());
  return false;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  const std::string path = ScratchFolder() + "/store.ini";
  std::remove(path.c_str());
  if (size > 0) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) Fail("cannot write the scratch file", path);
  }
  const IniFile ini(path);
  const std::vector<std::string> lines = Lines(content);
  const Survey survey = SurveyLines(lines);

  // The entries to read: the file's own (a few of them with the letter case
  // turned round) and fixed ones, present or not.
  std::vector<Entry> entries = {{"Settings", "AliasName"}, {"Settings", "GroupName"}, {"Options", "P1"},
                                {"MainForm", "Left"},      {"Missing", "Key"},        {"", ""}};
  for (std::size_t i = 0; i < survey.entries.size() && i < 12; ++i) {
    entries.push_back(survey.entries[i]);
    if (i < 4) entries.push_back({FlipCase(survey.entries[i].section), " " + FlipCase(survey.entries[i].key) + "\t"});
  }
  std::vector<std::optional<std::string>> before;
  for (const Entry& entry : entries) before.push_back(CheckReads(ini, entry, lines, !survey.repeatedSection));

  // What to write: chosen by the input's last three bytes.
  const std::uint8_t pickSection = size > 0 ? data[size - 1] : 0;
  const std::uint8_t pickKey = size > 1 ? data[size - 2] : 0;
  const std::uint8_t pickValue = size > 2 ? data[size - 3] : 0;
  std::vector<std::string> sections = survey.sections;
  if (sections.size() > 16) sections.resize(16);
  sections.insert(sections.end(), {"Fuzz", "Settings"});
  std::string section = sections[(pickSection & 0x7f) % sections.size()];
  if (pickSection & 0x80) section = FlipCase(section);
  std::vector<std::string> keys;
  for (const Entry& entry : survey.entries)
    if (SameIgnoringCase(entry.section, Trim(section)) && keys.size() < 16) keys.push_back(entry.key);
  keys.insert(keys.end(), {"Written", "P1"});
  std::string key = keys[(pickKey & 0x3f) % keys.size()];
  if (pickKey & 0x80) key = FlipCase(key);
  if (pickKey & 0x40) key = " " + key + "\t";
  const std::size_t offset = (pickValue * 7u) % (size + 1);
  const std::size_t length = std::min<std::size_t>(size - offset, pickValue < 128 ? pickValue : pickValue * 16u);
  const std::string value = content.substr(offset, length);

  // Names a single line cannot carry are no entry of any file: a line break,
  // "]" in a section name, "=" in a key, or a key line that would read as a
  // header or a comment.
  const std::string_view trimmedKey = Trim(key);
  if (section.find_first_of("\n]") != std::string::npos || key.find_first_of("\n=") != std::string::npos ||
      (!trimmedKey.empty() && (trimmedKey.front() == '[' || trimmedKey.front() == ';' || trimmedKey.front() == '#')))
    return 0;

  try {
    ini.WriteString(section, key, value);
  } catch (const quillet::Error& error) {
    Fail("WriteString failed", error.what());
  }
  std::string oneLine = value;
  for (char& c : oneLine)
    if (c == '\r' || c == '\n') c = ' ';
  const std::string expected(Trim(oneLine).substr(0, kIniValueLimit));
  const Entry written{section, key};
  const std::optional<std::string> readBack = Read(ini, written);
  if (readBack != expected)
    Fail("a written value does not read back",
         Describe(written) + " wrote '" + value + "' read '" + readBack.value_or("<absent>") + "'");

  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (SameIgnoringCase(Trim(entries[i].section), Trim(section)) && SameIgnoringCase(Trim(entries[i].key), trimmedKey))
      continue;
    if (Read(ini, entries[i]) != before[i]) Fail("a write changed another entry", Describe(entries[i]));
  }
  const std::string entryLine = std::string(trimmedKey) + "=" + oneLine;
  const std::string header = "[" + std::string(Trim(section)) + "]";
  if (!OneEntryChanged(NonBlank(lines), NonBlank(Lines(ReadFile(path))), entryLine, header))
    Fail("a write changed other lines", Describe(written));

  // Integers go through the same store and come back exactly.
  std::uint32_t bits = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) bits = (bits ^ data[i]) * 16777619u;
  const auto number = static_cast<std::int32_t>(bits);
  try {
    ini.WriteInteger(section, "FuzzNumber", number);
  } catch (const quillet::Error& error) {
    Fail("WriteInteger failed", error.what());
  }
  // -2147483648 alone is written as a decimal magnitude past the limit.
  const std::int32_t fallback = number == 0 ? 1 : 0;
  if (ini.ReadInteger(section, "fuzznumber", fallback) != (number == INT32_MIN ? fallback : number))
    Fail("a written integer does not read back", std::to_string(number));
  return 0;
}
