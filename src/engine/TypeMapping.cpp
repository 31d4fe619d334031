/*
 * Turns a column as a server reports it into a description: a kind, a sub-kind, sizes and, for
 * decimals, precision and scale. The declared type name is first split into a base name and the
 * numbers in its parentheses. The base name is then looked up in a table of families, and the
 * family decides the kind and where its sizes come from. A name the table lacks falls back to the
 * ODBC type code, then to SQLite's affinity rules, then to Other. No step rejects a column, so an
 * unknown type still gets a description.
 */
#include "engine/TypeMapping.h"

#include <climits>
#include <map>

namespace quillet {
namespace {

// ODBC concise data types (sql.h, sqlext.h). Named here so that the core
// needs no ODBC header.
enum OdbcType : int {
  // ODBC fixes these numbers, so none may change. The enum is unscoped so that its names compare
  // directly with the int a column carries.
  kSqlChar = 1,
  kSqlNumeric = 2,
  kSqlDecimal = 3,
  kSqlInteger = 4,
  kSqlSmallint = 5,
  kSqlFloat = 6,
  kSqlReal = 7,
  kSqlDouble = 8,
  kSqlDate = 9,
  kSqlTime = 10,
  kSqlTimestamp = 11,
  kSqlVarchar = 12,
  // Codes 9 to 11 are the ODBC 2 forms of date, time and timestamp, 91 to 93 the ODBC 3 forms;
  // ByOdbcType accepts both.
  kSqlTypeDate = 91,
  kSqlTypeTime = 92,
  kSqlTypeTimestamp = 93,
  kSqlLongVarchar = -1,
  kSqlBinary = -2,
  kSqlVarBinary = -3,
  kSqlLongVarBinary = -4,
  kSqlBigint = -5,
  kSqlTinyint = -6,
  kSqlBit = -7,
  kSqlWChar = -8,
  kSqlWVarchar = -9,
  kSqlWLongVarchar = -10,
  kSqlGuid = -11,
};

// SQL Server's default precision of a decimal declared without one; used
// for BCD descriptions when the server reports no precision.
constexpr long long kDefaultDecimalPrecision = 18;

// The declared type name taken apart: "Numeric ( 10, 2 ) identity" gives
// base "numeric", two numbers 10 and 2.
struct ParsedType {
  std::string base;
  bool max = false;           // "(max)"
  int count = 0;              // how many numbers were in parentheses
  // Valid only as far as count says: ParseNumber can leave a partial value when it fails, so
  // "varchar(12x)" ends with first 12 but count 0.
  long long first = 0;
  long long second = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Trims both ends and makes each inner run of blanks one space. A blank only sets pending, and the
// space is written when another character follows, so trailing blanks never reach out.
std::string CollapseBlanks(const std::string& text) {
  std::string out;
  bool pending = false;
  for (char c : text) {
    if (IsBlank(c)) {
      pending = !out.empty();
      continue;
    }
    if (pending) out += ' ';
    pending = false;
    out += c;
  }
  return out;
}

// A decimal number, saturating so that an absurd length still fails the
// field-size check instead of wrapping to a plausible one.
bool ParseNumber(const std::string& text, long long& value) {
  // Collapsing trims the ends but keeps an inner blank, so " 10 " is 10 while "1 0" fails, as do
  // an empty text and a sign.
  const std::string digits = CollapseBlanks(text);
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    const int d = c - '0';
    // The test comes before the multiplication, as signed overflow is undefined. Once value is
    // LLONG_MAX, each further digit leaves it there.
    value = value > (LLONG_MAX - d) / 10 ? LLONG_MAX : value * 10 + d;
  }
  return true;
}

ParsedType ParseTypeName(const std::string& typeName) {
  std::string lowered;
  lowered.reserve(typeName.size());
  for (char c : typeName) lowered += LowerAscii(c);

  ParsedType parsed;
  std::string rest = lowered;
  // Only the first pair of parentheses is read. What stood around it is joined with a space so
  // that words do not fuse: "timestamp(6) without time zone" becomes "timestamp without time
  // zone". With no closing parenthesis the rest of the text counts as inside, so "varchar(10"
  // still yields 10.
  if (const std::size_t open = lowered.find('('); open != std::string::npos) {
    std::size_t close = lowered.find(')', open);
    const std::string inside = lowered.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    rest = lowered.substr(0, open) + ' ' + (close == std::string::npos ? std::string() : lowered.substr(close + 1));
    const std::size_t comma = inside.find(',');
    if (CollapseBlanks(inside) == "max") {
      parsed.max = true;
    } else if (comma == std::string::npos) {
      if (ParseNumber(inside, parsed.first)) parsed.count = 1;
    } else if (ParseNumber(inside.substr(0, comma), parsed.first) &&
               ParseNumber(inside.substr(comma + 1), parsed.second)) {
      parsed.count = 2;
    }
  }
  parsed.base = CollapseBlanks(rest);
  constexpr std::string_view identity = " identity";
  // The suffix begins with a space, so just a whole last word is cut: "int identity" becomes
  // "int".
  if (parsed.base.size() > identity.size() && parsed.base.ends_with(identity))
    parsed.base.resize(parsed.base.size() - identity.size());
  return parsed;
}

// The families of declared type names; a family decides the kind and where
// the numbers come from.
enum class Family {
  String,      // char(n), varchar(n); unbounded gives a memo
  WideString,  // nchar(n), nvarchar(n); unbounded gives a wide memo
  SysName,
  Memo,
  WideMemo,
  Int16,
  Int32,
  Int64,
  Boolean,
  Float,
  Money,
  Decimal,
  Date,
  Time,
  Timestamp,   // SQL Server's binary "timestamp" is told apart by its data type
  DateTimeOffset,
  Binary,
  RowVersion,
  VarBinary,
  Blob,
  Guid,
  // A listed name of this family ends the lookup, so neither the ODBC code nor the affinity rules
  // are asked: "geometry" in SQLite becomes Other, not the Float that affinity would give.
  Other,
};

// Keys must be written as ParseTypeName leaves a base name, in lower case with single spaces and
// no parentheses, or they are never found. The map is built on the first call and then shared
// unchanged.
const std::map<std::string, Family, std::less<>>& FamilyByName() {
  static const std::map<std::string, Family, std::less<>> families = {
      {"char", Family::String},
      {"varchar", Family::String},
      {"character", Family::String},
      {"character varying", Family::String},
      {"varying character", Family::String},
      {"char varying", Family::String},
      {"bpchar", Family::String},
      {"nchar", Family::WideString},
      {"nvarchar", Family::WideString},
      {"native character", Family::WideString},
      {"national character", Family::WideString},
      {"national char", Family::WideString},
      {"national character varying", Family::WideString},
      {"national char varying", Family::WideString},
      {"nchar varying", Family::WideString},
      {"sysname", Family::SysName},
      {"text", Family::Memo},
      {"clob", Family::Memo},
      {"ntext", Family::WideMemo},
      {"nclob", Family::WideMemo},
      {"tinyint", Family::Int16},
      {"smallint", Family::Int16},
      {"int2", Family::Int16},
      {"smallserial", Family::Int16},
      {"int", Family::Int32},
      {"integer", Family::Int32},
      {"mediumint", Family::Int32},
      {"int4", Family::Int32},
      {"serial", Family::Int32},
      {"bigint", Family::Int64},
      {"int8", Family::Int64},
      {"unsigned big int", Family::Int64},
      {"bigserial", Family::Int64},
      {"bit", Family::Boolean},
      {"boolean", Family::Boolean},
      {"bool", Family::Boolean},
      {"real", Family::Float},
      {"float", Family::Float},
      {"double", Family::Float},
      {"double precision", Family::Float},
      {"float4", Family::Float},
      {"float8", Family::Float},
      {"money", Family::Money},
      {"smallmoney", Family::Money},
      {"decimal", Family::Decimal},
      {"numeric", Family::Decimal},
      {"date", Family::Date},
      {"time", Family::Time},
      {"time without time zone", Family::Time},
      {"time with time zone", Family::Time},
      {"timetz", Family::Time},
      {"datetime", Family::Timestamp},
      {"smalldatetime", Family::Timestamp},
      {"datetime2", Family::Timestamp},
      {"timestamp", Family::Timestamp},
      {"timestamp without time zone", Family::Timestamp},
      {"timestamp with time zone", Family::Timestamp},
      {"timestamptz", Family::Timestamp},
      {"datetimeoffset", Family::DateTimeOffset},
      {"binary", Family::Binary},
      {"rowversion", Family::RowVersion},
      {"varbinary", Family::VarBinary},
      {"image", Family::Blob},
      {"blob", Family::Blob},
      {"bytea", Family::Blob},
      {"uniqueidentifier", Family::Guid},
      {"uuid", Family::Guid},
      {"xml", Family::Other},
      {"sql_variant", Family::Other},
      {"geography", Family::Other},
      {"geometry", Family::Other},
      {"hierarchyid", Family::Other},
  };
  return families;
}

bool IsLongOdbcType(const ServerColumn& column) {
  if (!column.odbcDataType) return false;
  const int t = *column.odbcDataType;
  return t == kSqlLongVarchar || t == kSqlWLongVarchar || t == kSqlLongVarBinary;
}

// The length of a sized type, or 0 for "unbounded": "(max)", a long ODBC
// type, no length in a SQLite declaration, or an ODBC column size of 0 (how
// SQL Server reports varchar(max) and its kin).
long long Length(const ParsedType& parsed, const ServerColumn& column) {
  // The order matters: "(max)" goes first, then a declared number beats the size ODBC reports. A
  // plain "varchar" with ODBC size 30 gives 30. A declared "varchar(0)" gives 0 just as an
  // unbounded type does, which is why callers also look at parsed.count.
  if (parsed.max) return 0;
  if (parsed.count >= 1) return parsed.first;
  if (!column.odbcDataType || IsLongOdbcType(column)) return 0;
  return column.columnSize > 0 ? column.columnSize : 0;
}

ColumnDescription Make(const ServerColumn& column, ColumnKind kind, ColumnSubKind subKind = ColumnSubKind::None,
                       long long units1 = 0, long long units2 = 0) {
  ColumnDescription d;
  d.name = column.name;
  d.kind = kind;
  d.subKind = subKind;
  d.units1 = units1;
  d.units2 = units2;
  d.length = (kind == ColumnKind::Int16 || kind == ColumnKind::UInt16) ? 2 : 0;
  d.serverType = column.typeName;
  return d;
}

// With enableBCD, units1 and units2 carry precision and scale; without it the kind is Float. A
// precision above 0 is also kept in decimalPrecision and decimalScale either way, so numeric(10,2)
// mapped to Float still records 10 and 2. With no precision, BCD takes 18 and 0 and ignores the
// scale passed in.
ColumnDescription Decimal(const ServerColumn& column, bool enableBCD, long long precision, long long scale) {
  ColumnDescription d;
  if (!enableBCD) {
    d = Make(column, ColumnKind::Float);
  } else {
    const bool declared = precision > 0;
    d = Make(column, ColumnKind::BCD, ColumnSubKind::None, declared ? precision : kDefaultDecimalPrecision,
             declared ? scale : 0);
  }
  if (precision > 0) {
    d.decimalPrecision = precision;
    d.decimalScale = scale;
  }
  return d;
}

// SQL Server's row version: the server stamps it on every change, so it
// takes no value from an insert or an update and gets no field record.
ColumnDescription RowVersionColumn(const ServerColumn& column) {
  ColumnDescription d = Make(column, ColumnKind::Other);
  d.rowVersion = true;
  d.serverType = column.typeName + ", filled by the server";
  return d;
}

ColumnDescription ByFamily(Family family, const ParsedType& parsed, const ServerColumn& column, bool enableBCD) {
  using K = ColumnKind;
  using S = ColumnSubKind;
  switch (family) {
    case Family::String:
      // An explicit number keeps the column a string even when it is 0: varchar(0) is a String of
      // 0 units, while varchar(max) or a plain SQLite varchar, with no number, becomes a memo. The
      // wide and binary families below use the same test.
      if (const long long n = Length(parsed, column); n > 0 || parsed.count >= 1) return Make(column, K::String, S::None, n);
      return Make(column, K::Blob, S::Memo);
    case Family::WideString:
      if (const long long n = Length(parsed, column); n > 0 || parsed.count >= 1)
        return Make(column, K::WideString, S::None, n);
      return Make(column, K::Blob, S::WideMemo);
    // SQL Server defines sysname as nvarchar(128), so the reported size is not consulted.
    case Family::SysName: return Make(column, K::WideString, S::None, 128);
    case Family::Memo: return Make(column, K::Blob, S::Memo);
    case Family::WideMemo: return Make(column, K::Blob, S::WideMemo);
    case Family::Int16: return Make(column, K::Int16);
    case Family::Int32: return Make(column, K::Int32);
    case Family::Int64: return Make(column, K::Int64);
    case Family::Boolean: return Make(column, K::Boolean);
    case Family::Float: return Make(column, K::Float);
    case Family::Money: return Make(column, K::Float, S::Money);
    case Family::Decimal:
      // A declared decimal(10) has scale 0. Without declared numbers the ODBC column size is the
      // precision, and a size of 0 counts as none.
      if (parsed.count >= 1) return Decimal(column, enableBCD, parsed.first, parsed.count == 2 ? parsed.second : 0);
      if (column.odbcDataType) return Decimal(column, enableBCD, column.columnSize, column.decimalDigits);
      return Decimal(column, enableBCD, 0, 0);
    case Family::Date: return Make(column, K::Date);
    case Family::Time: return Make(column, K::Time);
    case Family::Timestamp:
      // An absent ODBC type compares unequal, so a SQLite "timestamp" stays a date and time.
      if (column.odbcDataType == kSqlBinary) return RowVersionColumn(column);
      return Make(column, K::Timestamp);
    case Family::DateTimeOffset: {
      // Rendered as a string as long as the server's text form:
      // "YYYY-MM-DD hh:mm:ss[.fffffff] +hh:mm", 26 characters plus the
      // point and the fraction's digits (7 unless declared).
      if (column.odbcDataType && column.columnSize > 0) return Make(column, K::String, S::None, column.columnSize);
      // Without a usable ODBC size the length is worked out: 3 digits give 27 + 3 = 30, the
      // default 7 gives 34. With 0 digits the point goes too, hence 26.
      const long long digits = parsed.count >= 1 ? parsed.first : 7;
      return Make(column, K::String, S::None, digits == 0 ? 26 : 27 + digits);
    }
    case Family::Binary:
      if (const long long n = Length(parsed, column); n > 0 || parsed.count >= 1) return Make(column, K::Bytes, S::None, n);
      return Make(column, K::Blob);
    case Family::RowVersion: return RowVersionColumn(column);
    case Family::VarBinary:
      if (const long long n = Length(parsed, column); n > 0 || parsed.count >= 1)
        return Make(column, K::VarBytes, S::None, n);
      return Make(column, K::Blob);
    case Family::Blob: return Make(column, K::Blob);
    case Family::Guid: return Make(column, K::Guid);
    case Family::Other: return Make(column, K::Other);
  }
  return Make(column, K::Other);
}

// The ODBC concise data type alone, for type names no table above knows
// (user-defined alias types, other servers' own names).
ColumnDescription ByOdbcType(const ServerColumn& column, bool enableBCD) {
  using K = ColumnKind;
  using S = ColumnSubKind;
  // The caller must have checked that odbcDataType is set, as it is dereferenced below without a
  // test. The size is a length for text and binary types but the precision for decimals; a text or
  // binary size of 0 means no known bound and gives a Blob.
  const long long size = column.columnSize;
  switch (*column.odbcDataType) {
    case kSqlChar:
    case kSqlVarchar:
      return size > 0 ? Make(column, K::String, S::None, size) : Make(column, K::Blob, S::Memo);
    case kSqlLongVarchar: return Make(column, K::Blob, S::Memo);
    case kSqlWChar:
    case kSqlWVarchar:
      return size > 0 ? Make(column, K::WideString, S::None, size) : Make(column, K::Blob, S::WideMemo);
    case kSqlWLongVarchar: return Make(column, K::Blob, S::WideMemo);
    case kSqlNumeric:
    case kSqlDecimal: return Decimal(column, enableBCD, size, column.decimalDigits);
    case kSqlTinyint:
    case kSqlSmallint: return Make(column, K::Int16);
    case kSqlInteger: return Make(column, K::Int32);
    case kSqlBigint: return Make(column, K::Int64);
    case kSqlFloat:
    case kSqlReal:
    case kSqlDouble: return Make(column, K::Float);
    case kSqlBit: return Make(column, K::Boolean);
    case kSqlDate:
    case kSqlTypeDate: return Make(column, K::Date);
    case kSqlTime:
    case kSqlTypeTime: return Make(column, K::Time);
    case kSqlTimestamp:
    case kSqlTypeTimestamp: return Make(column, K::Timestamp);
    case kSqlBinary: return size > 0 ? Make(column, K::Bytes, S::None, size) : Make(column, K::Blob);
    case kSqlVarBinary: return size > 0 ? Make(column, K::VarBytes, S::None, size) : Make(column, K::Blob);
    case kSqlLongVarBinary: return Make(column, K::Blob);
    case kSqlGuid: return Make(column, K::Guid);
    default: return Make(column, K::Other);
  }
}

bool Contains(const std::string& upper, std::string_view part) { return upper.find(part) != std::string::npos; }

// SQLite's own column affinity rules, applied to the whole declared type.
ColumnDescription ByAffinity(const ServerColumn& column) {
  std::string upper;
  for (char c : column.typeName) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  // The first match wins, so "CHARINT" is an integer, and a match may sit anywhere: "POINT"
  // contains INT too. A declared length is lost here: "varchar2(20)" becomes a memo.
  if (Contains(upper, "INT")) return Make(column, ColumnKind::Int32);
  if (Contains(upper, "CHAR") || Contains(upper, "CLOB") || Contains(upper, "TEXT"))
    return Make(column, ColumnKind::Blob, ColumnSubKind::Memo);
  // A column declared with no type, or with blanks alone, counts as a blob.
  if (Contains(upper, "BLOB") || CollapseBlanks(upper).empty()) return Make(column, ColumnKind::Blob);
  return Make(column, ColumnKind::Float);  // REAL and NUMERIC affinity alike
}

}  // namespace

ColumnDescription MapServerColumn(const ServerColumn& column, bool enableBCD) {
  const ParsedType parsed = ParseTypeName(column.typeName);
  const auto& families = FamilyByName();
  // The name goes first because it can say more than the code: money, for one, has no entry in
  // OdbcType. An alias type with an unlisted name, ODBC code -9 and size 25 goes on to ByOdbcType
  // and becomes a WideString of 25.
  if (const auto found = families.find(parsed.base); found != families.end())
    return ByFamily(found->second, parsed, column, enableBCD);
  if (column.odbcDataType) return ByOdbcType(column, enableBCD);
  if (column.sqliteAffinity) return ByAffinity(column);
  return Make(column, ColumnKind::Other);
}

}  // namespace quillet
