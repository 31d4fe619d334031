/*
 * Reads one table's columns, index statistics and primary key through the ODBC catalog functions
 * into plain rows, and turns such rows into a table description without touching the connection.
 * ProbeNameArguments finds out how names must be passed, and the reads follow its answer.
 * ReadCatalogRows reads the columns first, because that read fills in a missing schema which the
 * later ones filter by. DescribeRows maps the columns, groups the index rows, finds or makes the
 * primary index, and last takes the field away from generated columns outside that index.
 */
#include "engine/OdbcCatalog.h"

#include "common/Error.h"
#include "common/Text.h"

#include <algorithm>
#include <cctype>

namespace quillet::odbc {
namespace {

// A statement for one catalog call, with name arguments taken as
// identifiers when the driver supports that.
Handle CatalogStatement(const Handle& connection, const NameArguments& names) {
  Handle statement = NewHandle(SQL_HANDLE_STMT, connection);
  // The attribute belongs to the statement, not the connection, so it has to be set again for each
  // new statement.
  if (names.identifiers)
    Check(SQLSetStmtAttr(statement.get(), SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0),
          statement, "SQLSetStmtAttr");
  return statement;
}

// A name as a pattern argument that matches only itself.
std::optional<std::string> Pattern(const std::optional<std::string>& name, const NameArguments& names) {
  // With no escape known the name goes out as it is, and a "_" in it still matches any character.
  // The readers therefore compare every reported name with the wanted one.
  if (!name || names.identifiers || names.escape.empty()) return name;
  std::string pattern;
  for (char c : *name) {
    // In a pattern "_" stands for any one character and "%" for any run of them. With the escape
    // "\" the name ORDER_LINES is sent as ORDER\_LINES; the escape character itself is escaped
    // too.
    if (c == '_' || c == '%' || names.escape.find(c) != std::string::npos) pattern += names.escape;
    pattern += c;
  }
  return pattern;
}

// An absent schema and an empty one count as the same, since drivers without schemas may report
// either.
bool SameName(const std::optional<std::string>& reported, const std::optional<std::string>& wanted) {
  return reported.value_or("") == wanted.value_or("");
}

// Whether SQLTables lists the table: the difference between a table without
// columns and no table at all.
bool TableListed(const Handle& connection, const NameArguments& names, const TableIdentity& identity) {
  Handle statement = CatalogStatement(connection, names);
  const std::optional<std::string> schema = Pattern(identity.schema, names);
  const std::optional<std::string> table = Pattern(identity.table, names);
  Check(SQLTables(statement.get(), nullptr, 0, OptionalText(schema), OptionalLength(schema), OptionalText(table),
                  OptionalLength(table), nullptr, 0),
        statement, "SQLTables");
  while (Fetch(statement)) {
    std::optional<std::string> reportedSchema = GetText(statement, 2);
    std::optional<std::string> reportedTable = GetText(statement, 3);
    // The pattern may have matched namesakes or similar names, so the row must carry the exact
    // table name. Without a requested schema, a table of that name in any schema will do.
    if (reportedTable == identity.table && (!identity.schema || SameName(reportedSchema, identity.schema)))
      return true;
  }
  return false;
}

// Which columns of a PostgreSQL table the server makes the values of: stored
// generated columns and identities generated always. Neither SQLColumns nor
// the column's default tells them from a column that takes values.
void ReadGeneration(const Handle& connection, const TableIdentity& identity, std::vector<ServerColumn>& columns) {
  // The query compares the schema with "=", which needs a value, and without columns there is
  // nothing to mark.
  if (!identity.schema || columns.empty()) return;
  // Code 1 means a generated column and code 2 an identity generated always. An identity generated
  // by default accepts supplied values, so it is not selected. The attnum and attisdropped
  // conditions leave out system columns and dropped ones.
  static constexpr const char* kQuery =
      "SELECT a.attname, CASE WHEN a.attgenerated <> '' THEN 1 ELSE 2 END"
      " FROM pg_catalog.pg_attribute a"
      " JOIN pg_catalog.pg_class c ON c.oid = a.attrelid"
      " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
      " WHERE n.nspname = ? AND c.relname = ? AND a.attnum > 0 AND NOT a.attisdropped"
      " AND (a.attgenerated <> '' OR a.attidentity = 'a')";
  Handle statement = NewHandle(SQL_HANDLE_STMT, connection);
  // ODBC keeps the addresses of the bound values and lengths and reads them at SQLExecDirect, so
  // these variables must live until then. The column size of size() + 1 stays above zero even for
  // an empty name.
  SQLLEN schemaLength = static_cast<SQLLEN>(identity.schema->size());
  SQLLEN tableLength = static_cast<SQLLEN>(identity.table.size());
  Check(SQLBindParameter(statement.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, identity.schema->size() + 1, 0,
                         Text(*identity.schema), schemaLength, &schemaLength),
        statement, "SQLBindParameter");
  Check(SQLBindParameter(statement.get(), 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, identity.table.size() + 1, 0,
                         Text(identity.table), tableLength, &tableLength),
        statement, "SQLBindParameter");
  Check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(kQuery)), SQL_NTS), statement,
        "SQLExecDirect");
  while (Fetch(statement)) {
    const std::optional<std::string> name = GetText(statement, 1);
    const std::string generation = GetInteger(statement, 2) == 1 ? "generated" : "generated always as identity";
    for (ServerColumn& column : columns)
      if (name && column.name == *name) column.generation = generation;
  }
}

// The description of the rows' columns and indexes, before generation is
// taken into account.
TableDescription DescribeColumnsAndIndexes(const CatalogRows& rows, bool enableBCD);

// std::is_permutation may compare two elements of the same range as well as one from each, so its
// predicate needs the name of either type.
const std::string& NameOf(const PrimaryKeyRow& row) { return row.columnName; }
const std::string& NameOf(const IndexKeyColumn& key) { return key.name; }

}  // namespace

bool operator==(const StatisticsRow& a, const StatisticsRow& b) {
  return a.indexName == b.indexName && a.nonUnique == b.nonUnique && a.ordinal == b.ordinal &&
         a.columnName == b.columnName && a.ascOrDesc == b.ascOrDesc;
}

bool operator==(const PrimaryKeyRow& a, const PrimaryKeyRow& b) {
  return a.columnName == b.columnName && a.keySeq == b.keySeq && a.pkName == b.pkName;
}

bool SameColumn(const ServerColumn& a, const ServerColumn& b) {
  return a.name == b.name && a.typeName == b.typeName && a.odbcDataType == b.odbcDataType &&
         a.columnSize == b.columnSize && a.decimalDigits == b.decimalDigits && a.sqliteAffinity == b.sqliteAffinity &&
         a.generation == b.generation;
}

bool operator==(const CatalogRows& a, const CatalogRows& b) {
  // Given both ends of both ranges, std::equal also fails on different lengths. Order counts: the
  // same rows in another order are not equal.
  return std::equal(a.columns.begin(), a.columns.end(), b.columns.begin(), b.columns.end(), SameColumn) &&
         a.statistics == b.statistics && a.primaryKey == b.primaryKey;
}

NameArguments ProbeNameArguments(const Handle& connection) {
  NameArguments names;
  // Escaping is the older and more widely kept convention; identifiers are
  // the way out for a driver without an escape character.
  char escape[16] = {};
  SQLSMALLINT length = 0;
  // A driver may report the full length of a value it had to cut, so the length is held to what
  // the buffer can contain: 20 becomes 15, and a negative one becomes 0.
  if (SQL_SUCCEEDED(SQLGetInfo(connection.get(), SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape, &length)))
    names.escape.assign(escape, static_cast<std::size_t>(std::clamp<SQLSMALLINT>(length, 0, sizeof escape - 1)));
  if (!names.escape.empty()) return names;
  Handle statement = NewHandle(SQL_HANDLE_STMT, connection);
  SQLULEN value = SQL_FALSE;
  // The attribute is read back because a driver may accept the call and still put another value in
  // place. If this fails as well, both fields keep their defaults and names are passed unescaped.
  names.identifiers =
      SQL_SUCCEEDED(SQLSetStmtAttr(statement.get(), SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0)) &&
      SQL_SUCCEEDED(SQLGetStmtAttr(statement.get(), SQL_ATTR_METADATA_ID, &value, sizeof value, nullptr)) &&
      value == SQL_TRUE;
  return names;
}

std::vector<ServerColumn> ReadColumnRows(const Handle& connection, const NameArguments& names,
                                         TableIdentity& identity) {
  std::vector<ServerColumn> columns;
  Handle statement = CatalogStatement(connection, names);
  // Only schema and table are pattern arguments of SQLColumns. The catalog is an ordinary argument
  // and goes out unescaped.
  const std::optional<std::string> schema = Pattern(identity.schema, names);
  const std::optional<std::string> table = Pattern(identity.table, names);
  Check(SQLColumns(statement.get(), OptionalText(identity.catalog), OptionalLength(identity.catalog),
                   OptionalText(schema), OptionalLength(schema), OptionalText(table), OptionalLength(table), nullptr,
                   0),
        statement, "SQLColumns");
  bool schemaKnown = identity.schema.has_value();
  while (Fetch(statement)) {
    // Columns are read in ascending order, as some drivers require.
    std::optional<std::string> reportedSchema = GetText(statement, 2);
    std::optional<std::string> reportedTable = GetText(statement, 3);
    // A driver without an escape also returns the columns of AXB when asked for A_B.
    if (reportedTable != identity.table) continue;
    // Without a schema the driver may report namesakes from several
    // schemas: the first one reported is the table.
    if (!schemaKnown) {
      // The caller gets this schema back through identity. If HR.EMP is reported before SALES.EMP,
      // HR is adopted and the rows of SALES are skipped below. The flag is needed beside the
      // optional because a null schema may be adopted too, and must not be replaced by a later
      // row's.
      identity.schema = reportedSchema;
      schemaKnown = true;
    }
    if (!SameName(reportedSchema, identity.schema)) continue;
    ServerColumn column;
    column.name = GetText(statement, 4).value_or("");
    // A null type leaves odbcDataType at its default, while null sizes and digits below become 0.
    std::optional<long long> dataType = GetInteger(statement, 5);
    if (dataType) column.odbcDataType = static_cast<int>(*dataType);
    column.typeName = GetText(statement, 6).value_or("");
    column.columnSize = GetInteger(statement, 7).value_or(0);
    column.decimalDigits = GetInteger(statement, 9).value_or(0);
    columns.push_back(std::move(column));
  }
  return columns;
}

CatalogRows ReadCatalogRows(const Handle& connection, const NameArguments& names, const TableIdentity& requested,
                            const std::string& entry, bool postgres) {
  CatalogRows rows;
  // A copy, so that the schema found by the column read serves the later calls and the caller's
  // identity stays as it was.
  TableIdentity identity = requested;
  rows.columns = ReadColumnRows(connection, names, identity);
  // SQLTables is asked only when no column came back. A listed table without columns goes on and
  // gets an empty column list.
  if (rows.columns.empty() && !TableListed(connection, names, identity))
    throw Error("Table does not exist: " + entry);
  // Must follow the column read, which supplies both the schema to query by and the columns to
  // mark.
  if (postgres) ReadGeneration(connection, identity, rows.columns);

  {
    // The block ends this statement before the next catalog call, which matters to drivers that
    // allow one active statement per connection.
    Handle statement = CatalogStatement(connection, names);
    // SQLStatistics takes schema and table as ordinary arguments, so they are not run through
    // Pattern: an added escape would become part of the name looked for. SQL_INDEX_ALL asks for
    // non-unique indexes too, and SQL_QUICK spares the server from computing page and row counts.
    Check(SQLStatistics(statement.get(), OptionalText(identity.catalog), OptionalLength(identity.catalog),
                        OptionalText(identity.schema), OptionalLength(identity.schema), Text(identity.table),
                        Length(identity.table), SQL_INDEX_ALL, SQL_QUICK),
          statement, "SQLStatistics");
    while (Fetch(statement)) {
      // Every column is fetched before any row is skipped, in ascending order as in
      // ReadColumnRows.
      std::optional<std::string> reportedSchema = GetText(statement, 2);
      std::optional<std::string> reportedTable = GetText(statement, 3);
      std::optional<long long> nonUnique = GetInteger(statement, 4);
      std::optional<std::string> indexName = GetText(statement, 6);
      std::optional<long long> type = GetInteger(statement, 7);
      std::optional<long long> ordinal = GetInteger(statement, 8);
      std::optional<std::string> columnName = GetText(statement, 9);
      std::optional<std::string> ascOrDesc = GetText(statement, 10);
      if (type == SQL_TABLE_STAT || !indexName) continue;
      if (reportedTable != identity.table || !SameName(reportedSchema, identity.schema)) continue;
      // A missing NON_UNIQUE counts as not unique, so an index is not taken for a key on uncertain
      // grounds. A missing column name becomes empty.
      rows.statistics.push_back(StatisticsRow{*indexName, nonUnique.value_or(1) != 0,
                                              static_cast<int>(ordinal.value_or(0)), columnName.value_or(""),
                                              ascOrDesc.value_or("")});
    }
  }

  {
    // As with SQLStatistics, the names are ordinary arguments here and stay unescaped.
    Handle statement = CatalogStatement(connection, names);
    Check(SQLPrimaryKeys(statement.get(), OptionalText(identity.catalog), OptionalLength(identity.catalog),
                         OptionalText(identity.schema), OptionalLength(identity.schema), Text(identity.table),
                         Length(identity.table)),
          statement, "SQLPrimaryKeys");
    while (Fetch(statement)) {
      std::optional<std::string> reportedSchema = GetText(statement, 2);
      std::optional<std::string> reportedTable = GetText(statement, 3);
      std::optional<std::string> columnName = GetText(statement, 4);
      std::optional<long long> keySeq = GetInteger(statement, 5);
      std::optional<std::string> pkName = GetText(statement, 6);
      if (reportedTable != identity.table || !SameName(reportedSchema, identity.schema)) continue;
      // The rows stay in the driver's order; they are sorted by keySeq only when the description
      // is made.
      rows.primaryKey.push_back(
          PrimaryKeyRow{columnName.value_or(""), static_cast<int>(keySeq.value_or(0)), pkName.value_or("")});
    }
  }
  return rows;
}

TableDescription DescribeRows(const CatalogRows& rows, bool enableBCD) {
  TableDescription description = DescribeColumnsAndIndexes(rows, enableBCD);
  // Positions count from 1, as i + 1 does below. A key part that is no column has position 0 and
  // so matches nothing.
  std::vector<int> keyPositions;
  for (const IndexDescription& index : description.indexes)
    if (index.primary)
      for (const IndexKeyColumn& key : index.keys) keyPositions.push_back(key.position);
  for (std::size_t i = 0; i < rows.columns.size(); ++i) {
    // Index i serves both lists, which relies on the description holding one column per row in the
    // same order.
    const ServerColumn& server = rows.columns[i];
    if (server.generation.empty()) continue;
    if (std::find(keyPositions.begin(), keyPositions.end(), static_cast<int>(i + 1)) != keyPositions.end()) continue;
    ColumnDescription& column = description.columns[i];
    column.kind = ColumnKind::Other;
    column.subKind = ColumnSubKind::None;
    column.units1 = column.units2 = 0;
    column.length = 0;
    // An int4 column generated by the server shows "int4, generated"; without a type name only
    // "generated" remains.
    column.serverType = (server.typeName.empty() ? "" : server.typeName + ", ") + server.generation;
  }
  return description;
}

namespace {

// Makes one column description per row, then one index per name, and last settles which index is
// the primary one. The search goes from the surest sign to the weakest: the key's name, its
// columns in order, its columns in any order. It stops at the first match, and only when all fail
// is an index made from the key itself.
TableDescription DescribeColumnsAndIndexes(const CatalogRows& rows, bool enableBCD) {
  TableDescription description;
  description.columns.reserve(rows.columns.size());
  for (const ServerColumn& column : rows.columns) description.columns.push_back(MapServerColumn(column, enableBCD));

  // Gives the column's place counted from 1, or 0 when the table has no such column. The
  // comparison is exact, case included.
  const auto position = [&rows](const std::string& name) {
    for (std::size_t i = 0; i < rows.columns.size(); ++i)
      if (rows.columns[i].name == name) return static_cast<int>(i + 1);
    return 0;
  };

  // Rows grouped by index name, in the order the indexes first appear.
  std::vector<std::vector<const StatisticsRow*>> groups;
  for (const StatisticsRow& row : rows.statistics) {
    // Searching all groups, not just the last, keeps an index whole even if its rows arrive mixed
    // with another's. The groups hold pointers into rows, which outlives them.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& g) { return g.front()->indexName == row.indexName; });
    if (group == groups.end()) groups.push_back({&row});
    else group->push_back(&row);
  }
  for (auto& group : groups) {
    // The sort is stable, so rows with equal ordinals keep the driver's order.
    std::stable_sort(group.begin(), group.end(),
                     [](const StatisticsRow* a, const StatisticsRow* b) { return a->ordinal < b->ordinal; });
    IndexDescription index;
    index.name = group.front()->indexName;
    // Uniqueness is taken from the row with the lowest ordinal and stands for the whole index.
    index.unique = !group.front()->nonUnique;
    for (const StatisticsRow* row : group) {
      // A single descending key column marks the whole index as descending.
      if (row->ascOrDesc == "D") index.descending = true;
      const int at = position(row->columnName);
      if (at == 0) index.expression = true;  // no column of the table: an expression
      index.keys.push_back(IndexKeyColumn{at, row->columnName});
    }
    // One expression is enough for the text to list all keys, plain columns included: UPPER(NAME)
    // and CITY give "UPPER(NAME);CITY".
    if (index.expression)
      for (const IndexKeyColumn& key : index.keys) {
        if (!index.keyExpression.empty()) index.keyExpression += ';';
        index.keyExpression += key.name;
      }
    description.indexes.push_back(std::move(index));
  }

  if (rows.primaryKey.empty()) return description;
  std::vector<PrimaryKeyRow> key = rows.primaryKey;
  std::stable_sort(key.begin(), key.end(), [](const auto& a, const auto& b) { return a.keySeq < b.keySeq; });
  std::string pkName;
  // The first name found in key order counts, as some rows may come without one.
  for (const PrimaryKeyRow& row : key)
    if (!row.pkName.empty()) {
      pkName = row.pkName;
      break;
    }
  // A primary key is unique by definition, whatever the statistics rows said.
  const auto markPrimary = [](IndexDescription& index) {
    index.primary = true;
    index.unique = true;
  };
  // A matching name settles it without a look at the columns.
  if (!pkName.empty())
    for (IndexDescription& index : description.indexes)
      if (index.name == pkName) {
        markPrimary(index);
        return description;
      }
  // The key's columns in key order; then, for drivers that number the key
  // in column order (SQLite's ODBC driver), in any order.
  for (bool anyOrder : {false, true})
    for (IndexDescription& index : description.indexes) {
      // The sizes must agree before the comparisons below, which read as many index keys as the
      // key has columns. All indexes are tried in exact order before any is tried in any order:
      // for a key (A, B), an index on (A, B) wins even when one on (B, A) comes first.
      if (!index.unique || index.expression || index.keys.size() != key.size()) continue;
      const bool same = anyOrder ? std::is_permutation(key.begin(), key.end(), index.keys.begin(),
                                                       [](const auto& k, const auto& c) {
                                                         return NameOf(k) == NameOf(c);
                                                       })
                                 : std::equal(key.begin(), key.end(), index.keys.begin(),
                                              [](const PrimaryKeyRow& k, const IndexKeyColumn& c) {
                                                return k.columnName == c.name;
                                              });
      if (same) {
        markPrimary(index);
        return description;
      }
    }
  // No index of the key's own: one described from the key alone, named so
  // that it clashes with no other index of the table.
  IndexDescription primary;
  std::string name = pkName.empty() ? std::string("PRIMARY") : pkName;
  const auto taken = [&description](const std::string& candidate) {
    return std::any_of(description.indexes.begin(), description.indexes.end(),
                       [&](const IndexDescription& index) { return EqualIgnoringAsciiCase(index.name, candidate); });
  };
  // The suffix is put on the base name each time, not on the last attempt: if PRIMARY and
  // PRIMARY_1 are taken, the result is PRIMARY_2. Case is ignored in the comparison, so an index
  // called primary also counts as a clash.
  for (int i = 1; taken(name); ++i) name = (pkName.empty() ? std::string("PRIMARY") : pkName) + "_" + std::to_string(i);
  primary.name = name;
  markPrimary(primary);
  for (const PrimaryKeyRow& row : key) {
    const int at = position(row.columnName);
    // A key column that is not among the columns read is handled like an expression, with its name
    // kept as the text.
    if (at == 0) primary.expression = true;
    primary.keys.push_back(IndexKeyColumn{at, row.columnName});
  }
  if (primary.expression)
    for (const IndexKeyColumn& k : primary.keys) {
      if (!primary.keyExpression.empty()) primary.keyExpression += ';';
      primary.keyExpression += k.name;
    }
  // The made index goes in front of those the driver reported, and the name check above had to run
  // before it was added.
  description.indexes.insert(description.indexes.begin(), std::move(primary));
  return description;
}

}  // namespace

}  // namespace quillet::odbc
