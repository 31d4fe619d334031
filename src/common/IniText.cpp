/*
 * Reads INI text in one pass over its lines, cutting names and values out as views, not copies, so
 * the content must outlive every result. ForEachIniLine feeds both the plain line list and
 * ReadIniSections, which asks of each line first whether it is a header and only then whether it
 * is an entry.
 */
#include "common/IniText.h"

#include "common/Text.h"

#include <string>
#include <unordered_set>

namespace quillet {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string_view TrimIniBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

namespace {

// Calls visit with every line of content in order.
template <typename Visit>
void ForEachIniLine(std::string_view content, Visit&& visit) {
  // A byte-order mark stays in the file but belongs to no line, so that the
  // header behind it opens its section.
  std::size_t pos = content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  // Content that ends in a line feed yields no empty line after it: "a\n" is one line with begin 0
  // and end 2.
  while (pos < content.size()) {
    const std::size_t newline = content.find('\n', pos);
    const std::size_t lineEnd = newline == std::string_view::npos ? content.size() : newline;
    const std::size_t next = newline == std::string_view::npos ? content.size() : newline + 1;
    std::string_view text = content.substr(pos, lineEnd - pos);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    visit(IniLine{text, pos, next});
    pos = next;
  }
}

}  // namespace

std::vector<IniLine> SplitIniLines(std::string_view content) {
  std::vector<IniLine> lines;
  ForEachIniLine(content, [&lines](const IniLine& line) { lines.push_back(line); });
  return lines;
}

std::optional<std::string_view> IniSectionName(std::string_view line) {
  line = TrimIniBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  // Without "]" the line is no header, so "[a=1" can still be read as an entry with the key "[a".
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimIniBlanks(line.substr(1, close - 1));
}

bool IsIniComment(std::string_view line) {
  line = TrimIniBlanks(line);
  return !line.empty() && (line.front() == ';' || line.front() == '#');
}

// Headers are not tested for here: "[a=b]" would come out as an entry, so callers must try
// IniSectionName first.
std::optional<IniEntry> IniEntryOf(std::string_view line) {
  if (IsIniComment(line)) return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return IniEntry{TrimIniBlanks(line.substr(0, equals)), TrimIniBlanks(line.substr(equals + 1))};
}

std::vector<IniSection> ReadIniSections(std::string_view content) {
  std::vector<IniSection> sections;
  std::unordered_set<std::string> seen;  // names upper-cased
  IniSection* current = nullptr;         // null outside a section, and in a repeated one
  ForEachIniLine(content, [&](const IniLine& line) {
    if (const std::optional<std::string_view> name = IniSectionName(line.text)) {
      std::string folded(*name);
      for (char& c : folded) c = UpperAscii(c);
      current = nullptr;
      // A repeated name fails the insert and leaves current null, which drops its entries. Growing
      // the vector may move the sections, but current is set anew at each header, so no old
      // pointer is used.
      if (seen.insert(std::move(folded)).second) current = &sections.emplace_back(IniSection{*name, {}});
      return;
    }
    if (!current) return;
    if (const std::optional<IniEntry> entry = IniEntryOf(line.text)) current->entries.push_back(*entry);
  });
  return sections;
}

std::optional<std::string_view> IniValue(const IniSection& section, std::string_view key) {
  // "key=" gives an empty value, which differs from the nullopt of a key that is absent.
  for (const IniEntry& entry : section.entries)
    if (EqualIgnoringAsciiCase(entry.key, TrimIniBlanks(key))) return entry.value;
  return std::nullopt;
}

}  // namespace quillet
