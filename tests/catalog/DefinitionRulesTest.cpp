/*
 * Builds column and index descriptions by hand and checks what LoadFieldDefs and LoadDefinitions
 * make of them, so no database is needed. A column with a fitting field type becomes a field with
 * a size and precision; one without is left out and does not fail the load. Index keys are
 * resolved against the finished fields, so they carry names as changed by de-duplication. Where a
 * load must fail, the exact text of the Error is compared.
 */
#include "catalog/DefinitionRules.h"
#include "common/Error.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using K = ColumnKind;
using S = ColumnSubKind;
using T = TFieldType;

// The meaning of u1 and u2 depends on the kind: for a String u1 is the size, while a BCD given 10
// and 2 is expected back with Precision 10 and Size 2.
ColumnDescription Column(std::string name, K kind, S sub = S::None, long long u1 = 0, long long u2 = 0, int length = 0) {
  return {std::move(name), kind, sub, u1, u2, length, ""};
}

// type, size and precision are compared only when defined is true; the other rows leave them at
// zero.
struct KindCase {
  ColumnDescription column;
  bool defined;
  T type;
  int size;
  int precision;
};

TEST(FieldRecords, EachColumnKindGivesItsTypeSizeAndPrecision) {
  // The 16-bit kinds get a field only with a length of 2, a String of 0 units gets none, and a BCD
  // scale of -2 comes back as Size 2, without its sign.
  const KindCase cases[] = {
      {Column("s", K::String, S::None, 40), true, T::ftString, 40, 0},
      {Column("s0", K::String, S::None, 0), false, {}, 0, 0},
      {Column("s8192", K::String, S::None, 8192), true, T::ftString, 8192, 0},
      {Column("w", K::WideString, S::None, 50), true, T::ftWideString, 50, 0},
      {Column("d", K::Date), true, T::ftDate, 0, 0},
      {Column("t", K::Time), true, T::ftTime, 0, 0},
      {Column("ts", K::Timestamp), true, T::ftDateTime, 0, 0},
      {Column("b", K::Blob, S::None, 7), true, T::ftBlob, 7, 0},
      {Column("m", K::Blob, S::Memo, 3), true, T::ftMemo, 3, 0},
      {Column("g", K::Blob, S::Graphic), true, T::ftGraphic, 0, 0},
      {Column("f", K::Blob, S::FmtMemo), true, T::ftFmtMemo, 0, 0},
      {Column("o", K::Blob, S::ParadoxOle), true, T::ftParadoxOle, 0, 0},
      {Column("do", K::Blob, S::DBaseOle), true, T::ftDBaseOle, 0, 0},
      {Column("tb", K::Blob, S::TypedBinary), true, T::ftTypedBinary, 0, 0},
      {Column("wm", K::Blob, S::WideMemo), true, T::ftWideMemo, 0, 0},
      {Column("bool", K::Boolean), true, T::ftBoolean, 0, 0},
      {Column("i16", K::Int16, S::None, 0, 0, 2), true, T::ftSmallint, 0, 0},
      {Column("i16x4", K::Int16, S::None, 0, 0, 4), false, {}, 0, 0},
      {Column("u16", K::UInt16, S::None, 0, 0, 2), true, T::ftWord, 0, 0},
      {Column("u16x4", K::UInt16, S::None, 0, 0, 4), false, {}, 0, 0},
      {Column("i32", K::Int32), true, T::ftInteger, 0, 0},
      {Column("auto", K::Int32, S::AutoInc), true, T::ftAutoInc, 0, 0},
      {Column("u32", K::UInt32), true, T::ftInteger, 0, 0},
      {Column("i64", K::Int64), true, T::ftLargeint, 0, 0},
      {Column("fl", K::Float), true, T::ftFloat, 0, 0},
      {Column("money", K::Float, S::Money), true, T::ftCurrency, 0, 0},
      {Column("bcd", K::BCD, S::None, 10, 2), true, T::ftBCD, 2, 10},
      {Column("bcdneg", K::BCD, S::None, 10, -2), true, T::ftBCD, 2, 10},
      {Column("bytes", K::Bytes, S::None, 16), true, T::ftBytes, 16, 0},
      {Column("vb", K::VarBytes, S::None, 65535), true, T::ftVarBytes, 65535, 0},
      {Column("guid", K::Guid), true, T::ftGuid, 0, 0},
      {Column("xml", K::Other), false, {}, 0, 0},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.column.name);
    const TFieldDefs fields = LoadFieldDefs({{c.column}, {}});
    // This has to be an ASSERT: the checks below read fields[0], which does not exist if the load
    // gave nothing.
    ASSERT_EQ(fields.size(), c.defined ? 1u : 0u);
    if (!c.defined) continue;
    EXPECT_EQ(fields[0].Name, c.column.name);
    EXPECT_EQ(fields[0].DataType, c.type);
    EXPECT_EQ(fields[0].Size, c.size);
    EXPECT_EQ(fields[0].Precision, c.precision);
    EXPECT_EQ(fields[0].FieldNo, 1);
  }
}

TEST(FieldRecords, SizesOutsideTheirLimitsFailTheLoad) {
  // 65536 + 40 would look like a valid 40 if it were cut to 16 bits before the check. Bytes of 0
  // units is an error, unlike a String of 0 units, which just gets no field.
  const ColumnDescription bad[] = {
      Column("s", K::String, S::None, 9000),   Column("s", K::String, S::None, 65536 + 40),
      Column("w", K::WideString, S::None, 8193), Column("b", K::Bytes, S::None, 0),
      Column("bcd", K::BCD, S::None, 40, 33),  Column("blob", K::Blob, S::None, 70000),
      Column("s", K::String, S::None, -1),
  };
  for (const ColumnDescription& column : bad) {
    SCOPED_TRACE(column.name + " " + std::to_string(column.units1));
    try {
      // The valid column in front shows that one bad column fails the whole load; no partial list
      // comes back.
      LoadFieldDefs({{Column("ok", K::Int32), column}, {}});
      FAIL() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Invalid field size");
    }
  }
}

TEST(FieldRecords, DuplicateNamesGetCounterSuffixesWithoutRegardToCase) {
  // The first holder keeps its name. A later one keeps its own spelling and takes the first free
  // number, so the third column skips _1, which Id_1 already holds when case is ignored.
  const TFieldDefs fields =
      LoadFieldDefs({{Column("ID", K::Int32), Column("Id", K::Int32), Column("ID", K::Int32)}, {}});
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].Name, "ID");
  EXPECT_EQ(fields[1].Name, "Id_1");
  EXPECT_EQ(fields[2].Name, "ID_2");
  // A column may itself bear the name a suffix would give.
  const TFieldDefs suffixed = LoadFieldDefs(
      {{Column("a", K::Int32), Column("A_1", K::Int32), Column("A", K::Int32), Column("a_1", K::Int32)}, {}});
  // Here A finds both a and A_1 taken and becomes A_2, and a_1 collides with A_1 and gets a suffix
  // of its own.
  ASSERT_EQ(suffixed.size(), 4u);
  EXPECT_EQ(suffixed[2].Name, "A_2");
  EXPECT_EQ(suffixed[3].Name, "a_1_1");
}

TEST(IndexRecords, KeyFieldsAreNamedByTheFieldCarryingTheirPosition) {
  // The first column gets no field; the second is renamed by de-duplication.
  TableDescription table{
      {Column("skipped", K::Other), Column("ID", K::Int32), Column("id", K::Int32), Column("LineNo", K::Int16, S::None, 0, 0, 2)},
      {{"PK", true, true, false, false, false, "", {{4, "LineNo"}, {3, "id"}}},
       {"ByID", false, false, true, true, false, "", {{2, "ID"}}},
       {"Expr", false, false, false, false, true, "lower(name)", {}},
       {"OnSkipped", false, false, false, false, false, "", {{1, "skipped"}}}}};
  // Each key part holds a column position, counted from 1 over all columns including those without
  // a field, and the name from the description.
  const TableDefinitions defs = LoadDefinitions(table);
  ASSERT_EQ(defs.FieldDefs.size(), 3u);
  EXPECT_EQ(defs.FieldDefs[0].FieldNo, 2);
  ASSERT_EQ(defs.IndexDefs.size(), 4u);
  // The order is that of the index, not of the table: position 4 comes first, then position 3,
  // whose field was renamed to id_1.
  EXPECT_EQ(defs.IndexDefs[0].Fields, (std::vector<std::string>{"LineNo", "id_1"}));
  EXPECT_EQ(defs.IndexDefs[0].Options, ixPrimary | ixUnique);
  EXPECT_EQ(defs.IndexDefs[1].Fields, std::vector<std::string>{"ID"});
  EXPECT_EQ(defs.IndexDefs[1].Options, ixDescending | ixCaseInsensitive);
  EXPECT_TRUE(defs.IndexDefs[2].Fields.empty());
  EXPECT_EQ(defs.IndexDefs[2].Expression, "lower(name)");
  EXPECT_EQ(defs.IndexDefs[2].Options, ixExpression);
  // Position 1 has no field to take a name from, so the name in the index description is used.
  EXPECT_EQ(defs.IndexDefs[3].Fields, std::vector<std::string>{"skipped"});
  ASSERT_EQ(defs.Undescribed.size(), 1u);
  EXPECT_EQ(defs.Undescribed[0].Name, "skipped");
}

TEST(IndexRecords, ASecondIndexOfTheSameNameFailsTheLoad) {
  TableDescription table{{Column("A", K::Int32)},
                         {{"ix_a", false, false, false, false, false, "", {{1, "A"}}},
                          {"IX_A", false, false, false, false, false, "", {{1, "A"}}}}};
  // The names differ only in case, and the message quotes the second one as it was spelled.
  try {
    LoadDefinitions(table);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Duplicate index name 'IX_A'");
  }
}

}  // namespace
}  // namespace quillet
