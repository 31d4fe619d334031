/*
 * Runs MapServerColumn over catalog rows from SQLite, SQL Server and PostgreSQL and compares the
 * kind, subkind, units, length and server type of each result. Every row in the three big lists
 * comes from one of three builders, which fix what such a source can report, and then goes through
 * Check, which fills a ServerColumn and maps it. The last two tests fill the ServerColumn
 * themselves, because one changes a column between two calls and the other compares fields that
 * Check leaves alone. Rows share nothing but the constants, so their order does not matter.
 */
#include "engine/TypeMapping.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace quillet {
namespace {

using K = ColumnKind;
using S = ColumnSubKind;

// The defaults are expectations too: {K::Date} demands no subkind and zero for both units. Units1
// is the length of strings and bytes and the precision of a BCD, whose scale is units2, so
// decimal(10,2) is {K::BCD, S::None, 10, 2}.
struct Expected {
  K kind;
  S subKind = S::None;
  // Wide enough for the largest length a type text can give: a number too big for it, as in
  // varchar(99999999999999999999999), must end at LLONG_MAX and not wrap around.
  long long units1 = 0;
  long long units2 = 0;
};

// One catalog row: a SQLite declared type has no data type; an ODBC row
// carries TYPE_NAME, DATA_TYPE, COLUMN_SIZE and DECIMAL_DIGITS as reported.
struct Row {
  std::string typeName;
  // Empty means that the source gave no ODBC code at all, which is not the same as a code of zero.
  std::optional<int> dataType;
  long long columnSize;
  long long decimalDigits;
  // Lets an unknown name fall back on SQLite's affinity rules; the Sqlite builder alone sets it.
  bool affinity;
  bool enableBCD;
  Expected expected;
};

// Size and digits are zero, so a length or precision can only come from the type text: the 40 of
// varchar(40) has to be parsed.
Row Sqlite(std::string type, Expected expected, bool bcd = false) {
  return {std::move(type), std::nullopt, 0, 0, true, bcd, expected};
}

// The type text carries no numbers here, so they must come from the catalog columns: "decimal"
// with size 10 and digits 2 is a BCD of 10 and 2. Affinity is off, so a name that is not known is
// left to its data type.
Row Odbc(std::string type, int dataType, long long size, long long digits, Expected expected, bool bcd = false) {
  return {std::move(type), dataType, size, digits, false, bcd, expected};
}

// A type text alone, as pg_catalog's format_type gives it.
Row FormatType(std::string type, Expected expected, bool bcd = false) {
  // Differs from a SQLite row only in the affinity flag: a text that matches no known name must
  // end as Other and not be guessed at from its parts.
  return {std::move(type), std::nullopt, 0, 0, false, bcd, expected};
}

// Uses EXPECT throughout, so a wrong field does not hide the others, nor a wrong row the rows
// after it.
void Check(const Row& row) {
  // All rows fail at the same lines, so the trace has to tell them apart. Type text alone would
  // not do: decimal(10,2) appears with and without BCD, and varchar with sizes 50 and 0.
  SCOPED_TRACE("type \"" + row.typeName + "\" data type " +
               (row.dataType ? std::to_string(*row.dataType) : std::string("none")) + " size " +
               std::to_string(row.columnSize) + (row.enableBCD ? " BCD" : ""));
  ServerColumn column;
  column.name = "c";
  column.typeName = row.typeName;
  column.odbcDataType = row.dataType;
  column.columnSize = row.columnSize;
  column.decimalDigits = row.decimalDigits;
  column.sqliteAffinity = row.affinity;
  const ColumnDescription d = MapServerColumn(column, row.enableBCD);
  EXPECT_EQ(d.name, "c");
  EXPECT_EQ(d.kind, row.expected.kind);
  EXPECT_EQ(d.subKind, row.expected.subKind);
  EXPECT_EQ(d.units1, row.expected.units1);
  EXPECT_EQ(d.units2, row.expected.units2);
  // Rows don't state the length, since it follows from the kind: 2 for the sixteen-bit integers
  // and 0 for the rest. Strings have 0 as well, because their length stands in units1.
  const bool sixteenBit = d.kind == K::Int16 || d.kind == K::UInt16;
  EXPECT_EQ(d.length, sixteenBit ? 2 : 0);
  // The suffix is checked against the flag in the result itself, so this line only proves that the
  // two agree. Whether the flag is right is settled in RowVersionsAndDecimalPrecision.
  EXPECT_EQ(d.serverType, d.rowVersion ? row.typeName + ", filled by the server" : row.typeName);
}

// Results that many rows share. Memos and blobs expect zero units, so a size the catalog reports
// for them, such as 2147483647 for text, must not get through.
const Expected kMemo{K::Blob, S::Memo};
const Expected kWideMemo{K::Blob, S::WideMemo};
const Expected kBlob{K::Blob};
const Expected kInt16{K::Int16};
const Expected kInt32{K::Int32};
const Expected kInt64{K::Int64};
const Expected kFloat{K::Float};
// Money has the same kind as a float and differs in its subkind alone, and it stays so whatever
// scale the server reports.
const Expected kMoney{K::Float, S::Money};
const Expected kOther{K::Other};

// A known name decides first; only then do the affinity rules look for parts of the text, in
// SQLite's order. That order shows in "BLOB SUB_TYPE TEXT", a memo because TEXT is looked for
// before BLOB. "BIG INT" is not the known name "bigint", so its INT makes it Int32. "JSON" matches
// no part and gets numeric affinity, hence Float.
TEST(TypeMapping, SqliteDeclaredTypes) {
  // A missing length or "max" turns a string or varbinary into a memo or blob. A datetimeoffset
  // becomes text: 26 characters without a fraction, and with one a point and its digits more, so
  // (3) gives 26 + 1 + 3 = 30 and no argument, meaning 7 digits, gives 34. A numeric without
  // precision is a BCD of 18 and 0 when BCD is on.
  const Row rows[] = {
      // Names first, whatever their affinity would say.
      Sqlite("varchar(40)", {K::String, S::None, 40}),
      Sqlite("VARCHAR ( 40 )", {K::String, S::None, 40}),
      Sqlite("Character Varying(12)", {K::String, S::None, 12}),
      Sqlite("varying   character(5)", {K::String, S::None, 5}),
      Sqlite("char(1)", {K::String, S::None, 1}),
      Sqlite("character(20)", {K::String, S::None, 20}),
      Sqlite("varchar(8192)", {K::String, S::None, 8192}),
      Sqlite("varchar(9000)", {K::String, S::None, 9000}),  // the catalog refuses it
      Sqlite("varchar(99999999999999999999999)", {K::String, S::None, LLONG_MAX}),
      Sqlite("varchar", kMemo),
      Sqlite("char", kMemo),
      Sqlite("varchar(max)", kMemo),
      Sqlite("nchar(10)", {K::WideString, S::None, 10}),
      Sqlite("NVARCHAR(100)", {K::WideString, S::None, 100}),
      Sqlite("native character(70)", {K::WideString, S::None, 70}),
      Sqlite("nvarchar(max)", kWideMemo),
      Sqlite("nvarchar", kWideMemo),
      Sqlite("sysname", {K::WideString, S::None, 128}),
      Sqlite("text", kMemo),
      Sqlite("CLOB", kMemo),
      Sqlite("ntext", kWideMemo),
      Sqlite("tinyint", kInt16),
      Sqlite("smallint", kInt16),
      Sqlite("int2", kInt16),
      Sqlite("int", kInt32),
      Sqlite("INTEGER", kInt32),
      Sqlite("mediumint", kInt32),
      Sqlite("int4", kInt32),
      Sqlite("bigint", kInt64),
      Sqlite("int8", kInt64),
      Sqlite("UNSIGNED BIG INT", kInt64),
      Sqlite("bit", {K::Boolean}),
      Sqlite("boolean", {K::Boolean}),
      Sqlite("bool", {K::Boolean}),
      Sqlite("real", kFloat),
      Sqlite("float", kFloat),
      Sqlite("float(53)", kFloat),
      Sqlite("double", kFloat),
      Sqlite("DOUBLE PRECISION", kFloat),
      Sqlite("money", kMoney),
      Sqlite("smallmoney", kMoney),
      Sqlite("decimal(10,2)", kFloat),
      Sqlite("decimal(10,2)", {K::BCD, S::None, 10, 2}, true),
      Sqlite("DECIMAL(10, 2)", {K::BCD, S::None, 10, 2}, true),
      Sqlite("numeric(7)", {K::BCD, S::None, 7, 0}, true),
      Sqlite("numeric", kFloat),
      Sqlite("numeric", {K::BCD, S::None, 18, 0}, true),
      Sqlite("date", {K::Date}),
      Sqlite("time", {K::Time}),
      Sqlite("datetime", {K::Timestamp}),
      Sqlite("smalldatetime", {K::Timestamp}),
      Sqlite("datetime2(7)", {K::Timestamp}),
      Sqlite("timestamp", {K::Timestamp}),
      Sqlite("datetimeoffset", {K::String, S::None, 34}),
      Sqlite("datetimeoffset(0)", {K::String, S::None, 26}),
      Sqlite("datetimeoffset(3)", {K::String, S::None, 30}),
      Sqlite("binary(16)", {K::Bytes, S::None, 16}),
      Sqlite("varbinary(100)", {K::VarBytes, S::None, 100}),
      Sqlite("varbinary(max)", kBlob),
      Sqlite("varbinary", kBlob),
      Sqlite("image", kBlob),
      Sqlite("blob", kBlob),
      Sqlite("bytea", kBlob),
      Sqlite("", kBlob),
      Sqlite("uniqueidentifier", {K::Guid}),
      Sqlite("uuid", {K::Guid}),
      Sqlite("xml", kOther),
      Sqlite("sql_variant", kOther),
      // SQLite's affinity rules for everything else.
      Sqlite("INT UNSIGNED", kInt32),
      Sqlite("int(11)", kInt32),
      Sqlite("BIG INT", kInt32),
      Sqlite("BLOB SUB_TYPE TEXT", kMemo),
      Sqlite("LONGTEXT", kMemo),
      Sqlite("enum('a','b') CHARACTER SET latin1", kMemo),
      Sqlite("GEOM BLOB", kBlob),
      Sqlite("POINT BLOB", kInt32),  // "INT" inside "POINT" wins, as in SQLite
      Sqlite("FLOATING POINT", kInt32),  // "INT" is tested first, as SQLite does
      Sqlite("DOUB", kFloat),
      Sqlite("CURRENCY", kFloat),
      Sqlite("JSON", kFloat),
      Sqlite("   ", kBlob),
  };
  for (const Row& row : rows) Check(row);
}

// Rows as SQL Server's ODBC driver reports them in SQLColumns.
TEST(TypeMapping, SqlServerCatalogRows) {
  // A known name outweighs the data type: "date" reported as -9 is still a date, not a wide
  // string. "timestamp" needs both, being Other with data type -2 but a Timestamp with 93 in the
  // PostgreSQL rows. A size of 0 means "max" for varchar, nvarchar and varbinary. The suffix of
  // "int identity" and the empty parentheses of "numeric() identity" must not keep the name from
  // being found.
  const Row rows[] = {
      Odbc("int", 4, 10, 0, kInt32),
      Odbc("int identity", 4, 10, 0, kInt32),
      Odbc("bigint identity", -5, 19, 0, kInt64),
      Odbc("smallint", 5, 5, 0, kInt16),
      Odbc("tinyint", -6, 3, 0, kInt16),
      Odbc("bit", -7, 1, 0, {K::Boolean}),
      Odbc("decimal", 3, 10, 2, kFloat),
      Odbc("decimal", 3, 10, 2, {K::BCD, S::None, 10, 2}, true),
      Odbc("numeric() identity", 2, 18, 0, kFloat),
      Odbc("numeric() identity", 2, 18, 0, {K::BCD, S::None, 18, 0}, true),
      Odbc("money", 3, 19, 4, kMoney),
      Odbc("smallmoney", 3, 10, 4, kMoney),
      Odbc("float", 6, 53, 0, kFloat),
      Odbc("real", 7, 24, 0, kFloat),
      Odbc("datetime", 93, 23, 3, {K::Timestamp}),
      Odbc("smalldatetime", 93, 16, 0, {K::Timestamp}),
      Odbc("datetime2", 93, 27, 7, {K::Timestamp}),
      Odbc("datetime2", -9, 27, 0, {K::Timestamp}),  // FreeTDS reports newer types as strings
      Odbc("date", 91, 10, 0, {K::Date}),
      Odbc("date", -9, 10, 0, {K::Date}),
      Odbc("time", -154, 16, 7, {K::Time}),
      Odbc("datetimeoffset", -155, 34, 7, {K::String, S::None, 34}),
      Odbc("datetimeoffset", -155, 30, 3, {K::String, S::None, 30}),
      Odbc("char", 1, 10, 0, {K::String, S::None, 10}),
      Odbc("varchar", 12, 50, 0, {K::String, S::None, 50}),
      Odbc("varchar", 12, 0, 0, kMemo),  // varchar(max)
      Odbc("varchar", -1, 2147483647, 0, kMemo),
      Odbc("text", -1, 2147483647, 0, kMemo),
      Odbc("nchar", -8, 10, 0, {K::WideString, S::None, 10}),
      Odbc("nvarchar", -9, 100, 0, {K::WideString, S::None, 100}),
      Odbc("nvarchar", -9, 0, 0, kWideMemo),  // nvarchar(max)
      Odbc("ntext", -10, 1073741823, 0, kWideMemo),
      Odbc("sysname", -9, 128, 0, {K::WideString, S::None, 128}),
      Odbc("binary", -2, 16, 0, {K::Bytes, S::None, 16}),
      Odbc("varbinary", -3, 100, 0, {K::VarBytes, S::None, 100}),
      Odbc("varbinary", -3, 0, 0, kBlob),  // varbinary(max)
      Odbc("image", -4, 2147483647, 0, kBlob),
      Odbc("timestamp", -2, 8, 0, {K::Other}),  // SQL Server's row version: the server fills it
      Odbc("uniqueidentifier", -11, 36, 0, {K::Guid}),
      Odbc("xml", -152, 0, 0, kOther),
      Odbc("sql_variant", -150, 8000, 0, kOther),
      Odbc("geography", -151, 2147483647, 0, kOther),
      Odbc("hierarchyid", -151, 892, 0, kOther),
      // A user-defined alias type is known by its data type alone.
      Odbc("PhoneNumber", 12, 20, 0, {K::String, S::None, 20}),
      Odbc("Amount", 3, 12, 3, kFloat),
      Odbc("Flag", -7, 1, 0, {K::Boolean}),
      Odbc("Stamp", 93, 23, 3, {K::Timestamp}),
      Odbc("Token", -11, 36, 0, {K::Guid}),
      Odbc("Strange", 9999, 1, 0, kOther),
  };
  for (const Row& row : rows) Check(row);
}

// Rows as psqlODBC reports them, and the type text of pg_catalog's
// format_type, which a bulk catalog read passes on without a data type.
TEST(TypeMapping, PostgresqlCatalogRows) {
  // The name also decides whether a string is wide: varchar stays a plain String under -9, the
  // data type that comes with SQL Server's nvarchar. Text and bytea ignore the size reported, such
  // as 8190 or 255. In the type texts the argument may stand in the middle, as in "timestamp(3)
  // with time zone", and "character varying" without a length is a memo.
  const Row rows[] = {
      Odbc("int4", 4, 10, 0, kInt32),
      Odbc("serial", 4, 10, 0, kInt32),
      Odbc("int8", -5, 19, 0, kInt64),
      Odbc("int2", 5, 5, 0, kInt16),
      Odbc("bool", -7, 1, 0, {K::Boolean}),
      Odbc("varchar", 12, 40, 0, {K::String, S::None, 40}),
      Odbc("varchar", -9, 40, 0, {K::String, S::None, 40}),  // the Unicode driver
      Odbc("bpchar", 1, 10, 0, {K::String, S::None, 10}),
      Odbc("char", -8, 10, 0, {K::String, S::None, 10}),
      Odbc("text", -1, 8190, 0, kMemo),
      Odbc("text", -10, 8190, 0, kMemo),
      Odbc("bytea", -3, 255, 0, kBlob),
      Odbc("bytea", -4, 8190, 0, kBlob),
      Odbc("numeric", 2, 10, 2, kFloat),
      Odbc("numeric", 2, 10, 2, {K::BCD, S::None, 10, 2}, true),
      Odbc("float8", 8, 17, 0, kFloat),
      Odbc("float8", 6, 17, 0, kFloat),
      Odbc("float4", 7, 8, 0, kFloat),
      Odbc("timestamp", 93, 26, 6, {K::Timestamp}),
      Odbc("timestamptz", 93, 26, 6, {K::Timestamp}),
      Odbc("date", 91, 10, 0, {K::Date}),
      Odbc("time", 92, 15, 6, {K::Time}),
      Odbc("uuid", -11, 37, 0, {K::Guid}),
      Odbc("money", 6, 17, 0, kMoney),
      Odbc("name", 12, 64, 0, {K::String, S::None, 64}),
      Odbc("interval", 110, 25, 6, kOther),
      FormatType("integer", kInt32),
      FormatType("bigint", kInt64),
      FormatType("smallint", kInt16),
      FormatType("boolean", {K::Boolean}),
      FormatType("character varying(40)", {K::String, S::None, 40}),
      FormatType("character varying", kMemo),
      FormatType("character(10)", {K::String, S::None, 10}),
      FormatType("text", kMemo),
      FormatType("bytea", kBlob),
      FormatType("numeric(10,2)", kFloat),
      FormatType("numeric(10,2)", {K::BCD, S::None, 10, 2}, true),
      FormatType("double precision", kFloat),
      FormatType("real", kFloat),
      FormatType("timestamp without time zone", {K::Timestamp}),
      FormatType("timestamp(3) with time zone", {K::Timestamp}),
      FormatType("time without time zone", {K::Time}),
      FormatType("date", {K::Date}),
      FormatType("uuid", {K::Guid}),
      FormatType("money", kMoney),
  };
  for (const Row& row : rows) Check(row);
}

// Maps one column twice with only the affinity flag changed, so the flag alone accounts for the
// difference. Were the fallback to run for other servers, a type nobody knows would pass as a
// number there.
TEST(TypeMapping, WithoutAffinityOrDataTypeAnUnknownNameHasNoKind) {
  ServerColumn column;
  column.name = "x";
  column.typeName = "JSON";
  EXPECT_EQ(MapServerColumn(column, false).kind, K::Other);
  column.sqliteAffinity = true;
  EXPECT_EQ(MapServerColumn(column, false).kind, K::Float);
}

// Row versions are told apart from dates and times, and a decimal keeps its
// declared precision and scale whatever kind it becomes.
TEST(TypeMapping, RowVersionsAndDecimalPrecision) {
  // Zero for precision and scale means that none was declared, which is why a float of size 53
  // must not report 53. "rowversion" is known by name even without a data type, whereas binary(8)
  // is no row version although it has the same width. A precision comes from the text in
  // "numeric(38,10)" and from the catalog columns in "decimal" with size 38.
  const struct {
    std::string typeName;
    std::optional<int> dataType;
    long long size, digits;
    bool bcd;
    bool rowVersion;
    long long precision, scale;
  } cases[] = {
      {"timestamp", -2, 8, 0, false, true, 0, 0},
      {"rowversion", -2, 8, 0, false, true, 0, 0},
      {"rowversion", std::nullopt, 0, 0, false, true, 0, 0},
      {"timestamp", 93, 26, 6, false, false, 0, 0},
      {"binary(8)", std::nullopt, 0, 0, false, false, 0, 0},
      {"numeric(38,10)", std::nullopt, 0, 0, false, false, 38, 10},
      {"decimal", 3, 38, 0, false, false, 38, 0},
      {"numeric", 2, 12, 3, true, false, 12, 3},
      {"numeric", std::nullopt, 0, 0, false, false, 0, 0},  // no precision declared
      {"float", 6, 53, 0, false, false, 0, 0},
  };
  // Fills the column here and not through Check, which compares neither the row version flag nor
  // precision and scale.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typeName + (c.dataType ? " " + std::to_string(*c.dataType) : std::string()));
    ServerColumn column;
    column.name = "c";
    column.typeName = c.typeName;
    column.odbcDataType = c.dataType;
    column.columnSize = c.size;
    column.decimalDigits = c.digits;
    const ColumnDescription d = MapServerColumn(column, c.bcd);
    EXPECT_EQ(d.rowVersion, c.rowVersion);
    // A row version has no kind of its own; the added words are what tells it from another type
    // that maps to Other when the server type is shown.
    if (c.rowVersion) {
      EXPECT_EQ(d.kind, K::Other);
      EXPECT_EQ(d.serverType, c.typeName + ", filled by the server");
    }
    // Compared with BCD on and off: numeric 12 and 3 becomes a BCD and decimal 38 and 0 a float,
    // and both must keep their numbers.
    EXPECT_EQ(d.decimalPrecision, c.precision);
    EXPECT_EQ(d.decimalScale, c.scale);
  }
}

}  // namespace
}  // namespace quillet
