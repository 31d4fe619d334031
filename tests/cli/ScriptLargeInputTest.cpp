// quillet-script on catalogs at and past sensible sizes, and on names made to
// break things: 2,000 columns, 100,000 tables, names of 1,000 characters
// with line breaks, quotes, brackets, comment marks, format directives and
// bytes that are no UTF-8. No crash; every block whole; every name written
// as the script's quoting rules say.
#include "cli/ScriptFixture.h"
#include "engine/TableEntry.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

namespace quillet {
namespace {

using namespace testing;

// A name in double quotes for SQLite's SQL, each inner quote doubled.
std::string Quoted(const std::string& name) {
  std::string text = "\"";
  for (char c : name) {
    if (c == '"') text += '"';
    text += c;
  }
  return text + "\"";
}

// How a name that is no plain identifier stands in the script: in square
// brackets, each "]" doubled.
std::string Bracketed(const std::string& name) {
  std::string text = "[";
  for (char c : name) {
    text += c;
    if (c == ']') text += ']';
  }
  return text + "]";
}

// How a column's parameter is named: "@", every ASCII character other than a
// letter, a digit, "_", "@", "#" and "$" made "_", other bytes kept.
// The parameter of a column whose bytes outside ASCII are all no UTF-8, as
// those of this test: each such byte, like any other character a parameter
// cannot hold, becomes "_".
std::string Parameter(const std::string& column) {
  std::string text = "@";
  for (char c : column) {
    const auto u = static_cast<unsigned char>(c);
    const bool keep = (u < 0x80 && std::isalnum(u)) || c == '_' || c == '@' || c == '#' || c == '$';
    text += keep ? c : '_';
  }
  return text;
}

// A table name as it stands in the block's comment line: "*/" and "/*"
// broken by a blank.
std::string Comment(const std::string& name) {
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    text += name[i];
    const char next = i + 1 < name.size() ? name[i + 1] : '\0';
    if ((name[i] == '*' && next == '/') || (name[i] == '/' && next == '*')) text += ' ';
  }
  return text;
}

class ScriptLargeInput : public ScriptFixture {};

TEST_F(ScriptLargeInput, TablesOfTwoThousandAndOfOneThousandAndTwentyFourColumns) {
  const char* const types[] = {"varchar(40)", "int", "float", "datetime", "text", "blob", "decimal(10,2)", "smallint"};
  std::string sql;
  std::map<std::string, std::vector<std::string>> columns;
  for (const auto& [table, count] : std::vector<std::pair<std::string, int>>{{"Wide2000", 2000}, {"Wide1024", 1024}}) {
    sql += "create table " + table + " (";
    for (int i = 1; i <= count; ++i) {
      const std::string name = "c" + std::to_string(10000 + i).substr(1);
      columns[table].push_back(name);
      sql += name + " " + (i == 1 ? "integer primary key" : types[i % 8]) + (i < count ? ", " : ")");
    }
    sql += ";";
  }
  ExecuteSqlite(dir / "shop.db", sql);

  const ProcessResult r = Run({"-AShop", "--all"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(BlockCount(r.out), 2u);
  for (const auto& [table, names] : columns) {
    SCOPED_TRACE(table);
    // The key column c0001 is the identity: left out of the insert.
    std::string insertColumns, values, sets;
    for (std::size_t i = 1; i < names.size(); ++i) {
      insertColumns += (i > 1 ? ", " : "") + names[i];
      values += (i > 1 ? ", @" : "@") + names[i];
      sets += (i > 1 ? ", " : "") + names[i] + " = @" + names[i];
    }
    EXPECT_NE(r.out.find("  insert into " + table + " (" + insertColumns + ")\r\n  values (" + values + ")\r\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("  update " + table + "\r\n     set " + sets + "\r\n   where c0001 = @c0001\r\n"),
              std::string::npos);
    const std::size_t update = r.out.find("create procedure Upd" + table + "\r\n");
    ASSERT_NE(update, std::string::npos);
    // One parameter line a column.
    std::size_t parameters = 0;
    for (std::size_t at = update; (at = r.out.find("\r\n  @", at)) != std::string::npos && at < r.out.find("\r\nas\r\n", update);
         ++at)
      ++parameters;
    EXPECT_EQ(parameters, names.size());
    EXPECT_NE(r.out.find("grant execute on Del" + table + " to UserGroup\r\ngo\r\n"), std::string::npos);
  }
}

// SQLite takes several seconds to open a schema of 100,000 tables, so the
// file is made directly: every table row shares one empty table's page.
TEST_F(ScriptLargeInput, AListOfAHundredThousandTables) {
  constexpr int kTables = 100000;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "shop.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "create table t0 (a integer primary key, b text); pragma writable_schema = on; begin",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt* root = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "select rootpage from sqlite_schema where name = 't0'", -1, &root, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(root), SQLITE_ROW);
  const int page = sqlite3_column_int(root, 0);
  sqlite3_finalize(root);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "insert into sqlite_schema (type, name, tbl_name, rootpage, sql) values ('table', ?1, ?1,"
                               " ?2, 'create table \"' || ?1 || '\" (a integer primary key, b text)')",
                               -1, &insert, nullptr),
            SQLITE_OK);
  sqlite3_bind_int(insert, 2, page);
  std::set<std::string> names{"t0"};
  for (int i = 1; i < kTables; ++i) {
    const std::string name = "t" + std::to_string(i);
    names.insert(name);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  ASSERT_EQ(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  const ProcessResult r = Run({"-AShop", "--list"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> listed;
  for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
    listed.push_back(r.out.substr(at, end - at));
  EXPECT_EQ(listed.size(), static_cast<std::size_t>(kTables));
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));  // ASCII names: the collation is byte order
  EXPECT_TRUE(std::set<std::string>(listed.begin(), listed.end()) == names);
}

// Names of every kind a catalog may hold: very long, with quotes, brackets,
// comment marks, format directives, bytes that are no UTF-8, and a full
// stop, which belongs to the name (SQLite has no owners). Names with a line
// break cannot be written safely: their tables get no block, only a warning.
TEST_F(ScriptLargeInput, HostileNamesAreWrittenWhole) {
  std::string longName;
  const std::string pieces[] = {"Long", "'", "\"", "[", "]", "*/", "/*", "--", "%s", "%n", "\xff\xfe", "\xc3(", " "};
  for (std::size_t i = 0; longName.size() < 1000; ++i) longName += pieces[i % std::size(pieces)] + "x";
  longName.resize(1000);
  const std::vector<std::string> tables = {
      longName, "it's \"quoted\"", "[bracket]]s]", "end */ open /* -- %s %n %p", "\xff\xfe\xc3(\xe2\x82", "own.er",
  };
  const std::vector<std::string> columnNames = {"id", longName, "q'\"", "]x[", "*/--", "%s%n", "\xff\xfe"};
  std::string sql;
  for (const std::string& table : tables) {
    sql += "create table " + Quoted(table) + " (";
    for (std::size_t i = 0; i < columnNames.size(); ++i)
      sql += (i ? ", " : "") + Quoted(columnNames[i]) + (i ? " varchar(20)" : " integer primary key");
    sql += ");";
  }
  sql += "create table \"Line\r\nBreak\" (id integer primary key, v int);"
         "create table \"zz\" (id integer primary key, \"a\r\nb\" int);";
  ExecuteSqlite(dir / "shop.db", sql);

  const ProcessResult r = Run({"-AShop", "--all"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Every table has a key and no two columns share a parameter; what the
  // server cannot take is the names over 128 characters.
  std::vector<std::string> warnings;
  for (std::size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1)
    warnings.push_back(r.err.substr(at, end - at));
  std::vector<std::string> expected = {
      "quillet-script: warning: Line\\r\\nBreak: its name holds a line break; its procedures are not written"};
  const std::string tooLong = " is 1000 characters long, more than the 128 the server accepts \u2014 the procedures will not compile";
  for (const std::string& table : tables) {
    if (table == longName)
      expected.push_back("quillet-script: warning: " + table +
                         ": its procedure names are 1003 characters long, more than the 128 the server accepts \u2014 "
                         "the procedures will not compile");
    expected.push_back("quillet-script: warning: " + TableEntryText(std::nullopt, table) + ": the name of column " +
                       longName + tooLong);
  }
  expected.push_back("quillet-script: warning: zz: its column a\\r\\nb holds a line break; its procedures are not written");
  std::sort(warnings.begin(), warnings.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(warnings, expected);
  EXPECT_EQ(r.out.find("Break"), std::string::npos);
  EXPECT_EQ(r.out.find("zz"), std::string::npos);
  std::size_t blocks = 0;
  for (std::size_t at = 0; (at = r.out.find(" procedures */\r\n", at)) != std::string::npos; ++at) ++blocks;
  EXPECT_EQ(blocks, tables.size());
  for (const std::string& table : tables) {
    SCOPED_TRACE(Bracketed(table));
    const std::string& shortName = table;
    const std::string target = Bracketed(shortName);
    const auto procedure = [&](const std::string& prefix) { return Bracketed(prefix + shortName); };
    std::string literal;  // the procedure's name inside object_id('...')
    for (char c : procedure("Del")) literal += c == '\'' ? std::string("''") : std::string(1, c);
    const std::string block = "\r\n/* " + Comment(shortName) + " procedures */\r\n";
    const std::size_t at = r.out.find(block);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(r.out.find("create procedure " + procedure("Ins") + "\r\n", at), std::string::npos);
    EXPECT_NE(r.out.find("  insert into " + target + " (", at), std::string::npos);
    EXPECT_NE(r.out.find("if object_id('dbo." + literal + "') is not null\r\n  drop procedure dbo." + procedure("Del"), at),
              std::string::npos);
    std::string columnList, parameters;
    for (std::size_t i = 1; i < columnNames.size(); ++i) {
      columnList += (i > 1 ? ", " : "") + Bracketed(columnNames[i]);
      parameters += (i > 1 ? ", " : "") + Parameter(columnNames[i]);
    }
    EXPECT_NE(r.out.find("  insert into " + target + " (" + columnList + ")\r\n  values (" + parameters + ")\r\n", at),
              std::string::npos);
    EXPECT_NE(r.out.find("grant execute on " + procedure("Del") + " to UserGroup\r\ngo\r\n", at), std::string::npos);
  }

  // Named on the command line, a table gives the same block as in --all.
  const ProcessResult one = Run({"-AShop", tables[3]});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(r.out.find(one.out), std::string::npos);
  EXPECT_EQ(BlockCount(one.out), 1u);
}

}  // namespace
}  // namespace quillet
