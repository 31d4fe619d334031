/*
 * Turns a table's owner and name into one entry text and splits such a text again. Writing puts
 * quotes round a part that could be misread; reading follows a quoted part to its closing quote
 * and otherwise cuts at the first full stop. Both directions rest on one quoting rule, so a change
 * to either must be matched in the other.
 */
#include "engine/TableEntry.h"

namespace quillet {
namespace {

// The empty test must come first, since front() needs a character. A quote further in, as in a"b,
// needs no quoting.
bool NeedsQuotes(std::string_view part) {
  return part.empty() || part.find('.') != std::string_view::npos || part.front() == '"';
}

void AppendPart(std::string& text, std::string_view part) {
  if (!NeedsQuotes(part)) {
    text += part;
    return;
  }
  text += '"';
  for (char c : part) {
    text += c;
    if (c == '"') text += '"';
  }
  text += '"';
}

// Reads a quoted part at the start of text into part and returns what
// follows its closing quote; nothing when the quote is never closed.
std::optional<std::string_view> ReadQuoted(std::string_view text, std::string& part) {
  part.clear();
  // Starts at 1 because callers have checked that text[0] is the opening quote. For "a""b".c the
  // part is a"b and .c is returned.
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '"') {
      part += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '"') {
      part += '"';
      ++i;
    } else {
      return text.substr(i + 1);
    }
  }
  return std::nullopt;
}

// The table part after the owner's full stop: quoted or taken whole.
std::optional<std::string> ReadTable(std::string_view rest) {
  if (rest.empty() || rest.front() != '"') return std::string(rest);
  std::string table;
  const std::optional<std::string_view> after = ReadQuoted(rest, table);
  if (!after || !after->empty()) return std::nullopt;
  return table;
}

}  // namespace

std::string TableEntryText(const std::optional<std::string>& owner, std::string_view table) {
  std::string text;
  if (owner) {
    AppendPart(text, *owner);
    text += '.';
  }
  AppendPart(text, table);
  return text;
}

TableEntryParts ParseTableEntry(std::string_view entry) {
  const TableEntryParts whole{std::nullopt, std::string(entry)};
  if (!entry.empty() && entry.front() == '"') {
    std::string first;
    const std::optional<std::string_view> after = ReadQuoted(entry, first);
    if (!after) return whole;
    if (after->empty()) return {std::nullopt, first};
    if (after->front() != '.') return whole;
    const std::optional<std::string> table = ReadTable(after->substr(1));
    if (!table) return whole;
    return {first, *table};
  }
  const std::size_t dot = entry.find('.');
  if (dot == std::string_view::npos) return whole;
  // Later full stops stay in the table: a.b.c is owner a, table b.c.
  const std::optional<std::string> table = ReadTable(entry.substr(dot + 1));
  if (!table) return whole;
  return {std::string(entry.substr(0, dot)), *table};
}

}  // namespace quillet
