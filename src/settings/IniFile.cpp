#include "settings/IniFile.h"

#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/IniText.h"
#include "common/RegularFile.h"
#include "common/Text.h"

#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace quillet {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where an entry stands in the file, or where its section ends.
struct Location {
  bool sectionFound = false;
  std::optional<std::size_t> entryLine;  // index of the key's line
  std::optional<std::string_view> value;
  std::size_t sectionLastLine = 0;       // last non-blank line of the section
};

Location Find(const std::vector<IniLine>& lines, std::string_view section, std::string_view key) {
  Location found;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i].text;
    if (std::optional<std::string_view> name = IniSectionName(text)) {
      if (found.sectionFound && inSection) return found;  // the first section of the name serves
      inSection = EqualIgnoringAsciiCase(*name, TrimIniBlanks(section));
      if (inSection) {
        found.sectionFound = true;
        found.sectionLastLine = i;
      }
      continue;
    }
    if (!inSection) continue;
    if (!TrimIniBlanks(text).empty()) found.sectionLastLine = i;
    const std::optional<IniEntry> entry = IniEntryOf(text);
    if (!entry || !EqualIgnoringAsciiCase(entry->key, TrimIniBlanks(key))) continue;
    found.entryLine = i;
    found.value = entry->value;
    return found;
  }
  return found;
}

// The whole content of the file at path, or nothing when there is none to
// read: unreadable is set to the system's reason when the file exists but
// cannot be read whole (no right to read it, not a regular file, a read
// error), left alone when it is missing. Never blocks on a pipe or a device.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& unreadable) {
  RegularFileContent file = ReadRegularFile(path);
  if (file.kind == FileKind::Regular) return std::move(file.content);
  if (file.kind == FileKind::NotRegular) unreadable = "not a regular file";
  if (file.kind == FileKind::Unreadable) unreadable = std::strerror(file.error);
  return std::nullopt;
}

// Makes the directory of path and any missing directory above it, each
// readable by the user alone; what cannot be made is left for the write to
// report.
void MakeFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  for (std::size_t at = path.find('/', 1); at != std::string::npos && at <= slash; at = path.find('/', at + 1))
    ::mkdir(path.substr(0, at).c_str(), 0700);
}

// A value is one line: a line break inside it would start a new entry.
std::string OneLine(std::string_view value) {
  std::string text(value);
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// What text needs so that its last line is ended and the next one starts on
// a line of its own: nothing after a line feed, the line feed alone after a
// lone carriage return (which ends no line), else a whole line end.
std::string_view LineEndAfter(std::string_view text, std::string_view eol) {
  if (text.ends_with('\n')) return {};
  if (text.ends_with('\r')) return "\n";
  return eol;
}

// Writes content to path through a temporary file renamed over it; a file
// without any write bit is refused, also to a privileged user.
void ReplaceFile(const std::string& path, const std::string& content) {
  AtomicFile file(path);
  file.Write(content);
  if (!file.Ok() || !file.Commit()) throw Error("Unable to write to " + path + ": " + file.Reason());
}

// content with the key's value in its section replaced, or the key added at
// the end of its section, or the section added at the end; every other line
// as it was.
std::string WithEntry(const std::string& content, std::string_view section, std::string_view key,
                      std::string_view value) {
  const std::vector<IniLine> lines = SplitIniLines(content);
  const std::string eol = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const std::string entry = std::string(TrimIniBlanks(key)) + "=" + OneLine(value);
  const Location at = Find(lines, section, key);

  std::string updated;
  updated.reserve(content.size() + entry.size() + section.size() + 8);
  if (at.entryLine) {
    const IniLine& line = lines[*at.entryLine];
    const std::string_view lineEnd = std::string_view(content).substr(line.begin + line.text.size(), line.end - line.begin - line.text.size());
    updated.append(content, 0, line.begin);
    updated += entry;
    updated += lineEnd.empty() ? std::string_view() : lineEnd;
    updated.append(content, line.end);
  } else if (at.sectionFound) {
    const IniLine& last = lines[at.sectionLastLine];
    updated.append(content, 0, last.end);
    updated += LineEndAfter(updated, eol);
    updated += entry + eol;
    updated.append(content, last.end);
  } else {
    // A file of no lines (empty, or a byte-order mark alone) gets the section
    // at once; otherwise a blank line sets it apart.
    updated = content;
    if (!lines.empty()) updated += LineEndAfter(updated, eol);
    if (!lines.empty()) updated += eol;
    updated += "[" + std::string(TrimIniBlanks(section)) + "]" + eol + entry + eol;
  }
  return updated;
}

}  // namespace

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  std::string unreadable;
  const std::optional<std::string> content = ReadWholeFile(path_, unreadable);
  if (!content) return std::string(defaultValue);
  const Location at = Find(SplitIniLines(*content), section, key);
  if (!at.value) return std::string(defaultValue);
  return std::string(at.value->substr(0, kIniValueLimit));
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const {
  WriteStrings({{std::string(section), std::string(key), std::string(value)}});
}

void IniFile::WriteStrings(const std::vector<IniWrite>& entries) const {
  std::string unreadable;
  std::string content = ReadWholeFile(path_, unreadable).value_or(std::string());
  // Replacing a file that could not be read whole would lose its other entries.
  if (!unreadable.empty()) throw Error("Unable to write to " + path_ + ": " + unreadable);
  for (const IniWrite& entry : entries) content = WithEntry(content, entry.section, entry.key, entry.value);
  if (makeFolder_) MakeFolderOf(path_);
  ReplaceFile(path_, content);
}

std::int32_t ParseIniInteger(std::string_view text, std::int32_t defaultValue) {
  std::string value(text);
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value.replace(0, 2, "$");
  std::string_view rest(value);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (rest.empty()) return defaultValue;
  if (rest.front() == '$') {
    rest.remove_prefix(1);
    if (rest.empty()) return defaultValue;
    std::uint64_t number = 0;
    for (char c : rest) {
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return defaultValue;
      number = number * 16 + static_cast<std::uint64_t>(digit);
      if (number > 0xFFFFFFFFull) return defaultValue;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
  }
  bool negative = false;
  if (rest.front() == '+' || rest.front() == '-') {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return defaultValue;
  std::int64_t magnitude = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return defaultValue;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483647) return defaultValue;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const {
  return ParseIniInteger(ReadString(section, key, ""), defaultValue);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) const {
  WriteString(section, key, std::to_string(value));
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) const {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace quillet
