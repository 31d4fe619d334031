// The rules of INI text, shared by the settings store and the alias file so
// that both read a file the same way:
// - lines end at a line feed, and a carriage return before it is dropped;
// - a UTF-8 byte-order mark at the very start is no part of the first line;
// - blanks (space, tab) around names and values are dropped;
// - a line whose first non-blank is ";" or "#" is a comment;
// - "[name]" opens a section (anything after "]" is ignored);
// - any other line with "=" is an entry, split at its first "=";
// - section and key names match without regard to ASCII case; the first
//   section of a name serves, and within it the first entry of a key.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace quillet {

// One line of the text, without its line end.
struct IniLine {
  std::string_view text;
  std::size_t begin;  // offset of the line in the text
  std::size_t end;    // offset just past its line end
};

std::vector<IniLine> SplitIniLines(std::string_view content);

std::string_view TrimIniBlanks(std::string_view text);

// The name a section header line opens, blanks dropped; nothing for any
// other line.
std::optional<std::string_view> IniSectionName(std::string_view line);

bool IsIniComment(std::string_view line);

struct IniEntry {
  std::string_view key;    // blanks dropped
  std::string_view value;  // blanks dropped, whole
};

// The entry a line that is neither a header nor a comment holds; nothing
// for a line without "=".
std::optional<IniEntry> IniEntryOf(std::string_view line);

struct IniSection {
  std::string_view name;
  std::vector<IniEntry> entries;  // in file order, repeated keys included
};

// Every section of the text in file order, each name once: the entries of a
// later section of the same name are not part of it. Entries before the
// first header belong to no section. Takes time in proportion to the text.
std::vector<IniSection> ReadIniSections(std::string_view content);

// The value of the section's first entry of key, compared without case.
std::optional<std::string_view> IniValue(const IniSection& section, std::string_view key);

}  // namespace quillet
