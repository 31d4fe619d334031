#include "engine/PostgresCatalog.h"

#include "common/Error.h"
#include "engine/BlockReader.h"

#include <algorithm>
#include <unordered_map>

namespace quillet::odbc {
namespace {

// Every relation SQLTables can list.
constexpr const char* kTablesQuery =
    "SELECT c.oid::int8, n.nspname, c.relname"
    " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
    " WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f')";

// Every column of those relations, with what decides how psqlODBC's
// SQLColumns describes its type: the type and modifier in one number, and
// with the column's number the relation's kind and the flags it reads for
// nullability and auto-increment, and whether the server makes its value
// (generated, or an identity generated always). Few plain values a row: the driver's cost
// is by the value, the server's by the expression.
constexpr const char* kColumnsQuery =
    "SELECT c.oid::int8, a.attnum::int4 + 2048 * ("
    "  (CASE c.relkind WHEN 'r' THEN 0 WHEN 'p' THEN 1 WHEN 'v' THEN 2 WHEN 'm' THEN 3 ELSE 4 END)"
    "  + 8 * a.attnotnull::int4 + 16 * (a.attidentity <> '')::int4 + 32 * (a.attgenerated <> '')::int4"
    "  + 64 * coalesce(a.atthasdef AND pg_catalog.pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false)::int4"
    "  + 128 * (a.attidentity = 'a')::int4),"
    " a.attname, a.atttypid::int8 * 2147483648 + (a.atttypmod::int8 + 1)"
    " FROM pg_catalog.pg_class c"
    " JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
    " LEFT JOIN pg_catalog.pg_attrdef d ON a.atthasdef AND d.adrelid = c.oid AND d.adnum = a.attnum"
    " WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f')";

// Every key column of every index of a table, in the order psqlODBC's
// SQLStatistics reports them: primary index first, then non-unique before
// unique, then by name; an expression's text as pg_get_indexdef gives it.
// Column names come from the columns query, which keeps this one cheap
// enough for the server not to compile it.
constexpr const char* kIndexesQuery =
    "SELECT i.indrelid::int8, ic.relname::text, i.indisprimary::int4, i.indisunique::int4, k.ord::int4,"
    " k.attnum::int4,"
    " CASE WHEN k.attnum = 0 THEN pg_catalog.pg_get_indexdef(i.indexrelid, k.ord::int4, true) END,"
    " coalesce(i.indoption[(k.ord - 1)::int4] & 1, 0)::int4"
    " FROM pg_catalog.pg_index i"
    " JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid"
    " JOIN pg_catalog.pg_class t ON t.oid = i.indrelid AND t.relkind IN ('r', 'p', 'm')"
    " CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord)"
    " ORDER BY i.indrelid, i.indisprimary DESC, i.indisunique, ic.relname, k.ord";

struct BulkColumn {
  int attnum = 0;
  std::string name;
  std::string signature;  // what SQLColumns' description of the type depends on
  std::string generation;  // as ServerColumn::generation
};

struct BulkIndexKey {
  std::string indexName;
  bool primary = false;
  bool unique = false;
  int ordinal = 0;
  int attnum = 0;
  std::optional<std::string> columnName;  // the table column the key names
  std::optional<std::string> expression;  // the expression's text, for attnum 0
  bool descending = false;
};

struct BulkTable {
  std::string schema;
  std::string name;
  std::vector<BulkColumn> columns;
  std::vector<BulkIndexKey> keys;  // in SQLStatistics order
};

using TableKey = std::pair<std::string, std::string>;

struct BulkCatalog {
  std::unordered_map<long long, BulkTable> tables;  // by table oid
  std::map<TableKey, long long> byName;             // (schema, table) → oid
  std::map<TableKey, long long> indexOwner;         // (schema, index) → table oid
};

constexpr std::size_t kNameWidth = 256;  // names are at most 63 bytes

long long Required(const std::optional<long long>& value) {
  if (!value) throw Error("A catalog value is missing");
  return *value;
}

void ReadTables(const Handle& connection, BulkCatalog& catalog) {
  Handle statement = NewHandle(SQL_HANDLE_STMT, connection);
  BlockReader reader(statement, {0, kNameWidth, kNameWidth});
  Check(SQLExecDirect(statement.get(), Text(kTablesQuery), SQL_NTS), statement, "SQLExecDirect");
  while (reader.Next()) {
    const long long oid = Required(reader.Integer(0));
    BulkTable& table = catalog.tables[oid];
    table.schema = reader.Text(1).value_or("");
    table.name = reader.Text(2).value_or("");
    catalog.byName.emplace(TableKey{table.schema, table.name}, oid);
  }
}

void ReadColumns(const Handle& connection, BulkCatalog& catalog) {
  Handle statement = NewHandle(SQL_HANDLE_STMT, connection);
  BlockReader reader(statement, {0, 0, kNameWidth, 0});
  Check(SQLExecDirect(statement.get(), Text(kColumnsQuery), SQL_NTS), statement, "SQLExecDirect");
  // Rows come in no particular order: grouped by table here, then each
  // table's columns put in column order.
  BulkTable* table = nullptr;
  long long current = -1;
  while (reader.Next()) {
    const long long oid = Required(reader.Integer(0));
    if (oid != current || !table) {
      auto found = catalog.tables.find(oid);
      if (found == catalog.tables.end()) continue;  // made after the tables were read
      current = oid;
      table = &found->second;
    }
    BulkColumn column;
    const long long numberAndFlags = Required(reader.Integer(1));
    column.attnum = static_cast<int>(numberAndFlags % 2048);  // at most 1600 columns
    column.name = reader.Text(2).value_or("");
    const long long flags = numberAndFlags / 2048;
    column.signature = std::to_string(flags) + '|' + std::to_string(Required(reader.Integer(3)));
    if (flags & 32) column.generation = "generated";
    else if (flags & 128) column.generation = "generated always as identity";
    table->columns.push_back(std::move(column));
  }
  for (auto& [oid, each] : catalog.tables)
    std::sort(each.columns.begin(), each.columns.end(),
              [](const BulkColumn& a, const BulkColumn& b) { return a.attnum < b.attnum; });
}

void ReadIndexes(const Handle& connection, BulkCatalog& catalog) {
  Handle statement = NewHandle(SQL_HANDLE_STMT, connection);
  BlockReader reader(statement, {0, kNameWidth, 0, 0, 0, 0, 8192, 0});
  Check(SQLExecDirect(statement.get(), Text(kIndexesQuery), SQL_NTS), statement, "SQLExecDirect");
  while (reader.Next()) {
    auto table = catalog.tables.find(Required(reader.Integer(0)));
    if (table == catalog.tables.end()) continue;
    BulkIndexKey key;
    key.indexName = reader.Text(1).value_or("");
    key.primary = Required(reader.Integer(2)) != 0;
    key.unique = Required(reader.Integer(3)) != 0;
    key.ordinal = static_cast<int>(Required(reader.Integer(4)));
    key.attnum = static_cast<int>(Required(reader.Integer(5)));
    for (const BulkColumn& column : table->second.columns)
      if (key.attnum > 0 && column.attnum == key.attnum) key.columnName = column.name;
    key.expression = reader.Text(6);
    key.descending = Required(reader.Integer(7)) != 0;
    catalog.indexOwner.emplace(TableKey{table->second.schema, key.indexName}, table->first);
    table->second.keys.push_back(std::move(key));
  }
}

// The rows psqlODBC's SQLStatistics gives for the table.
std::vector<StatisticsRow> StatisticsOf(const BulkTable& table) {
  std::vector<StatisticsRow> rows;
  if (table.columns.empty()) return rows;
  for (const BulkIndexKey& key : table.keys) {
    std::string name;
    if (key.attnum == 0) name = key.expression.value_or("");
    else if (key.columnName) name = *key.columnName;
    else name = key.attnum == -2 ? "oid" : "UNKNOWN";
    rows.push_back(StatisticsRow{key.indexName, !key.unique, key.ordinal, name, key.descending ? "D" : "A"});
  }
  return rows;
}

// The rows psqlODBC's SQLPrimaryKeys gives for the table: the key columns of
// its primary index, else of an index named "<table>_pkey" in its schema.
std::vector<PrimaryKeyRow> PrimaryKeyOf(const BulkTable& table, const BulkCatalog& catalog) {
  std::vector<PrimaryKeyRow> rows;
  const auto collect = [&rows](const BulkTable& owner, const auto& wanted) {
    for (const BulkIndexKey& key : owner.keys)
      if (wanted(key) && key.columnName)
        rows.push_back(PrimaryKeyRow{*key.columnName, static_cast<int>(rows.size() + 1), key.indexName});
  };
  collect(table, [](const BulkIndexKey& key) { return key.primary; });
  if (!rows.empty()) return rows;
  const std::string pkeyName = table.name + "_pkey";
  auto owner = catalog.indexOwner.find(TableKey{table.schema, pkeyName});
  if (owner != catalog.indexOwner.end())
    collect(catalog.tables.at(owner->second),
            [&pkeyName](const BulkIndexKey& key) { return key.indexName == pkeyName; });
  return rows;
}

// Which sample tables to check against the catalog functions: the first
// table of each kind of index the run meets.
std::vector<std::size_t> Samples(const std::vector<const BulkTable*>& tables) {
  std::vector<std::size_t> samples;
  const auto first = [&](const auto& has) {
    for (std::size_t i = 0; i < tables.size(); ++i)
      if (has(*tables[i])) {
        if (std::find(samples.begin(), samples.end(), i) == samples.end()) samples.push_back(i);
        return;
      }
  };
  const auto anyKey = [](const auto& test) {
    return [test](const BulkTable& t) { return std::any_of(t.keys.begin(), t.keys.end(), test); };
  };
  first(anyKey([](const BulkIndexKey& k) { return k.primary; }));
  first(anyKey([](const BulkIndexKey& k) { return k.unique && !k.primary; }));
  first(anyKey([](const BulkIndexKey& k) { return !k.unique; }));
  first(anyKey([](const BulkIndexKey& k) { return k.attnum == 0; }));
  first(anyKey([](const BulkIndexKey& k) { return k.descending; }));
  first([](const BulkTable& t) {
    return !t.keys.empty() && std::none_of(t.keys.begin(), t.keys.end(), [](const auto& k) { return k.primary; });
  });
  if (samples.empty() && !tables.empty()) samples.push_back(0);
  return samples;
}

}  // namespace

std::map<TableKey, CatalogRows> ReadPostgresCatalog(const Handle& connection, const NameArguments& names,
                                                    const std::vector<TableIdentity>& wanted) {
  BulkCatalog catalog;
  ReadTables(connection, catalog);
  ReadColumns(connection, catalog);
  ReadIndexes(connection, catalog);

  std::vector<const BulkTable*> tables;
  std::vector<TableIdentity> identities;
  for (const TableIdentity& identity : wanted) {
    if (!identity.schema) continue;
    auto found = catalog.byName.find(TableKey{*identity.schema, identity.table});
    if (found == catalog.byName.end()) continue;
    tables.push_back(&catalog.tables.at(found->second));
    identities.push_back(identity);
  }

  // How SQLColumns describes each distinct column type, learnt from the
  // first table that has it.
  std::map<std::string, ServerColumn> types;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const BulkTable& table = *tables[i];
    if (std::all_of(table.columns.begin(), table.columns.end(),
                    [&types](const BulkColumn& c) { return types.count(c.signature) != 0; }))
      continue;
    TableIdentity identity = identities[i];
    const std::vector<ServerColumn> reported = ReadColumnRows(connection, names, identity);
    if (reported.size() != table.columns.size()) throw Error("The catalog's columns disagree with SQLColumns");
    for (std::size_t c = 0; c < reported.size(); ++c) {
      if (reported[c].name != table.columns[c].name) throw Error("The catalog's columns disagree with SQLColumns");
      ServerColumn type = reported[c];
      type.name.clear();
      auto [known, added] = types.emplace(table.columns[c].signature, type);
      if (!added && !SameColumn(known->second, type)) throw Error("A column type is described in two ways");
    }
  }

  std::map<TableKey, CatalogRows> result;
  for (const BulkTable* table : tables) {
    CatalogRows rows;
    for (const BulkColumn& column : table->columns) {
      ServerColumn described = types.at(column.signature);
      described.name = column.name;
      described.generation = column.generation;
      rows.columns.push_back(std::move(described));
    }
    rows.statistics = StatisticsOf(*table);
    rows.primaryKey = PrimaryKeyOf(*table, catalog);
    result.emplace(TableKey{table->schema, table->name}, std::move(rows));
  }

  for (std::size_t i : Samples(tables)) {
    const CatalogRows direct = ReadCatalogRows(connection, names, identities[i], tables[i]->name, true);
    if (!(direct == result.at(TableKey{tables[i]->schema, tables[i]->name})))
      throw Error("The catalog's indexes disagree with SQLStatistics");
  }
  return result;
}

}  // namespace quillet::odbc
