#include "engine/TableEntry.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Each owner and table give one text, and that text reads back as them.
TEST(TableEntry, TextsReadBackAsTheirParts) {
  const struct {
    std::optional<std::string> owner;
    std::string table;
    std::string text;
  } cases[] = {
      {"dbo", "Customer", "dbo.Customer"},
      {std::nullopt, "Customer", "Customer"},
      {std::nullopt, "archive.Customer", "\"archive.Customer\""},
      {std::nullopt, "Orders.", "\"Orders.\""},
      {"x.y", "z", "\"x.y\".z"},
      {"s", "a.b", "s.\"a.b\""},
      {std::nullopt, "", "\"\""},
      {"dbo", "", "dbo.\"\""},
      {"", "t", "\"\".t"},
      {std::nullopt, "\"q", "\"\"\"q\""},
      {std::nullopt, "a\"b", "a\"b"},
      {"o\"o", "t", "o\"o.t"},
      {std::nullopt, "a;b", "a;b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TableEntryText(c.owner, c.table), c.text);
    const TableEntryParts parts = ParseTableEntry(c.text);
    EXPECT_EQ(parts.owner, c.owner);
    EXPECT_EQ(parts.table, c.table);
  }
}

// Texts typed by hand: unquoted ones split at their first full stop, as
// entries always were; ones that follow no rule are one table name.
TEST(TableEntry, TextsFromElsewhere) {
  const struct {
    std::string text;
    std::optional<std::string> owner;
    std::string table;
  } cases[] = {
      {"a.b.c", "a", "b.c"},
      {".x", "", "x"},
      {"\"unclosed", std::nullopt, "\"unclosed"},
      {"\"a\"b", std::nullopt, "\"a\"b"},
      {"\"a\".\"b", std::nullopt, "\"a\".\"b"},
      {"\"a\".b.c", "a", "b.c"},
      {"s.\"t\"x", std::nullopt, "s.\"t\"x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TableEntryParts parts = ParseTableEntry(c.text);
    EXPECT_EQ(parts.owner, c.owner);
    EXPECT_EQ(parts.table, c.table);
  }
}

}  // namespace
}  // namespace quillet
