#include "engine/SqliteIndexSql.h"

namespace quillet {
namespace {

// The position just past the token that starts at i when it is a quoted
// name, a string literal or a comment; i itself otherwise.
std::size_t SkipQuoted(std::string_view sql, std::size_t i) {
  const char c = sql[i];
  char close = 0;
  if (c == '\'' || c == '"' || c == '`') close = c;
  else if (c == '[') close = ']';
  if (close) {
    // A doubled quote inside is two adjacent quoted runs: same result.
    const std::size_t end = sql.find(close, i + 1);
    return end == std::string_view::npos ? sql.size() : end + 1;
  }
  if (sql.substr(i, 2) == "--") {
    const std::size_t end = sql.find('\n', i);
    return end == std::string_view::npos ? sql.size() : end + 1;
  }
  if (sql.substr(i, 2) == "/*") {
    const std::size_t end = sql.find("*/", i + 2);
    return end == std::string_view::npos ? sql.size() : end + 2;
  }
  return i;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string IndexKeyText(std::string_view sql) {
  std::size_t open = std::string_view::npos;
  int depth = 0;
  for (std::size_t i = 0; i < sql.size();) {
    if (const std::size_t next = SkipQuoted(sql, i); next != i) {
      i = next;
      continue;
    }
    if (sql[i] == '(') {
      if (depth++ == 0) open = i;
    } else if (sql[i] == ')' && depth > 0 && --depth == 0) {
      std::string_view key = sql.substr(open + 1, i - open - 1);
      while (!key.empty() && IsBlank(key.front())) key.remove_prefix(1);
      while (!key.empty() && IsBlank(key.back())) key.remove_suffix(1);
      return std::string(key);
    }
    ++i;
  }
  return {};
}

}  // namespace quillet
