/*
 * Runs the SQLite driver against real database files and checks the table lists, field and index
 * records, prefetching and error texts it gives back. A test hands its schema as SQL statements to
 * MakeDatabase, which writes them through a Writer and closes it. OpenSqlite then opens the
 * finished file, and the Connection is read through TableNames, DescribeTable and LoadTable. Where
 * a test needs changes or locks from outside, a second Writer on the same path supplies them. The
 * same driver also runs through the shared catalog suite by way of SqliteBackend.
 */
#include "engine/SqliteDriver.h"
#include "engine/TableEntry.h"
#include "engine/SqliteIndexSql.h"

#include "SharedCatalogTests.h"
#include "catalog/Catalog.h"
#include "catalog/DefinitionRules.h"
#include "common/Error.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>

namespace quillet {
namespace shared_schema {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// CatalogBackend and not in the unnamed one below. It makes the parameter print as its name and
// not as raw bytes.
void PrintTo(const CatalogBackend& backend, std::ostream* out) { *out << backend.name; }

}  // namespace shared_schema
namespace {

namespace fs = std::filesystem;
using shared_schema::CatalogBackend;
using shared_schema::SharedCatalogTest;
using T = TFieldType;

// One directory for the whole run, removed at exit; each database in it
// gets a name of its own.
const fs::path& Scratch() {
  // Ties the directory's lifetime to a function-local static: the first call of Scratch creates
  // it, and the destructor removes it with its contents when the program exits normally.
  struct Directory {
    fs::path path;
    Directory() {
      // mkdtemp overwrites the six X characters in place, so it needs a writable buffer of our
      // own. The string holds the real path only after the call succeeds.
      std::string pattern = (fs::temp_directory_path() / "quillet-sqlite-XXXXXX").string();
      if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
      path = pattern;
    }
    ~Directory() {
      // The overload taking an error code reports a failed removal without throwing. An exception
      // leaving this destructor would end the test program.
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static const Directory directory;
  return directory.path;
}

std::string NewDatabasePath() {
  // Counts over the whole run, so the first file is db1.sqlite, the next db2.sqlite, and tests
  // that make several databases don't reuse a path.
  static int counter = 0;
  return (Scratch() / ("db" + std::to_string(++counter) + ".sqlite")).string();
}

// A read-write connection of the test's own, standing for another program.
class Writer {
 public:
  explicit Writer(const std::string& path) {
    // The create flag lets the same class start a new database file and also join one that already
    // exists, which is how tests change a schema behind the driver's back.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
    Execute("PRAGMA synchronous = OFF");  // these files need not survive a crash
  }
  ~Writer() { sqlite3_close_v2(db_); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Execute(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      // The text is copied before sqlite3_free releases SQLite's buffer; the exception is built
      // from the copy.
      const std::string text = message ? message : "unknown error";
      sqlite3_free(message);
      throw std::runtime_error(text + " in: " + sql);
    }
  }

 private:
  sqlite3* db_ = nullptr;
};

// Runs the statements in one transaction, so a long schema is written with a single commit. The
// Writer is destroyed on return, which leaves the file complete and unlocked for whoever opens it
// next. With no statements the result is an empty database that can still be opened.
std::string MakeDatabase(const std::vector<std::string>& statements) {
  const std::string path = NewDatabasePath();
  Writer writer(path);
  writer.Execute("BEGIN");
  for (const std::string& sql : statements) writer.Execute(sql);
  writer.Execute("COMMIT");
  return path;
}

AliasDefinition Alias(const std::string& path, bool enableBCD = false) {
  AliasDefinition alias;
  alias.name = "Test";
  alias.driver = "SQLite";
  alias.database = path;
  alias.enableBCD = enableBCD;
  return alias;
}

// Both open and execute hold the same shared string, which keeps it alive after this function
// returns. Open stores the path of the database it has just made, and execute writes to that path.
// So open has to come first, and a later open redirects execute to the newer database.
CatalogBackend SqliteBackend() {
  auto last = std::make_shared<std::string>();
  CatalogBackend backend;
  backend.name = "Sqlite";
  backend.open = [last](const std::vector<std::string>& statements, bool enableBCD) {
    *last = MakeDatabase(statements);
    return OpenSqlite(Alias(*last, enableBCD));
  };
  // The Writer is a temporary that closes at the end of the statement, so no connection is left
  // holding a lock while the driver reads.
  backend.execute = [last](const std::string& sql) { Writer(*last).Execute(sql); };
  backend.entry = [](const std::string& table) { return TableEntryText(std::nullopt, table); };
  return backend;
}

// Values copies the backend, but the copies share one path string, since their lambdas hold the
// same shared pointer.
INSTANTIATE_TEST_SUITE_P(Sqlite, SharedCatalogTest, ::testing::Values(SqliteBackend()), shared_schema::BackendName);

// The message of the Error that f throws, or "" when it throws none.
template <typename F>
std::string ErrorOf(F&& f) {
  // Only Error is caught. Another exception type passes through and fails the test, so a matching
  // message also proves that the driver reported the failure in its own type.
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// The path is handed out only on request, for tests that later open a Writer on the same file.
std::unique_ptr<Connection> OpenNew(const std::vector<std::string>& statements, std::string* path = nullptr) {
  const std::string made = MakeDatabase(statements);
  if (path) *path = made;
  return OpenSqlite(Alias(made));
}

// Turns each index into one string of name, bracketed key and numeric options, so a failed
// comparison is readable. The order of the definitions is kept, so comparing the lists checks that
// too. Expression indexes show their SQL text after "expr: " in place of field names.
std::vector<std::string> IndexLines(const TIndexDefs& indexes) {
  std::vector<std::string> lines;
  for (const TIndexDef& index : indexes)
    lines.push_back(index.Name + " [" + (index.Has(ixExpression) ? "expr: " + index.Expression : FieldsText(index)) +
                    "] " + std::to_string(static_cast<int>(index.Options)));
  return lines;
}

// Builds the expected side in the same format as IndexLines, so the two must change together. For
// an expression index the caller puts the "expr: " prefix into fields.
std::string Line(const std::string& name, const std::string& fields, TIndexOptions options) {
  return name + " [" + fields + "] " + std::to_string(static_cast<int>(options));
}

// Names come back in the order in which the tables entered the schema, not alphabetically: Zeta
// stays ahead of Alpha. The view and the index are left out of both lists.
TEST(SqliteTableList, KeepsTheSchemaOrderAndLeavesOutSystemTablesUnlessAsked) {
  const std::unique_ptr<Connection> connection = OpenNew({
      "CREATE TABLE Zeta (a)",
      "CREATE TABLE Alpha (id INTEGER PRIMARY KEY AUTOINCREMENT, b)",  // makes sqlite_sequence
      "CREATE VIEW AlphaView AS SELECT * FROM Alpha",
      "CREATE INDEX ix_Zeta ON Zeta (a)",
      "CREATE TABLE Mid (c)",
      "ANALYZE",  // makes sqlite_stat1
  });
  EXPECT_EQ(connection->TableNames(false), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
  EXPECT_EQ(connection->TableNames(true),
            (std::vector<std::string>{"Zeta", "Alpha", "sqlite_sequence", "Mid", "sqlite_stat1"}));
}

// The tables a virtual table keeps its data in belong to SQLite, like the
// system tables: listed only when system tables are asked for. A user table
// whose name merely looks like one stays listed.
struct ShadowCase {
  const char* label;
  std::vector<std::string> statements;
  std::vector<std::string> listed;        // TableNames(false)
  std::vector<std::string> alsoInternal;  // what TableNames(true) adds, sorted
};

class SqliteShadowTables : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(SqliteShadowTables, AreListedWithTheSystemTablesOnly) {
  const std::unique_ptr<Connection> connection = OpenNew(GetParam().statements);
  EXPECT_EQ(connection->TableNames(false), GetParam().listed);
  std::vector<std::string> all = connection->TableNames(true);
  std::vector<std::string> added;
  // Collects what the full list has beyond the expected user tables. It is sorted below because
  // the order in which a module creates its own tables is not what this test checks.
  for (const std::string& name : all)
    if (std::find(GetParam().listed.begin(), GetParam().listed.end(), name) == GetParam().listed.end())
      added.push_back(name);
  std::sort(added.begin(), added.end());
  EXPECT_EQ(added, GetParam().alsoInternal);
}

// A table is held back only if both its prefix names a virtual table and its suffix is one that
// the module uses. docs_extra fails on the suffix, while docs_data and geo_node in the last case
// have fitting suffixes but no virtual table to belong to.
INSTANTIATE_TEST_SUITE_P(
    Modules, SqliteShadowTables,
    ::testing::Values(
        ShadowCase{"Fts5",
                   {"CREATE TABLE notes (a)", "CREATE VIRTUAL TABLE docs USING fts5(body)", "CREATE TABLE docs_extra (a)"},
                   {"notes", "docs", "docs_extra"},
                   {"docs_config", "docs_content", "docs_data", "docs_docsize", "docs_idx"}},
        ShadowCase{"Rtree", {"CREATE VIRTUAL TABLE geo USING rtree(id, x0, x1)"}, {"geo"},
                   {"geo_node", "geo_parent", "geo_rowid"}},
        ShadowCase{"Fts4",
                   {"CREATE VIRTUAL TABLE old USING fts4(t)", "CREATE TABLE old_notes (a)"},
                   {"old", "old_notes"},
                   {"old_content", "old_docsize", "old_segdir", "old_segments", "old_stat"}},
        ShadowCase{"NoVirtualTable", {"CREATE TABLE docs_data (a)", "CREATE TABLE geo_node (b)"},
                   {"docs_data", "geo_node"}, {}}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(SqliteTableList, AnEmptyDatabaseListsNothing) {
  EXPECT_TRUE(OpenNew({})->TableNames(true).empty());
}

struct KeyCase {
  const char* what;
  std::vector<std::string> schema;
  std::string table;
  std::vector<std::string> indexes;  // in SQLite's order
};

// SQLite keeps no index for a column that is an alias of the rowid, so such a key is expected
// under the name sqlite_rowid, ahead of the real indexes. Other keys appear under their automatic
// index. The alias needs the exact type INTEGER: bigint does not qualify, nor does DESC written
// directly on the column, though DESC inside a table constraint does. Key fields follow the order
// of the key, so PRIMARY KEY (a, b) on columns b, c, a gives "a;b".
TEST(SqliteKeys, PrimaryKeysOfEveryFormComeOutAsOnePrimaryIndex) {
  const TIndexOptions pk = ixPrimary | ixUnique;
  const KeyCase cases[] = {
      {"rowid alias",
       {"CREATE TABLE t (id INTEGER PRIMARY KEY, name text)"},
       "t",
       {Line("sqlite_rowid", "id", pk)}},
      {"rowid alias declared as a table constraint",
       {"CREATE TABLE t (name text, id integer, PRIMARY KEY (id DESC))"},
       "t",
       {Line("sqlite_rowid", "id", pk)}},
      {"AUTOINCREMENT beside a unique constraint",
       {"CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, code varchar(10) UNIQUE)"},
       "t",
       {Line("sqlite_rowid", "id", pk), Line("sqlite_autoindex_t_1", "code", ixUnique)}},
      {"INTEGER PRIMARY KEY DESC is no rowid alias",
       {"CREATE TABLE t (id INTEGER PRIMARY KEY DESC, x)"},
       "t",
       {Line("sqlite_autoindex_t_1", "id", pk | ixDescending)}},
      {"bigint key is no rowid alias",
       {"CREATE TABLE t (id bigint PRIMARY KEY, x)"},
       "t",
       {Line("sqlite_autoindex_t_1", "id", pk)}},
      {"composite key in another order than the columns",
       {"CREATE TABLE t (b text, c real, a int, PRIMARY KEY (a, b))"},
       "t",
       {Line("sqlite_autoindex_t_1", "a;b", pk)}},
      {"WITHOUT ROWID, key in another order than the columns, with a second index",
       {"CREATE TABLE t (name text, kind int, value real, PRIMARY KEY (kind, name)) WITHOUT ROWID",
        "CREATE INDEX t_value ON t (value)"},
       "t",
       {Line("t_value", "value", 0), Line("sqlite_autoindex_t_1", "kind;name", pk)}},
      {"WITHOUT ROWID with a single key column",
       {"CREATE TABLE t (code text PRIMARY KEY, n int) without rowid"},
       "t",
       {Line("sqlite_autoindex_t_1", "code", pk)}},
      {"every column a key column",
       {"CREATE TABLE t (a int, b text, PRIMARY KEY (b, a))"},
       "t",
       {Line("sqlite_autoindex_t_1", "b;a", pk)}},
      {"no key at all",
       {"CREATE TABLE t (a int, b text)"},
       "t",
       {}},
      {"a unique index only",
       {"CREATE TABLE t (a int, b text)", "CREATE UNIQUE INDEX t_a ON t (a)"},
       "t",
       {Line("t_a", "a", ixUnique)}},
  };
  // Each case gets a database of its own, which is why they can all call their table t.
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<Connection> connection = OpenNew(c.schema);
    EXPECT_EQ(IndexLines(LoadTable(*connection, c.table).IndexDefs), c.indexes);
  }
}

// After the rowid key, the indexes are expected newest first, the reverse of their creation.
// Options describe the whole index: p_city has NOCASE on one column and DESC on the other and
// carries both flags. One expression among the keys makes the entire key list text, as in p_mixed,
// where the plain column city becomes part of the expression.
TEST(SqliteKeys, IndexOptionsAndExpressions) {
  const std::unique_ptr<Connection> connection = OpenNew({
      "CREATE TABLE p (id INTEGER PRIMARY KEY, name text COLLATE NOCASE, city text, born date)",
      "CREATE INDEX p_name ON p (name)",  // NOCASE from the column
      "CREATE INDEX p_city ON p (city COLLATE NOCASE, born DESC)",
      "CREATE INDEX p_born ON p (born DESC)",
      "CREATE INDEX \"p (lower)\" ON p (lower(city) /* ) */, ')' || name)",
      "CREATE INDEX p_mixed ON p\n(\n  city,\n  substr(name, 1, 2) DESC\n) WHERE born IS NOT NULL",
      "CREATE UNIQUE INDEX p_partial ON p (city) WHERE city <> ''",
  });
  const TableDefinitions p = LoadTable(*connection, "p");
  EXPECT_EQ(IndexLines(p.IndexDefs),
            (std::vector<std::string>{
                Line("sqlite_rowid", "id", ixPrimary | ixUnique),
                Line("p_partial", "city", ixUnique),
                Line("p_mixed", "expr: city,\n  substr(name, 1, 2) DESC", ixExpression | ixDescending),
                Line("p (lower)", "expr: lower(city) /* ) */, ')' || name", ixExpression),
                Line("p_born", "born", ixDescending),
                Line("p_city", "city;born", ixDescending | ixCaseInsensitive),
                Line("p_name", "name", ixCaseInsensitive),
            }));
  // An expression index must not also offer field names, not even for the plain columns in its
  // key.
  for (const TIndexDef& index : p.IndexDefs)
    if (index.Has(ixExpression)) {
      EXPECT_TRUE(index.Fields.empty()) << index.Name;
    }
}

// Covers the step from declared SQL type to field type. The length survives for string types only:
// varchar(40) gives size 40, while decimal(10,2) becomes a float of size 0. A column declared
// without a type becomes a blob.
TEST(SqliteColumns, DeclaredTypesBecomeFieldRecords) {
  const std::unique_ptr<Connection> connection = OpenNew({
      "CREATE TABLE Customer (CustID integer PRIMARY KEY, Name varchar(40), Credit float, Since datetime,"
      " Price decimal(10,2), Fee money, Memo text, Photo blob, Untyped, Wide nvarchar(30), Flag boolean,"
      " Tiny tinyint, Big bigint, Odd \"BLOB SUB_TYPE TEXT\", Unsigned INT UNSIGNED, Doc xml, Id uuid)",
  });
  const TableDefinitions customer = LoadTable(*connection, "Customer");
  std::vector<std::string> got;
  for (const TFieldDef& f : customer.FieldDefs)
    got.push_back(f.Name + " " + std::to_string(static_cast<int>(f.DataType)) + " " + std::to_string(f.Size) + " " +
                  std::to_string(f.FieldNo));
  const auto line = [](const char* name, T type, int size, int no) {
    return std::string(name) + " " + std::to_string(static_cast<int>(type)) + " " + std::to_string(size) + " " +
           std::to_string(no);
  };
  EXPECT_EQ(got, (std::vector<std::string>{
                     line("CustID", T::ftInteger, 0, 1), line("Name", T::ftString, 40, 2),
                     line("Credit", T::ftFloat, 0, 3), line("Since", T::ftDateTime, 0, 4),
                     line("Price", T::ftFloat, 0, 5), line("Fee", T::ftCurrency, 0, 6),
                     line("Memo", T::ftMemo, 0, 7), line("Photo", T::ftBlob, 0, 8),
                     line("Untyped", T::ftBlob, 0, 9), line("Wide", T::ftWideString, 30, 10),
                     line("Flag", T::ftBoolean, 0, 11), line("Tiny", T::ftSmallint, 0, 12),
                     line("Big", T::ftLargeint, 0, 13), line("Odd", T::ftMemo, 0, 14),
                     line("Unsigned", T::ftInteger, 0, 15),
                     // Doc (xml) gets no record, but keeps its position.
                     line("Id", T::ftGuid, 0, 17),
                 }));
  // Index 15 is the sixteenth column, Doc. The description still holds it with its declared type,
  // although the loaded definitions above jump from field 15 to field 17.
  EXPECT_EQ(connection->DescribeTable("Customer").columns[15].serverType, "xml");
}

// An oversized string makes the whole load fail; the column is not skipped the way one of unknown
// type is.
TEST(SqliteColumns, TooLongAStringFailsTheLoad) {
  const std::unique_ptr<Connection> connection = OpenNew({"CREATE TABLE t (a varchar(9000))"});
  EXPECT_EQ(ErrorOf([&] { LoadTable(*connection, "t"); }), "Invalid field size");
}

// Columns whose value is computed stay in the description as kind Other, and LoadDefinitions
// passes over them. So c is the second field record but keeps FieldNo 3, because twice stands
// before it in the table.
TEST(SqliteColumns, GeneratedColumnsKeepTheirPositionButGetNoField) {
  const std::unique_ptr<Connection> connection = OpenNew({
      "CREATE TABLE g (a int PRIMARY KEY, twice int GENERATED ALWAYS AS (a * 2), c text,"
      " stored text AS (upper(c)) STORED)",
      "CREATE INDEX g_c ON g (c)",
  });
  const TableDescription description = connection->DescribeTable("g");
  ASSERT_EQ(description.columns.size(), 4u);
  EXPECT_EQ(description.columns[1].kind, ColumnKind::Other);
  EXPECT_EQ(description.columns[1].serverType, "INT, generated");
  EXPECT_EQ(description.columns[3].kind, ColumnKind::Other);
  const TableDefinitions g = LoadDefinitions(description);
  ASSERT_EQ(g.FieldDefs.size(), 2u);
  EXPECT_EQ(g.FieldDefs[1].Name, "c");
  EXPECT_EQ(g.FieldDefs[1].FieldNo, 3);
  EXPECT_EQ(IndexLines(g.IndexDefs),
            (std::vector<std::string>{Line("g_c", "c", 0), Line("sqlite_autoindex_g_1", "a", ixPrimary | ixUnique)}));
}

// Parentheses inside quoted names, string literals and comments must not count, and nested ones
// must balance. In the third case the scan passes over the backquoted name and the line comment,
// then keeps f(...) whole, as the parenthesis in ')' closes nothing. Blanks around the key are
// trimmed. A statement with no list, or with one that is never closed, gives an empty string.
TEST(SqliteIndexSql, TheKeyListIsTheTextInsideTheFirstParentheses) {
  const std::pair<std::string, std::string> cases[] = {
      {"CREATE INDEX i ON t(a)", "a"},
      {"CREATE INDEX \"(\" ON [t(] ( a , b DESC ) WHERE (a > 0)", "a , b DESC"},
      {"CREATE INDEX `i(` ON t -- (x\n (f(a, ')'), \"b)\")", "f(a, ')'), \"b)\""},
      {"CREATE INDEX i ON t /* ( */ (lower(a))", "lower(a)"},
      {"CREATE INDEX i ON t", ""},
      {"CREATE INDEX i ON t (a", ""},
  };
  for (const auto& [sql, key] : cases) EXPECT_EQ(IndexKeyText(sql), key) << sql;
}

// SQLite would refuse to create a virtual table whose module it doesn't know, so the row for alien
// is put into the schema table directly. The table must still be listed; only describing it fails,
// with SQLite's own reason in the message.
TEST(SqliteColumns, VirtualTablesShowTheirColumnsAndAMissingModuleIsReported) {
  const std::unique_ptr<Connection> connection = OpenNew({
      "CREATE VIRTUAL TABLE docs USING fts5(title, body)",
      "PRAGMA writable_schema = ON",
      "INSERT INTO sqlite_schema VALUES ('table', 'alien', 'alien', 0, 'CREATE VIRTUAL TABLE alien USING nosuchmodule()')",
  });
  const std::vector<std::string> names = connection->TableNames(false);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "docs");
  EXPECT_EQ(names.back(), "alien");
  const TableDescription docs = connection->DescribeTable("docs");
  const TableDefinitions definitions = LoadDefinitions(docs);
  ASSERT_EQ(definitions.FieldDefs.size(), 2u);  // the hidden columns get no field
  EXPECT_EQ(definitions.FieldDefs[1].Name, "body");
  EXPECT_EQ(definitions.FieldDefs[1].DataType, T::ftBlob);
  EXPECT_GT(docs.columns.size(), 2u);
  EXPECT_EQ(docs.columns.back().serverType, "hidden");
  EXPECT_EQ(ErrorOf([&] { connection->DescribeTable("alien"); }), "Cannot read table alien: no such module: nosuchmodule");
}

TEST(SqliteNames, QuotingDoublesInnerQuotes) {
  EXPECT_EQ(QuoteSqliteIdentifier("plain"), "\"plain\"");
  // The three inner quotes become six, and two more enclose the whole name.
  EXPECT_EQ(QuoteSqliteIdentifier("a\"b\"\""), "\"a\"\"b\"\"\"\"\"");
  EXPECT_EQ(QuoteSqliteIdentifier(""), "\"\"");
}

TEST(SqliteNames, AnyTableOrIndexNameIsListedAndReadExactly) {
  // The names try quotes, brackets, dots, a line break, bytes that are not valid UTF-8, and text
  // that would end a statement if it were pasted in unquoted. sqlitefoo lacks the underscore of
  // the reserved prefix sqlite_ and so counts as a user table. The literal for the seventh name is
  // split because b and e are hex digits and would be read as part of the escape.
  const std::vector<std::string> names = {
      "it's",          "say \"hi\"",  "[bracketed]", "with blank",      "dot.ted",    "line\nbreak",
      "\xC3\x9C" "ber", "\xFF\xFE raw", "a\"); DROP TABLE x; --", "x)",  "sqlitefoo",
  };
  std::vector<std::string> schema;
  // Puts the same awkward name into the table, its key column and an index, so quoting is tried in
  // all three places. The two-column key forces an automatic index, whose name contains the table
  // name again.
  for (const std::string& name : names) {
    const std::string table = QuoteSqliteIdentifier(name);
    schema.push_back("CREATE TABLE " + table + " (" + QuoteSqliteIdentifier(name + " key") + " int, v text, PRIMARY KEY (" +
                     QuoteSqliteIdentifier(name + " key") + ", v))");
    schema.push_back("CREATE INDEX " + QuoteSqliteIdentifier("ix " + name) + " ON " + table + " (v DESC)");
  }
  const std::unique_ptr<Connection> connection = OpenNew(schema);
  std::vector<std::string> entries;
  for (const std::string& name : names) entries.push_back(TableEntryText(std::nullopt, name));
  EXPECT_EQ(connection->TableNames(false), entries);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const TableDefinitions table = LoadTable(*connection, TableEntryText(std::nullopt, name));
    EXPECT_EQ(table.Table, name);
    ASSERT_EQ(table.FieldDefs.size(), 2u);
    EXPECT_EQ(table.FieldDefs[0].Name, name + " key");
    EXPECT_EQ(IndexLines(table.IndexDefs),
              (std::vector<std::string>{Line("ix " + name, "v", ixDescending),
                                        Line("sqlite_autoindex_" + name + "_1", name + " key;v", ixPrimary | ixUnique)}));
  }
}

TEST(SqliteNames, EntriesResolveToTheirTables) {
  std::string path;
  const std::unique_ptr<Connection> connection = OpenNew(
      {
          "CREATE TABLE Customer (plain int)",
          "CREATE TABLE \"x.Customer\" (dotted int)",
          "CREATE TABLE \"a.Gone\" (gone int)",
          "CREATE TABLE Gone (other int)",
          "CREATE TABLE Kept (kept int)",
          "CREATE VIEW Seen AS SELECT * FROM Customer",
      },
      &path);
  // Called for its effect on later lookups: an entry that has been listed means exactly that
  // table. "a.Gone" is listed here and dropped next, so it has to fail even though a table Gone
  // exists. b.Gone was not listed, so it may lose its prefix and find Gone.
  connection->TableNames(false);
  Writer(path).Execute("DROP TABLE \"a.Gone\"");
  const auto firstColumn = [&](const std::string& entry) { return connection->DescribeTable(entry).columns.at(0).name; };
  EXPECT_EQ(firstColumn("\"x.Customer\""), "dotted");  // listed: that very table
  EXPECT_EQ(firstColumn("x.Customer"), "dotted");      // the whole name first
  EXPECT_EQ(firstColumn("Customer"), "plain");
  EXPECT_EQ(firstColumn("dbo.Customer"), "plain");  // never listed: the owner is dropped
  EXPECT_EQ(firstColumn("main.Kept"), "kept");
  EXPECT_EQ(firstColumn("cUsToMeR"), "plain");  // SQLite's names ignore case
  EXPECT_EQ(firstColumn("b.Gone"), "other");
  EXPECT_EQ(connection->DescribeTable("\"x.Customer\"").table, "x.Customer");
  EXPECT_EQ(connection->DescribeTable("dbo.Customer").table, "Customer");
  // A listed entry never falls back on another table.
  EXPECT_EQ(ErrorOf([&] { connection->DescribeTable("\"a.Gone\""); }), "Table does not exist: \"a.Gone\"");
  EXPECT_EQ(ErrorOf([&] { connection->DescribeTable("Seen"); }), "Table does not exist: Seen");
  EXPECT_EQ(ErrorOf([&] { connection->DescribeTable("Nothing"); }), "Table does not exist: Nothing");
  // The explicit length of 10 keeps the zero byte and the x after it: eight letters, the zero, one
  // more. The name must not be cut to Customer and match that table. rfind with position 0 returns
  // 0 only if the message starts with the given text.
  EXPECT_EQ(ErrorOf([&] { connection->DescribeTable(std::string("Customer\0x", 10)); }).rfind("Table does not exist: Customer", 0),
            0u);
}

// The connection has already read the schema when the Writer changes it, and it isn't reopened.
// Each Execute commits by itself, so the next read must show the new index, table or column and
// not a remembered state.
TEST(SqliteSchemaChanges, ChangesByAnotherConnectionAreSeenAtOnce) {
  std::string path;
  const std::unique_ptr<Connection> connection = OpenNew({"CREATE TABLE First (a int)"}, &path);
  EXPECT_EQ(connection->TableNames(false), (std::vector<std::string>{"First"}));
  EXPECT_TRUE(LoadTable(*connection, "First").IndexDefs.empty());
  Writer writer(path);
  writer.Execute("CREATE UNIQUE INDEX First_a ON First (a)");
  writer.Execute("CREATE TABLE Second (b int PRIMARY KEY, c int) WITHOUT ROWID");
  EXPECT_EQ(IndexLines(LoadTable(*connection, "First").IndexDefs), (std::vector<std::string>{Line("First_a", "a", ixUnique)}));
  EXPECT_EQ(connection->TableNames(false), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(IndexLines(LoadTable(*connection, "Second").IndexDefs),
            (std::vector<std::string>{Line("sqlite_autoindex_Second_1", "b", ixPrimary | ixUnique)}));
  writer.Execute("ALTER TABLE First ADD COLUMN added text");
  EXPECT_EQ(LoadTable(*connection, "First").FieldDefs.size(), 2u);
}

// The column names a0 to a249 differ per table, so an answer taken from the wrong table would
// show.
TEST(SqlitePrefetch, ManyTablesAreReadInBatchesEachFreshWhenItsBatchBegins) {
  std::vector<std::string> schema, entries;
  for (int i = 0; i < 250; ++i) {
    const std::string name = "t" + std::to_string(i);
    schema.push_back("CREATE TABLE " + name + " (a" + std::to_string(i) + " integer PRIMARY KEY, b text)");
    entries.push_back(name);
  }
  std::string path;
  const std::unique_ptr<Connection> connection = OpenNew(schema, &path);
  connection->Prefetch(entries);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(connection->DescribeTable(entries[i]).columns.at(0).name, "a" + std::to_string(i));
  // The drop comes after ten tables were read but must still be noticed at t180. That holds only
  // if the batch containing t180 has not been read yet, so a batch that reached from the first
  // tables to t180 would break this test.
  Writer(path).Execute("DROP TABLE t180");
  for (int i = 10; i < 250; ++i) {
    if (i == 180) {
      EXPECT_EQ(ErrorOf([&] { connection->DescribeTable(entries[i]); }), "Table does not exist: t180");
      continue;
    }
    EXPECT_EQ(connection->DescribeTable(entries[i]).columns.at(0).name, "a" + std::to_string(i));
  }
}

// Outcomes are first recorded without Prefetch and then compared under three orders of asking. The
// list includes a missing table at index 2 and its first entry again at the end, so failures and
// repeats have to match as well.
TEST(SqlitePrefetch, RepeatedAndOutOfOrderCallsAreAnsweredAsAlone) {
  const std::unique_ptr<Connection> connection = OpenNew(shared_schema::Statements());
  std::vector<std::string> entries;
  GetTableNames(*connection, "*.*", true, false, entries);
  entries.insert(entries.begin() + 2, "NoSuchTable");
  entries.push_back(entries.front());  // asked for twice
  std::vector<std::string> alone;
  for (const std::string& entry : entries) alone.push_back(shared_schema::LoadOutcome(*connection, entry));

  connection->Prefetch(entries);
  for (std::size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(shared_schema::LoadOutcome(*connection, entries[i]), alone[i]) << entries[i];
  connection->Prefetch(entries);
  // The condition compares before it decrements, so the body runs from the last index down to 0
  // and the unsigned counter is not used after it wraps.
  for (std::size_t i = entries.size(); i-- > 0;)
    EXPECT_EQ(shared_schema::LoadOutcome(*connection, entries[i]), alone[i]) << entries[i];
  // Asks for entry 0, jumps to 3, then goes back to 1, which the jump had passed over.
  connection->Prefetch(entries);
  EXPECT_EQ(shared_schema::LoadOutcome(*connection, entries[0]), alone[0]);
  EXPECT_EQ(shared_schema::LoadOutcome(*connection, entries[3]), alone[3]);  // skips ahead
  EXPECT_EQ(shared_schema::LoadOutcome(*connection, entries[1]), alone[1]);
}

// Prefetch stands outside ErrorOf, so it must not throw on the locked file itself; the failure
// belongs to the first table asked for. Once the lock is gone, u must be readable, which shows
// that the failed read isn't held against the rest of the prefetched list. The low timeout keeps
// the wait short.
TEST(SqlitePrefetch, ALockedDatabaseIsReportedByTheTableAskedFor) {
  const std::string path = MakeDatabase({"CREATE TABLE t (a int)", "CREATE TABLE u (b int)"});
  const std::unique_ptr<Connection> connection = OpenSqlite(Alias(path), 50);
  Writer writer(path);
  writer.Execute("CREATE TABLE v (c int)");  // a schema change to reread, under a lock
  writer.Execute("BEGIN EXCLUSIVE");
  connection->Prefetch({"t", "u"});
  EXPECT_EQ(ErrorOf([&] { connection->DescribeTable("t"); }), "Cannot read table t: database is locked");
  writer.Execute("COMMIT");
  EXPECT_EQ(connection->DescribeTable("u").columns.at(0).name, "b");
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps the bytes as given. The stream closes when the function returns, so the file
  // is complete before SQLite opens it.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A database of several pages, so that cutting it short leaves a header
// that promises more.
std::string SomeDatabase() {
  // Each table brings a second b-tree for its UNIQUE column, so 60 tables need at least 120 root
  // pages besides the schema. Half of the file is then still far larger than the header but lacks
  // pages the header counts.
  std::vector<std::string> schema;
  for (int i = 0; i < 60; ++i)
    schema.push_back("CREATE TABLE t" + std::to_string(i) + " (a integer PRIMARY KEY, b text, c varchar(20) UNIQUE)");
  return MakeDatabase(schema);
}

// Each way of being unusable must be found by OpenSqlite itself, not by a later read, and the
// message must carry the path. The two damaged files are cut from a good database, so their header
// is genuine and only the missing pages give them away.
TEST(SqliteOpen, FilesThatAreNoUsableDatabaseFailNamingTheFile) {
  const std::string missing = (Scratch() / "missing.db").string();
  const std::string text = (Scratch() / "text.db").string();
  WriteFile(text, std::string(4096, 'x'));
  const std::string whole = ReadFile(SomeDatabase());
  const std::string truncated = (Scratch() / "truncated.db").string();
  WriteFile(truncated, whole.substr(0, whole.size() / 2));
  const std::string headerOnly = (Scratch() / "header.db").string();
  WriteFile(headerOnly, whole.substr(0, 100));
  const std::string directory = Scratch().string();

  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {missing, "Database file not found: " + missing},
      {text, "Cannot open database file " + text + ": file is not a database"},
      {truncated, "Cannot open database file " + truncated + ": database disk image is malformed"},
      {headerOnly, "Cannot open database file " + headerOnly + ": database disk image is malformed"},
      {directory, "Cannot open database file " + directory + ": it is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ErrorOf([&] { OpenSqlite(Alias(c.path)); }), c.message);
  }
  EXPECT_FALSE(fs::exists(missing));  // never created
}

// If the string were taken as a URI, mode=rwc would create quillet-uri-test.db in the working
// directory. The second check makes sure that this didn't happen.
TEST(SqliteOpen, ARelativePathIsAFileNameNeverAUri) {
  const std::string uri = "file:quillet-uri-test.db?mode=rwc";
  EXPECT_EQ(ErrorOf([&] { OpenSqlite(Alias(uri)); }), "Database file not found: " + uri);
  EXPECT_FALSE(fs::exists("quillet-uri-test.db"));
}

TEST(SqliteOpen, ALockedDatabaseFailsAfterTheBusyTimeout) {
  const std::string path = MakeDatabase({"CREATE TABLE t (a int)"});
  // Opened before the lock is taken, so this connection meets it in its later calls, while the
  // second OpenSqlite below meets it during opening. The three messages differ accordingly: the
  // file, the table, or the table list.
  const std::unique_ptr<Connection> early = OpenSqlite(Alias(path), 50);
  {
    Writer writer(path);
    writer.Execute("BEGIN EXCLUSIVE");
    EXPECT_EQ(ErrorOf([&] { OpenSqlite(Alias(path), 50); }),
              "Cannot open database file " + path + ": database is locked");
    EXPECT_EQ(ErrorOf([&] { early->DescribeTable("t"); }), "Cannot read table t: database is locked");
    EXPECT_EQ(ErrorOf([&] { early->TableNames(false); }), "Cannot read the tables of " + path + ": database is locked");
    writer.Execute("COMMIT");
  }
  // The earlier failures must leave the connection usable: the same object reads the table once
  // the lock is released.
  EXPECT_EQ(early->DescribeTable("t").columns.size(), 1u);
}

TEST(SqliteOpen, NothingIsWrittenBesideTheDatabase) {
  const std::string path = MakeDatabase({"CREATE TABLE t (a int PRIMARY KEY)"});
  // Taken after MakeDatabase has closed its Writer, so these are the final bytes. The block below
  // ends the driver's connection before the comparison, so anything written on closing would be
  // caught too.
  const std::string before = ReadFile(path);
  {
    const std::unique_ptr<Connection> connection = OpenSqlite(Alias(path));
    connection->TableNames(true);
    LoadTable(*connection, "t");
  }
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_FALSE(fs::exists(path + "-journal"));
  EXPECT_FALSE(fs::exists(path + "-wal"));
}

}  // namespace
}  // namespace quillet
