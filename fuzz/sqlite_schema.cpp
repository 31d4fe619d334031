// Fuzz target: the SQLite driver on arbitrary schemas. The input's first
// byte chooses how the rest becomes a database file:
//   even: the rest is SQL text, run statement by statement (ATTACH, DETACH,
//         VACUUM and the temporary-folder pragmas are refused, so that
//         nothing is written outside the scratch folder; a step budget
//         bounds every statement);
//   odd:  the rest builds CREATE TABLE and CREATE INDEX statements: table
//         and column names from a list or of any bytes, declared types from
//         a list or of any bytes, column and table keys, collations, sort
//         orders, WITHOUT ROWID, indexes on columns and on expressions;
//   255:  as odd, and then the bytes left over damage the file: each three
//         give an offset into its first 64 KiB and the byte to put there.
// The file is then opened with OpenSqlite, as an alias does, and every table
// listed (system tables included) is described, loaded into records,
// written as a script block and checked for findings. Only quillet::Error may
// come out. A second connection that is given every entry beforehand through
// Prefetch must describe every table exactly as the first, errors included;
// the user table list must be the full list without the "sqlite_" tables.
#include "FuzzSupport.h"

#include "catalog/DefinitionRules.h"
#include "common/Error.h"
#include "engine/SqliteDriver.h"
#include "generator/Findings.h"
#include "generator/ProcedureScript.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

using namespace quillet;
using namespace quillet::fuzz;

namespace {

// ---- Making the database ------------------------------------------------

int Authorize(void*, int action, const char* argument1, const char*, const char*, const char*) {
  if (action == SQLITE_ATTACH || action == SQLITE_DETACH) return SQLITE_DENY;
  if (action == SQLITE_PRAGMA && argument1 &&
      (sqlite3_stricmp(argument1, "temp_store_directory") == 0 ||
       sqlite3_stricmp(argument1, "data_store_directory") == 0))
    return SQLITE_DENY;
  return SQLITE_OK;
}

// Interrupts a statement that has run too long (a recursive query, a big
// insert): the schema is what counts, not the rows.
int StepBudget(void* steps) { return ++*static_cast<int*>(steps) > 200; }

// Runs each statement of sql; one that fails is skipped.
void RunStatements(sqlite3* db, std::string_view sql) {
  const char* next = sql.data();
  const char* end = sql.data() + sql.size();
  while (next < end) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, next, static_cast<int>(end - next), &statement, &tail);
    if (rc != SQLITE_OK) {
      // Without a statement there is no reliable tail: go on after the next ";".
      const char* semicolon = static_cast<const char*>(std::memchr(next, ';', static_cast<std::size_t>(end - next)));
      next = semicolon ? semicolon + 1 : end;
      continue;
    }
    if (!statement) break;  // only blanks or comments were left
    int steps = 0;
    sqlite3_progress_handler(db, 1000, StepBudget, &steps);
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_finalize(statement);
    if (tail <= next) break;
    next = tail;
  }
  // Leave no transaction open: the driver opens the file afterwards.
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool MentionsVacuum(std::string_view sql) {
  constexpr std::string_view word = "vacuum";
  for (std::size_t i = 0; i + word.size() <= sql.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && (sql[i + k] | 0x20) == word[k]) ++k;  // word is letters only
    if (k == word.size()) return true;
  }
  return false;
}

std::string Quoted(std::string_view name) {
  std::string text = "\"";
  for (char c : name) {
    if (c == '\0') c = '?';  // SQL text ends at NUL
    text += c;
    if (c == '"') text += '"';
  }
  return text + "\"";
}

constexpr const char* kNames[] = {"id",    "Name",     "NAME", "name_1", "select", "a b",     "x]y", "quote\"d",
                                  "sqlite_x", "Order", "Customer", "é",  "",       "*/",     "Key;Two", "@p"};
constexpr const char* kTypes[] = {
    "INTEGER", "int", "TEXT", "varchar(40)", "VARCHAR(0)", "nvarchar(max)", "char", "decimal(10,2)",
    "numeric(40,50)", "NUMERIC", "REAL", "double precision", "BLOB", "", "datetime", "date", "time", "bit",
    "boolean", "uniqueidentifier", "money", "bigint", "smallint", "tinyint", "binary(8)", "varbinary(9000)",
    "varchar(8193)", "INT UNSIGNED", "BLOB SUB_TYPE TEXT", "xml", "timestamp", "nchar(10)",
    "character varying(255)", "datetimeoffset(3)", "int identity", "varchar(99999999999999999999)"};

std::string Name(Input& input) {
  const std::uint8_t pick = input.Byte();
  if (pick < 0xc0) return kNames[pick % std::size(kNames)];
  return input.String(12);
}

std::string Type(Input& input) {
  const std::uint8_t pick = input.Byte();
  if (pick < 0xe0) return kTypes[pick % std::size(kTypes)];
  std::string type = input.String(24);
  // A declared type is SQL text up to the next comma or parenthesis.
  for (char& c : type)
    if (c == ',' || c == ')' || c == '(' || c == '\0' || c == '\'' || c == '"' || c == '-' || c == '/' || c == ';' ||
        c == '[' || c == '`')
      c = ' ';
  return type;
}

std::string StructuredSchema(Input& input) {
  std::string sql;
  const std::size_t tables = 1 + input.Pick(3);
  for (std::size_t t = 0; t < tables; ++t) {
    const std::string table = Name(input);
    const std::size_t columns = input.Pick(9);
    std::vector<std::string> names;
    std::string body;
    for (std::size_t c = 0; c < columns; ++c) {
      names.push_back(Name(input));
      if (!body.empty()) body += ", ";
      body += Quoted(names.back()) + " " + Type(input);
      const std::uint8_t constraints = input.Byte();
      if (constraints & 1) body += (constraints & 2) ? " PRIMARY KEY DESC" : " PRIMARY KEY";
      if (constraints & 4) body += " AUTOINCREMENT";
      if (constraints & 8) body += " COLLATE NOCASE";
      if (constraints & 16) body += " UNIQUE";
      if (constraints & 32) body += " NOT NULL";
      if (constraints & 64) body += " GENERATED ALWAYS AS (1)";
    }
    const std::uint8_t tableKey = input.Byte();
    if ((tableKey & 3) != 0 && !names.empty()) {
      body += (tableKey & 1) ? ", PRIMARY KEY (" : ", UNIQUE (";
      for (std::size_t k = 0; k <= (tableKey >> 2) % 3; ++k) {
        if (k > 0) body += ", ";
        body += Quoted(names[input.Pick(names.size())]);
        if (tableKey & 0x40) body += " DESC";
      }
      body += ")";
    }
    sql += "CREATE TABLE " + Quoted(table) + " (" + body + ")" + ((tableKey & 0x80) ? " WITHOUT ROWID" : "") + ";\n";

    const std::size_t indexes = input.Pick(4);
    for (std::size_t i = 0; i < indexes && !names.empty(); ++i) {
      const std::uint8_t kind = input.Byte();
      std::string terms;
      for (std::size_t k = 0; k <= kind % 3; ++k) {
        if (k > 0) terms += ", ";
        const std::string column = Quoted(names[input.Pick(names.size())]);
        const std::uint8_t term = input.Byte();
        terms += (term & 3) == 0 ? "lower(" + column + ")" : (term & 3) == 1 ? column + " + 1" : column;
        if (term & 4) terms += " COLLATE NOCASE";
        if (term & 8) terms += " DESC";
      }
      sql += std::string("CREATE ") + ((kind & 0x10) ? "UNIQUE " : "") + "INDEX " + Quoted(Name(input)) + " ON " +
             Quoted(table) + " (" + terms + ")" + ((kind & 0x20) ? " WHERE 1" : "") + ";\n";
    }
  }
  if (input.Bool()) sql += "CREATE VIEW " + Quoted(Name(input)) + " AS SELECT 1 AS one;\n";
  return sql;
}

void Damage(const std::string& path, Input& input) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(0, std::ios::end);
  const auto size = static_cast<std::size_t>(file.tellg());
  if (!file || size == 0) return;
  while (input.Remaining() >= 3) {
    const std::size_t offset = input.U16() % size;
    const char byte = static_cast<char>(input.Byte());
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(&byte, 1);
  }
}

// Makes the database file; false when the input gives none.
bool MakeDatabase(const std::string& path, const std::uint8_t* data, std::size_t size) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  Input input(data, size);
  const bool structured = input.Bool();
  const std::string sql = structured ? StructuredSchema(input) : input.Rest();
  if (!structured && MentionsVacuum(sql)) return false;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    Fail("cannot make the scratch database", path);
  }
  sqlite3_set_authorizer(db, Authorize, nullptr);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
  sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 1 << 20);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  RunStatements(db, sql);
  sqlite3_close_v2(db);
  if (size > 0 && data[0] == 0xff) Damage(path, input);
  return true;
}

// ---- Reading it back ----------------------------------------------------

struct Outcome {
  std::optional<TableDescription> description;
  std::string error;
};

Outcome Describe(Connection& connection, const std::string& entry) {
  try {
    return {connection.DescribeTable(entry), {}};
  } catch (const Error& error) {
    return {std::nullopt, error.what()};
  }
}

bool SameColumn(const ColumnDescription& a, const ColumnDescription& b) {
  return a.name == b.name && a.kind == b.kind && a.subKind == b.subKind && a.units1 == b.units1 &&
         a.units2 == b.units2 && a.length == b.length && a.serverType == b.serverType;
}

bool SameIndex(const IndexDescription& a, const IndexDescription& b) {
  if (a.name != b.name || a.primary != b.primary || a.unique != b.unique || a.descending != b.descending ||
      a.caseInsensitive != b.caseInsensitive || a.expression != b.expression || a.keyExpression != b.keyExpression ||
      a.keys.size() != b.keys.size())
    return false;
  for (std::size_t i = 0; i < a.keys.size(); ++i)
    if (a.keys[i].position != b.keys[i].position || a.keys[i].name != b.keys[i].name) return false;
  return true;
}

bool SameOutcome(const Outcome& a, const Outcome& b) {
  if (a.error != b.error || a.description.has_value() != b.description.has_value()) return false;
  if (!a.description) return true;
  const TableDescription& x = *a.description;
  const TableDescription& y = *b.description;
  if (x.columns.size() != y.columns.size() || x.indexes.size() != y.indexes.size()) return false;
  for (std::size_t i = 0; i < x.columns.size(); ++i)
    if (!SameColumn(x.columns[i], y.columns[i])) return false;
  for (std::size_t i = 0; i < x.indexes.size(); ++i)
    if (!SameIndex(x.indexes[i], y.indexes[i])) return false;
  return true;
}

bool IsSystemName(std::string_view name) {
  if (name.size() < 7) return false;
  for (std::size_t i = 0; i < 7; ++i) {
    const char c = (name[i] >= 'A' && name[i] <= 'Z') ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != "sqlite_"[i]) return false;
  }
  return true;
}

// What a generation run does with a described table; none of it may fail.
void Generate(const std::string& entry, const TableDescription& description) {
  TableDefinitions definitions;
  try {
    definitions = LoadDefinitions(description);
  } catch (const Error&) {
    return;
  }
  TextScript script;
  WriteProcedureBlock(script, definitions, ProcedureOptions{}, "UserGroup");
  Check(script.Text().size() > 2 && script.Text().ends_with("\r\n"), "a script block does not end with CR LF", entry);
  (void)FindProblems(entry, definitions, ProcedureOptions{});
}

void CheckDriver(const std::string& path) {
  AliasDefinition alias;
  alias.name = "Fuzz";
  alias.driver = "SQLite";
  alias.database = path;
  std::unique_ptr<Connection> connection;
  std::vector<std::string> all, user;
  try {
    connection = OpenSqlite(alias, 0);
    all = connection->TableNames(true);
    user = connection->TableNames(false);
  } catch (const Error&) {
    return;  // a file SQLite cannot read is reported when it is opened
  }
  std::vector<std::string> expectedUser;
  for (const std::string& entry : all)
    if (!IsSystemName(entry)) expectedUser.push_back(entry);
  if (user != expectedUser) {
    std::string lists = "all:";
    for (const std::string& entry : all) lists += " '" + entry + "'";
    lists += " user:";
    for (const std::string& entry : user) lists += " '" + entry + "'";
    Fail("the user tables are not the full list without the sqlite_ tables", lists);
  }

  std::vector<Outcome> outcomes;
  for (const std::string& entry : all) {
    outcomes.push_back(Describe(*connection, entry));
    if (outcomes.back().description) Generate(entry, *outcomes.back().description);
  }
  // An entry the driver never listed goes the same way as any other name.
  (void)Describe(*connection, "main." + (all.empty() ? std::string("t") : all.front()));

  std::unique_ptr<Connection> prefetched;
  try {
    prefetched = OpenSqlite(alias, 0);
    (void)prefetched->TableNames(true);
  } catch (const Error& error) {
    Fail("a database that opened once does not open again", error.what());
  }
  prefetched->Prefetch(all);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (!SameOutcome(Describe(*prefetched, all[i]), outcomes[i]))
      Fail("a table is described differently after Prefetch", all[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = ScratchFolder() + "/schema.db";
  if (!MakeDatabase(path, data, size)) return 0;
  CheckDriver(path);
  return 0;
}
