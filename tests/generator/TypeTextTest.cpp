/*
 * Checks three lookups of the generator against literal tables: the SQL name at each field type's
 * ordinal, the whole type text of a field with its suffix, and the length limit that goes with a
 * type name. The rows are checked with EXPECT, so one wrong row does not hide those after it.
 */
#include "generator/TypeText.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using fixtures::Field;
using T = TFieldType;

TEST(TypeText, TableGivesEachMembersName) {
  // The position is the ordinal: 6 is numeric, 16 is text. A type put in the middle of the
  // enumeration moves every later name by one.
  const char* expected[kFieldTypeCount] = {
      "Unknown", "varchar", "smallint", "int",   "smallint", "smallint", "numeric", "money",    "BCD",
      "date",    "time",    "datetime", "binary", "varbinary", "AutoInc", "image",   "text",     "image",
      "image",   "image",   "image",    "varbinary", "Cursor", "nvarchar", "bigint", "uniqueidentifier", "ntext"};
  for (int i = 0; i < kFieldTypeCount; ++i) EXPECT_EQ(SqlTypeNames[i], expected[i]) << "ordinal " << i;
}

// Sizes appear only when not zero: 40 gives varchar(40), 0 plain varchar. A BCD keeps its pair
// even with a zero, and a float is numeric(28,4) even when the field says 7 and 3.
TEST(TypeText, SuffixFollowsSizeAndPrecision) {
  struct Case {
    TFieldDef field;
    const char* text;
  } cases[] = {
      {Field("a", T::ftInteger), "int"},
      {Field("a", T::ftDateTime), "datetime"},
      {Field("a", T::ftString, 40), "varchar(40)"},
      {Field("a", T::ftString, 0), "varchar"},
      {Field("a", T::ftFloat), "numeric(28,4)"},
      {Field("a", T::ftFloat, 7, 3), "numeric(28,4)"},
      {Field("a", T::ftCurrency), "money"},
      {Field("a", T::ftBCD, 2, 10), "BCD(2,10)"},
      {Field("a", T::ftBCD, 0, 10), "BCD(0,10)"},
      {Field("a", T::ftBytes, 65535), "binary(65535)"},
      {Field("a", T::ftVarBytes, 16, -5), "varbinary(16)"},
      {Field("a", T::ftUnknown), "Unknown"},
      {Field("a", T::ftWideString, 50), "nvarchar(50)"},
      {Field("a", T::ftMemo), "text"},
      {Field("a", T::ftFmtMemo), "image"},
      {Field("a", T::ftLargeint), "bigint"},
      {Field("a", T::ftGuid), "uniqueidentifier"},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldTypeText(c.field), c.text);
}

// Names match whole and in either case: NVARCHAR has 4000, but varchar2 gets 0, as do types that
// take no length.
TEST(TypeText, LengthLimitsOfTheServersTypes) {
  const struct {
    const char* name;
    std::size_t limit;
  } cases[] = {
      {"varchar", 8000}, {"char", 8000},  {"varbinary", 8000}, {"binary", 8000}, {"nvarchar", 4000},
      {"nchar", 4000},   {"NVARCHAR", 4000}, {"int", 0},       {"numeric", 0},   {"text", 0},
      {"varchar2", 0},   {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerLengthLimit(c.name), c.limit) << c.name;
}

}  // namespace
}  // namespace quillet
