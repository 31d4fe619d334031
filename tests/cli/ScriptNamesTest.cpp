// Tables whose script would be unsafe or wrong: names holding a line break
// or another control character (whose block is not written at all), types
// longer than the server accepts, identifiers over 128 characters, and two
// tables whose procedures get the same names. Each is a warning, an error
// with --strict, and the run goes on with the next table.
#include "cli/ScriptFixture.h"
#include "engine/OdbcTestServer.h"


namespace quillet {
namespace {

using namespace testing;

// A name as a SQLite identifier in double quotes.
std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

class ScriptNames : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    ExecuteSqlite(dir / "shop.db", "create table Customer (CustID integer primary key, Name varchar(40));");
  }
};

TEST_F(ScriptNames, ANameWithAControlCharacterGetsNoBlockButAWarning) {
  struct Case {
    std::string table;
    std::string column;  // empty: the table's name is the bad one
    std::string listed;  // as --list shows the table
    std::string warning;
  } cases[] = {
      {"t\ngo\ndrop table Payroll\ngo", "", "t\\ngo\\ndrop table Payroll\\ngo",
       "t\\ngo\\ndrop table Payroll\\ngo: its name holds a line break; its procedures are not written"},
      {"CR\r", "", "CR\\r", "CR\\r: its name holds a line break; its procedures are not written"},
      {"Tab\tbed", "", "Tab\\tbed", "Tab\\tbed: its name holds a tab; its procedures are not written"},
      {"Bell\x07", "", "Bell\\x07", "Bell\\x07: its name holds the control character \\x07; its procedures are not written"},
      {"Del\x7f", "", "Del\\x7f", "Del\\x7f: its name holds the control character \\x7f; its procedures are not written"},
      {"Next\xc2\x85line", "", "Next\\u0085line",
       "Next\\u0085line: its name holds a line break; its procedures are not written"},
      {"Sep\xe2\x80\xa8", "", "Sep\\u2028", "Sep\\u2028: its name holds a line break; its procedures are not written"},
      {"Notes", "body\ngo\ndelete Payroll\n--", "Notes",
       "Notes: its column body\\ngo\\ndelete Payroll\\n-- holds a line break; its procedures are not written"},
      {"Escaped", "x\x1b[2J", "Escaped",
       "Escaped: its column x\\x1b[2J holds the control character \\x1b; its procedures are not written"},
  };
  std::string sql;
  for (const Case& c : cases) {
    const std::string column = c.column.empty() ? "id" : c.column;
    sql += "create table " + Quoted(c.table) + " (" + Quoted(column) + " integer primary key, v int);";
  }
  ExecuteSqlite(dir / "shop.db", sql);
  const std::string customer = Run({"-AShop", "Customer"}).out;
  ASSERT_EQ(BlockCount(customer), 1u);

  const ProcessResult list = Run({"-AShop", "--list"});
  EXPECT_EQ(list.status, 0) << list.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    EXPECT_NE(("\n" + list.out).find("\n" + c.listed + "\n"), std::string::npos) << list.out;
    // Each table alone and before a good one: no block of its own, the
    // warning, and the good table's block whole.
    for (const bool strict : {false, true}) {
      std::vector<std::string> arguments = {"-AShop", c.table, "Customer"};
      if (strict) arguments.push_back("--strict");
      const ProcessResult r = Run(arguments);
      EXPECT_EQ(r.status, strict ? 1 : 0) << r.err;
      EXPECT_EQ(r.out, customer);
      EXPECT_EQ(r.err, "quillet-script: warning: " + c.warning + "\n" +
                           (strict ? "quillet-script: 1 table needs attention\n" : ""));
    }
  }
  // The whole database: no line of the script holds what a bad name
  // carried, and only whole blocks of the good table are there.
  const ProcessResult all = Run({"-AShop", "--all"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out, customer);
  for (const std::string& line : ScriptLines(all.out)) {
    EXPECT_NE(line, "drop table Payroll");
    EXPECT_NE(line, "delete Payroll");
  }
  // A file per table: the tables without a block get no file.
  const ProcessResult files = Run({"-AShop", "--all", "--output-dir=" + (dir / "out")});
  EXPECT_EQ(files.status, 0) << files.err;
  EXPECT_EQ(Names(dir / "out"), std::vector<std::string>{"Customer.sql"});
  EXPECT_EQ(ReadFile(dir / "out/Customer.sql"), customer);
}

TEST_F(ScriptNames, TypesAndIdentifiersBeyondTheServersLimitsAreWarnedOf) {
  const std::string longTable(126, 'T');  // "Ins" makes 129 characters
  const std::string longColumn(129, 'c');
  const std::string column128(128, 'p');  // its parameter "@ppp…" has 129
  struct Case {
    std::string table;
    std::string columns;
    std::vector<std::string> warnings;
  } cases[] = {
      {"Sizes",
       "id integer primary key, a varchar(8001), b nvarchar(4001), c varbinary(8001), d binary(8001), "
       "e char(8001), f nchar(4001), g varchar(8000), h nvarchar(4000), i varbinary(8000), j binary(8000)",
       {"Sizes: column a has the type varchar(8001), longer than the 8000 the server accepts \u2014 the procedures will not compile",
        "Sizes: column b has the type nvarchar(4001), longer than the 4000 the server accepts \u2014 the procedures will not compile",
        "Sizes: column c has the type varbinary(8001), longer than the 8000 the server accepts \u2014 the procedures will not compile",
        "Sizes: column d has the type binary(8001), longer than the 8000 the server accepts \u2014 the procedures will not compile",
        "Sizes: column e has the type varchar(8001), longer than the 8000 the server accepts \u2014 the procedures will not compile",
        "Sizes: column f has the type nvarchar(4001), longer than the 4000 the server accepts \u2014 the procedures will not compile"}},
      {longTable, "id integer primary key, v int",
       {longTable + ": its procedure names are 129 characters long, more than the 128 the server accepts \u2014 the "
                    "procedures will not compile"}},
      {"LongColumn", "id integer primary key, " + longColumn + " int",
       {"LongColumn: the name of column " + longColumn +
        " is 129 characters long, more than the 128 the server accepts \u2014 the procedures will not compile"}},
      {"LongParameter", "id integer primary key, " + column128 + " int",
       {"LongParameter: the parameter @" + column128 + " of column " + column128 +
        " is 129 characters long, more than the 128 the server accepts \u2014 the procedures will not compile"}},
      {"AtTheLimit", "id integer primary key, " + std::string(127, 'q') + " int, w varchar(8000)", {}},
  };
  for (const Case& c : cases) ExecuteSqlite(dir / "shop.db", "create table " + Quoted(c.table) + " (" + c.columns + ");");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table.substr(0, 20));
    std::string expected;
    for (const std::string& warning : c.warnings) expected += "quillet-script: warning: " + warning + "\n";
    const ProcessResult r = Run({"-AShop", c.table, "--strict"});
    EXPECT_EQ(r.status, c.warnings.empty() ? 0 : 1);
    EXPECT_EQ(r.err, expected + (c.warnings.empty() ? "" : "quillet-script: 1 table needs attention\n"));
    EXPECT_EQ(BlockCount(r.out), 1u);  // the script itself as ever
    EXPECT_EQ(r.out, Run({"-AShop", c.table}).out);
  }
}

// other.thing and public.thing both give Insthing, Updthing and Delthing:
// running the script keeps only the later table's procedures.
TEST_F(ScriptNames, TablesWhoseProceduresGetTheSameNamesInOneRun) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  const std::string database = odbc_test::FreshDatabase(server);
  odbc_test::Execute(*odbc_test::OpenServer(server, database),
                     "create schema other; create schema sales; create schema x;"
                     "create table other.thing (id integer primary key, a int);"
                     "create table public.thing (id integer primary key, b int);"
                     "create table sales.\"THING\" (id integer primary key, c int);"
                     "create table x.thin (id integer primary key, d int);");
  WriteFile(dir / "Aliases.ini",
            "[Pg]\nDriver=ODBC\nConnectionString=" + odbc_test::PostgresConnectionString(server, database) + "\n");
  const std::map<std::string, std::string> password = {{"QUILLET_PASSWORD", server.password}};
  const std::string user = "-U" + server.user;
  const ProcessResult r =
      Run({"-APg", user, "other.thing", "public.thing", "sales.THING", "x.thin", "--strict"}, password);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(BlockCount(r.out), 4u);
  EXPECT_EQ(r.err,
            "quillet-script: warning: public.thing: its procedures Insthing, Updthing and Delthing have the names of "
            "those of other.thing, which running the script replaces\n"
            "quillet-script: warning: sales.THING: its procedures InsTHING, UpdTHING and DelTHING have the names of "
            "those of other.thing, which running the script replaces\n"
            "quillet-script: 2 tables need attention\n");
  // Within one run only: each table alone is fine.
  for (const char* table : {"other.thing", "public.thing"})
    EXPECT_EQ(Run({"-APg", user, table, "--strict"}, password).status, 0);
}

// SQLite has no owners: a table whose name holds a full stop is one name,
// and its procedures are its own.
TEST_F(ScriptNames, DottedSqliteNamesGiveProceduresOfTheirOwn) {
  ExecuteSqlite(dir / "shop.db",
                "create table \"other.thing\" (id integer primary key, a int);"
                "create table \"public.thing\" (id integer primary key, b int);");
  const ProcessResult r = Run({"-AShop", "--all", "--strict"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(BlockCount(r.out), 3u);  // Customer too
  EXPECT_NE(r.out.find("create procedure [Insother.thing]"), std::string::npos);
  EXPECT_NE(r.out.find("create procedure [Inspublic.thing]"), std::string::npos);
}

}  // namespace
}  // namespace quillet
