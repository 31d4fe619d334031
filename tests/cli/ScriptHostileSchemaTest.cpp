// Tables as a hostile schema or a careless user makes them, on a real SQLite
// file and on the PostgreSQL test server alike: every procedure acts on its
// own table and key, or the table gets no block and a warning. Every script
// written here must parse as Transact-SQL.
#include "cli/ScriptFixture.h"
#include "engine/OdbcTestServer.h"


namespace quillet {
namespace {

using namespace testing;

bool HasLine(const std::string& script, const std::string& line) {
  const std::vector<std::string> lines = ScriptLines(script);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether the script's every batch parses, by the tests' T-SQL parser.
::testing::AssertionResult Parses(const std::string& script) {
  const TempDir dir;
  WriteFile(dir / "script.sql", script);
  const ProcessResult r = RunProcess(QUILLET_CHECK_TSQL, {dir / "script.sql"});
  if (r.status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "check-tsql exit " << r.status << ": " << r.out << r.err;
}

// One schema, made the same on SQLite and on PostgreSQL.
struct Case {
  const char* what;
  std::string sql;                    // SQL both servers accept
  std::vector<std::string> arguments; // after the alias
  std::vector<std::string> lines;     // lines the script must hold
  std::vector<std::string> absent;    // lines it must not hold
  std::vector<std::string> warnings;  // text each warning must hold, in order
  bool onSqlite = true;               // false: a schema SQLite cannot hold
};

class ScriptHostileSchema : public ScriptFixture {
 protected:
  // Runs the case on SQLite, then on PostgreSQL where the test server runs.
  void Check(const Case& c) {
    SCOPED_TRACE(c.what);
    if (c.onSqlite) {
      ExecuteSqlite(dir / "shop.db", c.sql);
      Expect("SQLite", Run(Arguments("-AShop", c.arguments)), c);
    }
    const std::optional<odbc_test::TestServer> server = odbc_test::ServerFromEnvironment();
    if (!server) return;
    const std::string database = odbc_test::FreshDatabase(*server);
    odbc_test::Execute(*odbc_test::OpenServer(*server, database), c.sql);
    WriteFile(dir / "Aliases.ini", ReadFile(dir / "Aliases.ini") + "[Pg]\nDriver=ODBC\nConnectionString=" +
                                       odbc_test::PostgresConnectionString(*server, database) + "\n");
    std::vector<std::string> pg = Arguments("-APg", c.arguments);
    pg.push_back("-U" + server->user);
    Expect("PostgreSQL", Run(pg, {{"QUILLET_PASSWORD", server->password}}), c);
  }

 private:
  static std::vector<std::string> Arguments(const std::string& alias, const std::vector<std::string>& rest) {
    std::vector<std::string> arguments = {alias};
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    return arguments;
  }

  static void Expect(const char* server, const ProcessResult& r, const Case& c) {
    SCOPED_TRACE(server);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;
    for (const std::string& line : c.absent) EXPECT_FALSE(HasLine(r.out, line)) << line;
    std::size_t at = 0;
    for (const std::string& warning : c.warnings) {
      at = r.err.find(warning, at);
      EXPECT_NE(at, std::string::npos) << warning << "\n" << r.err;
    }
    if (c.warnings.empty()) {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(Parses(r.out));
  }
};

// A key column whose name holds ";" is one column, never two.
TEST_F(ScriptHostileSchema, KeyNamesAreNeverSplit) {
  Check({"a;b",
         "create table t (\"a;b\" integer primary key, a int, b int);"
         "create table u (\"id;x\" integer primary key, v int);",
         {"--all"},
         {"   where [a;b] = @a_b", "     set a = @a, b = @b", "  @a_b int", "   where [id;x] = @id_x", "  @id_x int"},
         {"   where a = @a and b = @b", "   where id = @id and x = @x"},
         {}});
}

// Procedures are named after the table the catalog gave, and statements
// name that table, whatever full stops its name or its owner hold.
TEST_F(ScriptHostileSchema, FullStopsBelongToTheNameTheyAreIn) {
  Check({"dotted table names",
         "create table \"archive.Customer\" (id integer primary key, v int);"
         "create table \"Orders.\" (id integer primary key, w int);",
         {"--all"},
         {"create procedure [Insarchive.Customer]", "  insert into [archive.Customer] (v)",
          "create procedure [InsOrders.]", "  delete [Orders.]", "grant execute on [DelOrders.] to UserGroup"},
         {"create procedure InsCustomer", "create procedure Ins", "  insert into Customer (v)"},
         {}});
}

TEST_F(ScriptHostileSchema, ListShowsEachEntryOneWayOnly) {
  ExecuteSqlite(dir / "shop.db",
                "create table \"archive.Customer\" (id integer primary key, v int);"
                "create table \"Orders.\" (id integer primary key);"
                "create table \"\" (id integer primary key);"
                "create table \"\"\"q\" (id integer primary key);"
                "create table Plain (id integer primary key);");
  std::vector<std::string> listed = ScriptLines(Run({"-AShop", "--list"}).out);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"\"\"", "\"\"\"q\"", "\"Orders.\"", "\"archive.Customer\"", "Plain"}));
  // What --list prints names the table again.
  const ProcessResult r = Run({"-AShop", "\"archive.Customer\""});
  EXPECT_TRUE(HasLine(r.out, "  insert into [archive.Customer] (v)")) << r.out;
}

TEST_F(ScriptHostileSchema, AnOwnerWithAFullStopIsNotPartOfTheTable) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  const std::string database = odbc_test::FreshDatabase(server);
  odbc_test::Execute(*odbc_test::OpenServer(server, database),
                     "create schema \"x.y\"; create table \"x.y\".z (id integer primary key, v int);");
  UsePgAlias(odbc_test::PostgresConnectionString(server, database));
  const std::map<std::string, std::string> password = {{"QUILLET_PASSWORD", server.password}};
  const ProcessResult list = Run({"-APg", "-U" + server.user, "--list"}, password);
  EXPECT_EQ(list.out, "\"x.y\".z\n");
  const ProcessResult r = Run({"-APg", "-U" + server.user, "\"x.y\".z"}, password);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(HasLine(r.out, "  insert into z (v)")) << r.out;
  EXPECT_TRUE(HasLine(r.out, "create procedure Insz")) << r.out;
  EXPECT_TRUE(Parses(r.out));
}

// Statements name the real columns; only parameters are made, from
// characters a parameter may hold, and each column gets its own.
TEST_F(ScriptHostileSchema, ColumnsKeepTheirNamesAndGetParametersOfTheirOwn) {
  Check({"spaces of every kind",
         "create table spaced (id integer primary key, \"c\xc2\xa0" "d\" int, \"e\xe3\x80\x80" "f\" int, "
         "\"g\xe2\x80\x8bh\" int, \"\xe9\xa1\xa7\xe5\xae\xa2\" int, \"p-q\" int);",
         {"--match=spaced"},
         {"  @c_d int,", "  @e_f int,", "  @g_h int,", "  @\xe9\xa1\xa7\xe5\xae\xa2 int,", "  @p_q int",
          "  insert into spaced ([c\xc2\xa0" "d], [e\xe3\x80\x80" "f], [g\xe2\x80\x8bh], [\xe9\xa1\xa7\xe5\xae\xa2], [p-q])"},
         {},
         {}});
  Check({"names that give one parameter",
         "create table made (id integer primary key, \"a b\" int, \"a_b\" int, \"a-b\" int);",
         {"--match=made"},
         {"  insert into made ([a b], a_b, [a-b])", "  values (@a_b, @a_b_1, @a_b_2)",
          "     set [a b] = @a_b, a_b = @a_b_1, [a-b] = @a_b_2"},
         {},
         {"column a_b would share the parameter @a_b with an earlier column; it is passed as @a_b_1",
          "column a-b would share the parameter @a_b with an earlier column; it is passed as @a_b_2"}});
  Check({"names alike but for letter case",
         "create table cases (\"a\" integer primary key, \"A\" int, \"Ab\" int, \"aB\" int);",
         {"--match=cases"},
         {"  insert into cases (A, Ab, aB)", "  values (@A_1, @Ab, @aB_1)", "     set A = @A_1, Ab = @Ab, aB = @aB_1",
          "   where a = @a"},
         {},
         {},
         false});
}

TEST_F(ScriptHostileSchema, EmptyNamesGetNoBlockAndTheRunGoesOn) {
  ExecuteSqlite(dir / "shop.db",
                "create table \"\" (id integer primary key, v int);"
                "create table w (id integer primary key, \"\" int);"
                "create table Fine (id integer primary key, v int);");
  const ProcessResult r = Run({"-AShop", "--all"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(BlockCount(r.out), 1u);
  EXPECT_TRUE(HasLine(r.out, "create procedure InsFine")) << r.out;
  EXPECT_EQ(r.err,
            "quillet-script: warning: \"\": its name is empty; its procedures are not written\n"
            "quillet-script: warning: w: it has a column whose name is empty (\"\"); its procedures are not written\n");
  EXPECT_TRUE(Parses(r.out));
}

// The grantee is quoted as other names are; a group that would break its
// line, or none at all, is refused before anything is written.
TEST_F(ScriptHostileSchema, GroupNames) {
  ExecuteSqlite(dir / "shop.db", "create table Customer (id integer primary key, v int);");
  const struct {
    std::string group;
    std::string grant;  // the insert procedure's grant line; empty: refused
  } cases[] = {
      {"Clerks", "grant execute on InsCustomer to Clerks"},
      {"CORP\\Clerks", "grant execute on InsCustomer to [CORP\\Clerks]"},
      {"Sales Team", "grant execute on InsCustomer to [Sales Team]"},
      {"select", "grant execute on InsCustomer to [select]"},
      {"a]b", "grant execute on InsCustomer to [a]]b]"},
      {"Clerks\ngo\ndrop table Customer\n--", ""},
      {"Tab\there", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    const ProcessResult r = Run({"-AShop", "Customer", "--group=" + c.group, "--output=" + (dir / "g.sql")});
    if (c.grant.empty()) {
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("--group takes a name that is not empty and holds no control character"),
                std::string::npos)
          << r.err;
      EXPECT_FALSE(std::filesystem::exists(dir / "g.sql"));
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string script = ReadFile(dir / "g.sql");
    EXPECT_TRUE(HasLine(script, c.grant)) << script;
    EXPECT_TRUE(Parses(script));
    std::filesystem::remove(dir / "g.sql");
  }
  // A hand-edited Config.ini is held to the same rules: its group reads as
  // the default.
  WriteFile(dir / "Config.ini", "[Settings]\nGroupName=Clerks\x01go\n");
  EXPECT_TRUE(HasLine(Run({"-AShop", "Customer"}).out, "grant execute on InsCustomer to UserGroup"));
}

// Columns the server fills take no value from a procedure.
TEST_F(ScriptHostileSchema, ServerFilledColumnsAreLeftOut) {
  ExecuteSqlite(dir / "shop.db",
                "create table Stamped (id integer primary key, v int, rv rowversion, "
                "g int generated always as (v * 2));");
  const ProcessResult r = Run({"-AShop", "Stamped"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(HasLine(r.out, "  insert into Stamped (v)")) << r.out;
  EXPECT_TRUE(HasLine(r.out, "     set v = @v")) << r.out;
  EXPECT_EQ(r.out.find("@rv"), std::string::npos);
  EXPECT_EQ(r.err,
            "quillet-script: warning: Stamped: column rv (rowversion, filled by the server) has no parameter type "
            "and is left out of the procedures\n"
            "quillet-script: warning: Stamped: column g (INT, generated) has no parameter type and is left out of "
            "the procedures\n");
  EXPECT_TRUE(Parses(r.out));
}

// Every choice of script style, schema, nocount and concurrency on a
// composite key, a row version and names that need brackets, on a real
// SQLite file: each procedure is named one way in every line that names it,
// the row version is checked where asked, and every script parses.
TEST_F(ScriptHostileSchema, EveryStyleSchemaNoCountAndConcurrency) {
  ExecuteSqlite(dir / "shop.db",
                "create table \"Order Line\" (OrderID int, \"Line No\" int, Qty int, primary key (OrderID, \"Line No\"));"
                "create table Stamped (id integer primary key, v int, \"row version\" rowversion);"
                "create table \"Bob's]\" (id integer primary key, \"a]b\" text);");
  const char* const styles[] = {"classic", "create-or-alter", "create-then-alter"};
  std::string scripts;
  for (const char* style : styles) {
    for (int choice = 0; choice < 8; ++choice) {
      const bool schema = choice & 1, nocount = choice & 2, concurrency = choice & 4;
      SCOPED_TRACE(::testing::Message() << style << " schema " << schema << " nocount " << nocount << " concurrency "
                                        << concurrency);
      const ProcessResult r =
          Run({"-AShop", "--all", "--select=on", std::string("--style=") + style,
               std::string("--schema-procedures=") + (schema ? "on" : "off"),
               std::string("--nocount=") + (nocount ? "on" : "off"), std::string("--concurrency=") + (concurrency ? "on" : "off")});
      EXPECT_EQ(r.status, 0) << r.err;
      // The row version is left out, with a warning, unless it is checked.
      EXPECT_EQ(r.err.find("column row version (rowversion, filled by the server)") == std::string::npos, concurrency)
          << r.err;
      const std::string bob = schema ? "[dbo].[DelBob's]]]" : "dbo.[DelBob's]]]";
      const std::string bobLiteral = schema ? "[dbo].[DelBob''s]]]" : "dbo.[DelBob''s]]]";
      if (std::string(style) == "classic") {
        EXPECT_TRUE(HasLine(r.out, "if object_id('" + bobLiteral + "') is not null"));
        EXPECT_TRUE(HasLine(r.out, "  drop procedure " + bob));
        EXPECT_TRUE(HasLine(r.out, "create procedure " + (schema ? bob : "[DelBob's]]]")));
      } else if (std::string(style) == "create-or-alter") {
        EXPECT_TRUE(HasLine(r.out, "create or alter procedure " + bob)) << r.out;
        EXPECT_EQ(r.out.find("drop procedure"), std::string::npos);
      } else {
        EXPECT_TRUE(HasLine(r.out, "if object_id(N'" + bobLiteral + "', N'P') is null exec(N'create procedure " +
                                       bobLiteral + " as return 0')"))
            << r.out;
        EXPECT_TRUE(HasLine(r.out, "alter procedure " + bob));
        EXPECT_EQ(r.out.find("drop procedure"), std::string::npos);
      }
      EXPECT_TRUE(HasLine(r.out, "grant execute on " + (schema || std::string(style) != "classic" ? bob : "[DelBob's]]]") +
                                     " to UserGroup"));
      EXPECT_EQ(HasLine(r.out, "  set nocount on;"), nocount);
      EXPECT_EQ(HasLine(r.out, "   where id = @id and [row version] = @row_version"), concurrency);
      EXPECT_EQ(HasLine(r.out, "  select id, v, [row version]"), concurrency);
      EXPECT_TRUE(HasLine(r.out, "   where OrderID = @OrderID and [Line No] = @Line_No"));
      scripts += r.out;
    }
  }
  EXPECT_TRUE(Parses(scripts));
}

// On a server with schemas, each table's procedures go to its own schema,
// named in brackets however the schema is named, and tables of one name in
// two schemas no longer clash.
TEST_F(ScriptHostileSchema, ProceduresInTheTablesOwnSchema) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  const std::string database = odbc_test::FreshDatabase(server);
  odbc_test::Execute(*odbc_test::OpenServer(server, database),
                     "create schema \"Sales O'Neil]\"; create schema person;"
                     "create table \"Sales O'Neil]\".customer (id integer primary key, v int);"
                     "create table person.customer (id integer primary key, w int);");
  UsePgAlias(odbc_test::PostgresConnectionString(server, database));
  const std::map<std::string, std::string> password = {{"QUILLET_PASSWORD", server.password}};
  const std::vector<std::string> logon = {"-APg", "-U" + server.user, "--all"};
  std::string scripts;
  for (const char* style : {"--style=classic", "--style=create-or-alter", "--style=create-then-alter"}) {
    SCOPED_TRACE(style);
    std::vector<std::string> arguments = logon;
    arguments.insert(arguments.end(), {style, "--schema-procedures=on", "--nocount=on"});
    const ProcessResult r = Run(arguments, password);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(HasLine(r.out, "grant execute on [Sales O'Neil]]].[Inscustomer] to UserGroup")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "grant execute on [person].[Inscustomer] to UserGroup")) << r.out;
    scripts += r.out;
  }
  EXPECT_TRUE(Parses(scripts));
  // In dbo, the second table's procedures replace the first's.
  const ProcessResult dbo = Run(logon, password);
  EXPECT_NE(dbo.err.find("have the names of those of"), std::string::npos) << dbo.err;
}

// Decimals the classic parameter type would round or overflow are warned
// of; declared exactly, they pass whole.
TEST_F(ScriptHostileSchema, Decimals) {
  const std::string sql =
      "create table if not exists \"Rates\" (id integer primary key, \"Rate\" numeric(38,10), "
      "\"Big\" decimal(38,0), \"Fine\" decimal(10,2));";
  Check({"classic",
         sql,
         {"--match=Rates"},
         {"  @Rate numeric(28,4),", "  @Big numeric(28,4),", "  @Fine numeric(28,4)"},
         {},
         {"column Rate numeric(38,10) is passed as numeric(28,4): values are rounded to 4 decimal places, and "
          "values of more than 24 digits before the decimal point overflow",
          "column Big numeric(38,0) is passed as numeric(28,4): values of more than 24 digits before the decimal "
          "point overflow"}});
  Check({"exact",
         sql,
         {"--match=Rates", "--exact-decimals=on"},
         {"  @Rate numeric(38,10),", "  @Big numeric(38,0),", "  @Fine numeric(10,2)"},
         {},
         {}});
}

}  // namespace
}  // namespace quillet
