#include "engine/SqlServerCatalog.h"

#include "common/Error.h"
#include "engine/BlockReader.h"
#include "engine/TableEntry.h"

#include <algorithm>
#include <unordered_map>

namespace quillet::odbc {
namespace {

// Every statement is plain SELECT, joins and comparisons with literals: no
// function, no brackets, no string concatenation, so that a server other
// than SQL Server that holds the same views (the tests' catalog double)
// runs them unchanged.

constexpr const char* kProbe =
    "SELECT o.name, c.name"
    " FROM sys.all_columns c"
    " JOIN sys.all_objects o ON o.object_id = c.object_id"
    " JOIN sys.schemas s ON s.schema_id = o.schema_id"
    " WHERE s.name = 'sys' AND o.name IN ('columns', 'tables')"
    " AND c.name IN ('generated_always_type', 'temporal_type', 'history_table_id')";

// Every type, system and alias: an alias column is described by the system
// type its system_type_id names. The set is small (a few dozen rows plus the
// database's own types), so the client joins it.
constexpr const char* kTypes =
    "SELECT ty.user_type_id, ty.system_type_id, ty.name, ty.is_user_defined, ty.is_assembly_type"
    " FROM sys.types ty";

constexpr const char* kUserTables = " WHERE t.is_ms_shipped = 0";

std::string TablesStatement(const SqlServerCatalogColumns& has) {
  return std::string("SELECT t.object_id, s.name, t.name") +
         (has.temporalType ? ", t.temporal_type, t.history_table_id" : "") +
         " FROM sys.tables t JOIN sys.schemas s ON s.schema_id = t.schema_id" + kUserTables;
}

std::string ColumnsStatement(const SqlServerCatalogColumns& has) {
  return std::string(
             "SELECT c.object_id, c.column_id, c.name, c.user_type_id, c.max_length, c.precision, c.scale,"
             " c.is_identity, c.is_computed") +
         (has.generatedAlwaysType ? ", c.generated_always_type" : "") +
         " FROM sys.columns c JOIN sys.tables t ON t.object_id = c.object_id" + kUserTables;
}

// The key columns (not the included ones) of the tables' clustered,
// nonclustered and hash indexes, the kinds SQLStatistics reports.
constexpr const char* kIndexKeys =
    "SELECT i.object_id, i.index_id, i.name, i.type, i.is_unique, i.is_primary_key, ic.key_ordinal, ic.column_id,"
    " ic.is_descending_key"
    " FROM sys.indexes i"
    " JOIN sys.index_columns ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id"
    " JOIN sys.tables t ON t.object_id = i.object_id"
    " WHERE t.is_ms_shipped = 0 AND i.is_hypothetical = 0 AND i.type IN (1, 2, 7) AND ic.key_ordinal > 0";

// sysname is nvarchar(128): at most 512 bytes of UTF-8.
constexpr std::size_t kNameWidth = 1024;

// ODBC concise types of SQL Server's own types (msodbcsql's SQLColumns).
constexpr int kSsTime2 = -154;
constexpr int kSsTimestampOffset = -155;
constexpr int kSsVariant = -150;
constexpr int kSsUdt = -151;
constexpr int kSsXml = -152;

// How SQLColumns' COLUMN_SIZE and DECIMAL_DIGITS follow from sys.columns.
enum class Sizing {
  Bytes,        // max_length; -1 (max) gives 0
  Characters,   // max_length / 2 (two bytes a character); -1 gives 0
  Precision,    // precision and scale
  Fixed,        // the type's own size and digits
  Fraction,     // the text form's length with scale fractional digits
};

struct TypeInfo {
  int odbcType;
  Sizing sizing;
  long long size = 0;    // Fixed: the size; Fraction: the length without fraction
  long long digits = 0;  // Fixed: the digits
};

const std::unordered_map<std::string, TypeInfo>& SystemTypes() {
  static const std::unordered_map<std::string, TypeInfo> types = {
      {"char", {SQL_CHAR, Sizing::Bytes}},
      {"varchar", {SQL_VARCHAR, Sizing::Bytes}},
      {"text", {SQL_LONGVARCHAR, Sizing::Fixed, 2147483647}},
      {"nchar", {SQL_WCHAR, Sizing::Characters}},
      {"nvarchar", {SQL_WVARCHAR, Sizing::Characters}},
      {"sysname", {SQL_WVARCHAR, Sizing::Characters}},
      {"ntext", {SQL_WLONGVARCHAR, Sizing::Fixed, 1073741823}},
      {"bit", {SQL_BIT, Sizing::Fixed, 1}},
      {"tinyint", {SQL_TINYINT, Sizing::Fixed, 3}},
      {"smallint", {SQL_SMALLINT, Sizing::Fixed, 5}},
      {"int", {SQL_INTEGER, Sizing::Fixed, 10}},
      {"bigint", {SQL_BIGINT, Sizing::Fixed, 19}},
      {"decimal", {SQL_DECIMAL, Sizing::Precision}},
      {"numeric", {SQL_NUMERIC, Sizing::Precision}},
      {"money", {SQL_DECIMAL, Sizing::Fixed, 19, 4}},
      {"smallmoney", {SQL_DECIMAL, Sizing::Fixed, 10, 4}},
      {"float", {SQL_FLOAT, Sizing::Fixed, 53}},
      {"real", {SQL_REAL, Sizing::Fixed, 24}},
      {"date", {SQL_TYPE_DATE, Sizing::Fixed, 10}},
      {"time", {kSsTime2, Sizing::Fraction, 8}},
      {"datetime", {SQL_TYPE_TIMESTAMP, Sizing::Fixed, 23, 3}},
      {"smalldatetime", {SQL_TYPE_TIMESTAMP, Sizing::Fixed, 16}},
      {"datetime2", {SQL_TYPE_TIMESTAMP, Sizing::Fraction, 19}},
      {"datetimeoffset", {kSsTimestampOffset, Sizing::Fraction, 26}},
      {"binary", {SQL_BINARY, Sizing::Bytes}},
      {"varbinary", {SQL_VARBINARY, Sizing::Bytes}},
      {"image", {SQL_LONGVARBINARY, Sizing::Fixed, 2147483647}},
      {"timestamp", {SQL_BINARY, Sizing::Fixed, 8}},
      {"uniqueidentifier", {SQL_GUID, Sizing::Fixed, 36}},
      {"xml", {kSsXml, Sizing::Fixed}},
      {"sql_variant", {kSsVariant, Sizing::Fixed, 8000}},
  };
  return types;
}

struct SqlType {
  long long systemTypeId = 0;
  std::string name;
  bool userDefined = false;
  bool assembly = false;  // a CLR type (geometry, geography, hierarchyid, the database's own)
};

struct SqlColumn {
  int columnId = 0;
  std::string name;
  long long userTypeId = 0;
  long long maxLength = 0;
  long long precision = 0;
  long long scale = 0;
  bool identity = false;
  bool computed = false;
  long long generatedAlways = 0;
};

struct SqlIndexKey {
  long long indexId = 0;
  std::string name;
  long long type = 0;
  bool unique = false;
  bool primary = false;
  long long keyOrdinal = 0;
  int columnId = 0;
  bool descending = false;
};

struct SqlTable {
  std::string schema;
  std::string name;
  long long temporalType = 0;
  long long historyTableId = 0;  // of a system-versioned table
  std::vector<SqlColumn> columns;
  std::vector<SqlIndexKey> keys;
};

long long Required(const std::optional<long long>& value) {
  if (!value) throw Error("A catalog value is missing");
  return *value;
}

// Runs one statement and hands each row to read.
template <typename Read>
void ForEachRow(const Handle& connection, const std::string& sql, std::vector<std::size_t> widths, Read read) {
  Handle statement = NewHandle(SQL_HANDLE_STMT, connection);
  BlockReader reader(statement, std::move(widths));
  Check(SQLExecDirect(statement.get(), Text(sql), SQL_NTS), statement, "SQLExecDirect");
  while (reader.Next()) read(reader);
}

// The name of the column's type as SQLColumns would report it for a system
// type, an alias described by its base system type.
std::string BaseTypeName(const std::unordered_map<long long, SqlType>& types, long long userTypeId) {
  auto type = types.find(userTypeId);
  if (type == types.end()) return {};
  if (!type->second.userDefined || type->second.assembly) return type->second.name;
  auto base = types.find(type->second.systemTypeId);
  return base == types.end() ? type->second.name : base->second.name;
}

ServerColumn DescribeColumn(const SqlColumn& column, const std::string& baseType) {
  ServerColumn described;
  described.name = column.name;
  described.typeName = column.identity ? baseType + " identity" : baseType;
  auto info = SystemTypes().find(baseType);
  if (info == SystemTypes().end()) {
    described.odbcDataType = kSsUdt;  // a CLR type: no rule describes it
    return described;
  }
  described.odbcDataType = info->second.odbcType;
  switch (info->second.sizing) {
    case Sizing::Bytes: described.columnSize = column.maxLength < 0 ? 0 : column.maxLength; break;
    case Sizing::Characters: described.columnSize = column.maxLength < 0 ? 0 : column.maxLength / 2; break;
    case Sizing::Precision:
      described.columnSize = column.precision;
      described.decimalDigits = column.scale;
      break;
    case Sizing::Fixed:
      described.columnSize = info->second.size;
      described.decimalDigits = info->second.digits;
      break;
    case Sizing::Fraction:
      described.columnSize = info->second.size + (column.scale > 0 ? column.scale + 1 : 0);
      described.decimalDigits = column.scale;
      break;
  }
  return described;
}

// How the server fills the column, as ServerColumn::generation; history
// names the table whose history the column's table is, else empty.
std::string Generation(const SqlColumn& column, const std::string& history) {
  if (!history.empty()) return kHistoryColumn + history;
  if (column.computed) return kComputedColumn;
  switch (column.generatedAlways) {
    case 0: return {};
    case 1: return kPeriodStartColumn;
    case 2: return kPeriodEndColumn;
    default: return kGeneratedAlwaysColumn;  // the transaction and sequence columns of ledger tables
  }
}

// SQLStatistics' order: unique before non-unique, clustered before hash
// before the others, then by name and key position.
bool StatisticsOrder(const SqlIndexKey& a, const SqlIndexKey& b) {
  const auto rank = [](const SqlIndexKey& k) { return k.type == 1 ? 1 : k.type == 7 ? 2 : 3; };
  if (a.unique != b.unique) return a.unique;
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  if (a.name != b.name) return a.name < b.name;
  if (a.indexId != b.indexId) return a.indexId < b.indexId;
  return a.keyOrdinal < b.keyOrdinal;
}

CatalogRows RowsOf(const SqlTable& table, const std::unordered_map<long long, SqlType>& types,
                   const std::string& history) {
  CatalogRows rows;
  std::unordered_map<int, const SqlColumn*> byId;
  for (const SqlColumn& column : table.columns) {
    byId.emplace(column.columnId, &column);
    ServerColumn described = DescribeColumn(column, BaseTypeName(types, column.userTypeId));
    described.generation = Generation(column, history);
    rows.columns.push_back(std::move(described));
  }
  for (const SqlIndexKey& key : table.keys) {
    auto column = byId.find(key.columnId);
    const std::string name = column == byId.end() ? std::string() : column->second->name;
    rows.statistics.push_back(
        StatisticsRow{key.name, !key.unique, static_cast<int>(key.keyOrdinal), name, key.descending ? "D" : "A"});
    if (key.primary) rows.primaryKey.push_back(PrimaryKeyRow{name, static_cast<int>(key.keyOrdinal), key.name});
  }
  std::stable_sort(rows.primaryKey.begin(), rows.primaryKey.end(),
                   [](const PrimaryKeyRow& a, const PrimaryKeyRow& b) { return a.keySeq < b.keySeq; });
  return rows;
}

}  // namespace

std::string SqlServerProbeStatement() { return kProbe; }

std::vector<std::string> SqlServerReadStatements(const SqlServerCatalogColumns& has) {
  return {kTypes, TablesStatement(has), ColumnsStatement(has), kIndexKeys};
}

SqlServerCatalogColumns ProbeSqlServerCatalog(const Handle& connection) {
  SqlServerCatalogColumns has;
  ForEachRow(connection, kProbe, {kNameWidth, kNameWidth}, [&has](const BlockReader& row) {
    const std::string view = row.Text(0).value_or(""), column = row.Text(1).value_or("");
    if (view == "columns" && column == "generated_always_type") has.generatedAlwaysType = true;
    if (view == "tables" && column == "temporal_type") has.temporalType = true;
  });
  return has;
}

std::map<std::pair<std::string, std::string>, CatalogRows> ReadSqlServerCatalog(
    const Handle& connection, const std::vector<TableIdentity>& wanted) {
  const SqlServerCatalogColumns has = ProbeSqlServerCatalog(connection);
  const std::vector<std::string> statements = SqlServerReadStatements(has);

  std::unordered_map<long long, SqlType> types;  // by user_type_id
  ForEachRow(connection, statements[0], {0, 0, kNameWidth, 0, 0}, [&types](const BlockReader& row) {
    SqlType type;
    type.systemTypeId = Required(row.Integer(1));
    type.name = row.Text(2).value_or("");
    type.userDefined = Flag(row, 3);
    type.assembly = Flag(row, 4);
    types.insert_or_assign(Required(row.Integer(0)), std::move(type));
  });

  std::unordered_map<long long, SqlTable> tables;  // by object_id
  std::vector<std::size_t> tableWidths = {0, kNameWidth, kNameWidth};
  if (has.temporalType) tableWidths.insert(tableWidths.end(), {0, 0});
  ForEachRow(connection, statements[1], tableWidths, [&](const BlockReader& row) {
    SqlTable& table = tables[Required(row.Integer(0))];
    table.schema = row.Text(1).value_or("");
    table.name = row.Text(2).value_or("");
    if (has.temporalType) {
      table.temporalType = row.Integer(3).value_or(0);
      table.historyTableId = row.Integer(4).value_or(0);
    }
  });

  std::vector<std::size_t> columnWidths = {0, 0, kNameWidth, 0, 0, 0, 0, 0, 0};
  if (has.generatedAlwaysType) columnWidths.push_back(0);
  ForEachRow(connection, statements[2], columnWidths, [&](const BlockReader& row) {
    auto table = tables.find(Required(row.Integer(0)));
    if (table == tables.end()) return;  // made after the tables were read
    SqlColumn column;
    column.columnId = static_cast<int>(Required(row.Integer(1)));
    column.name = row.Text(2).value_or("");
    column.userTypeId = Required(row.Integer(3));
    column.maxLength = row.Integer(4).value_or(0);
    column.precision = row.Integer(5).value_or(0);
    column.scale = row.Integer(6).value_or(0);
    column.identity = Flag(row, 7);
    column.computed = Flag(row, 8);
    if (has.generatedAlwaysType) column.generatedAlways = row.Integer(9).value_or(0);
    table->second.columns.push_back(std::move(column));
  });

  ForEachRow(connection, statements[3], {0, 0, kNameWidth, 0, 0, 0, 0, 0, 0}, [&](const BlockReader& row) {
    auto table = tables.find(Required(row.Integer(0)));
    if (table == tables.end()) return;
    SqlIndexKey key;
    key.indexId = Required(row.Integer(1));
    key.name = row.Text(2).value_or("");
    key.type = Required(row.Integer(3));
    key.unique = Flag(row, 4);
    key.primary = Flag(row, 5);
    key.keyOrdinal = Required(row.Integer(6));
    key.columnId = static_cast<int>(Required(row.Integer(7)));
    key.descending = Flag(row, 8);
    table->second.keys.push_back(std::move(key));
  });

  // Whose history each history table is, by its object_id.
  std::unordered_map<long long, std::string> historyOf;
  for (const auto& [id, table] : tables)
    if (table.temporalType == 2 && table.historyTableId != 0)
      historyOf.emplace(table.historyTableId, TableEntryText(table.schema, table.name));

  std::map<std::pair<std::string, std::string>, long long> byName;
  for (auto& [id, table] : tables) {
    std::sort(table.columns.begin(), table.columns.end(),
              [](const SqlColumn& a, const SqlColumn& b) { return a.columnId < b.columnId; });
    std::sort(table.keys.begin(), table.keys.end(), StatisticsOrder);
    byName.emplace(std::pair{table.schema, table.name}, id);
  }

  std::map<std::pair<std::string, std::string>, CatalogRows> result;
  for (const TableIdentity& identity : wanted) {
    if (!identity.schema) continue;
    auto found = byName.find({*identity.schema, identity.table});
    if (found == byName.end()) continue;
    const SqlTable& table = tables.at(found->second);
    std::string history;
    if (table.temporalType == 1) {
      auto owner = historyOf.find(found->second);
      // A history table whose table is gone from the catalog read still
      // takes no procedure: the server writes it while versioning is on.
      history = owner == historyOf.end() ? std::string("a system-versioned table") : owner->second;
    }
    result.emplace(found->first, RowsOf(table, types, history));
  }
  return result;
}

}  // namespace quillet::odbc
