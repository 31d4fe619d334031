// What a driver says about one table: its columns and indexes as the server
// describes them, before the catalog's rules turn them into field and index
// records. Drivers only describe; they never decide names, sizes or limits.
#pragma once

#include <string>
#include <vector>

namespace quillet {

// The kind of a column as a driver describes it.
enum class ColumnKind {
  String,       // character string; units 1 = length in characters
  WideString,   // Unicode character string; units 1 = length in characters
  Date,
  Time,
  Timestamp,
  Blob,         // see ColumnSubKind for memo, graphic and the others
  Boolean,
  Int16,        // 16-bit signed; length must be 2
  UInt16,       // 16-bit unsigned; length must be 2
  Int32,        // sub-kind AutoInc marks an auto-increment column
  UInt32,
  Int64,
  Float,        // sub-kind Money marks a money column
  BCD,          // units 1 = precision, units 2 = scale
  Bytes,        // fixed length; units 1 = length in bytes
  VarBytes,     // variable length; units 1 = length in bytes
  Guid,
  Other,        // a type the catalog cannot describe: the column gets no field
};

enum class ColumnSubKind {
  None,
  Memo,
  Graphic,
  FmtMemo,
  ParadoxOle,
  DBaseOle,
  TypedBinary,
  WideMemo,
  AutoInc,
  Money,
};

struct ColumnDescription {
  std::string name;
  ColumnKind kind = ColumnKind::Other;
  ColumnSubKind subKind = ColumnSubKind::None;
  long long units1 = 0;
  long long units2 = 0;
  int length = 0;          // length in bytes where the kind needs it (Int16, UInt16)
  std::string serverType;  // the server's own type name, for messages
  // A decimal column's declared precision and scale, whatever its kind;
  // 0 and 0 for other columns and where the server gave none.
  long long decimalPrecision = 0;
  long long decimalScale = 0;
  // A row version the server stamps on every change (SQL Server's
  // rowversion, also called timestamp): no insert or update may set it.
  bool rowVersion = false;
};

// One key column of an index: its 1-based position among the table's
// columns, and the name the server gave it (used only when no field record
// carries that position).
struct IndexKeyColumn {
  int position = 0;
  std::string name;
};

struct IndexDescription {
  std::string name;
  bool primary = false;
  bool unique = false;
  bool descending = false;
  bool caseInsensitive = false;
  bool expression = false;   // keyed by an expression rather than by columns
  std::string keyExpression; // the expression text, when expression is true
  std::vector<IndexKeyColumn> keys;
};

struct TableDescription {
  std::vector<ColumnDescription> columns;  // in the server's column order
  std::vector<IndexDescription> indexes;   // in the server's index order
  // The table's owner and name as the server has them; the owner is empty
  // where the server has none.
  std::string owner{};
  std::string table{};
};

}  // namespace quillet
