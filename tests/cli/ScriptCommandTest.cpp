// quillet-script run as a process, on SQLite databases made by the tests.
#include "cli/ScriptFiles.h"
#include "cli/ScriptFixture.h"
#include "cli/ScriptOptions.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace quillet {
namespace {

using testing::ExecuteSqlite;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteFile;

// Each test gets its own copy of the command, so that the Config.ini beside
// it is the test's own.
class ScriptCommand : public ::testing::Test {
 protected:
  // The tables differ on purpose: beta starts with a small letter to tell locale order from byte
  // order, Alpha has a key of two columns, and Audit has no primary key and so causes a warning.
  // Customer sorts last in the en_US order, which several tests rely on when they cut the output
  // at its block.
  void SetUp() override {
    std::filesystem::copy_file(QUILLET_SCRIPT_PATH, program());
    WriteFile(dir / "Aliases.ini", "[Shop]\nDriver=SQLite\nDatabase=shop.db\n");
    ExecuteSqlite(dir / "shop.db",
                  "create table Customer (CustID integer primary key, Name varchar(40), Credit float, Since datetime);"
                  "create table beta (id integer primary key, v text);"
                  "create table Alpha (a int, b int, c varchar(10), primary key (a, b));"
                  "create table Audit (at datetime, what text);");
  }
  std::string program() const { return dir / "quillet-script"; }
  // emplace leaves an existing key alone, so whatever a test passes in env wins over these
  // defaults. The locale is fixed because the order of the table list, and with it the order of
  // the blocks, depends on it.
  ProcessResult Run(const std::vector<std::string>& arguments, std::map<std::string, std::string> env = {}) {
    env.emplace("QUILLET_ALIASES", dir / "Aliases.ini");
    env.emplace("LC_ALL", "en_US.UTF-8");
    env.emplace("QUILLET_PASSWORD", "");
    return RunProcess(program(), arguments, env);
  }
  // The Customer table's block with config as Config.ini and options on
  // the command line.
  ProcessResult RunCustomer(const std::string& config, const std::vector<std::string>& options) {
    // Written on every call, so that a case in a loop does not run with the settings of the case
    // before it.
    WriteFile(dir / "Config.ini", config);
    std::vector<std::string> arguments = {"-AShop", "Customer"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return Run(arguments);
  }

  // GoogleTest builds a new fixture object for each test, so each test starts with a fresh
  // directory. A file added to it in SetUp also changes the number of entries that
  // AFailingTableEndsTheRunAfterTheCompleteBlocksBeforeIt expects.
  TempDir dir;
};

// The exact output for Customer in the classic style with default options. CustID is the integer
// primary key, so the insert procedure does not take it and returns @@identity. The leading line
// break belongs to the block, which lets blocks be joined without a separator. Other tests derive
// their expected text from this one by replacing parts of it, so a change here reaches them too.
const char* const kCustomerBlock =
    "\r\n/* Customer procedures */\r\n\r\nif object_id('dbo.InsCustomer') is not null\r\n  drop procedure dbo.InsCustomer\r\n"
    "go\r\n\r\ncreate procedure InsCustomer\r\n  @Name varchar(40),\r\n  @Credit numeric(28,4),\r\n  @Since datetime\r\n"
    "as\r\n  insert into Customer (Name, Credit, Since)\r\n  values (@Name, @Credit, @Since)\r\n\r\n  return @@identity\r\n"
    "go\r\n\r\ngrant execute on InsCustomer to UserGroup\r\ngo\r\n\r\nif object_id('dbo.UpdCustomer') is not null\r\n"
    "  drop procedure dbo.UpdCustomer\r\ngo\r\n\r\ncreate procedure UpdCustomer\r\n  @CustID int,\r\n  @Name varchar(40),\r\n"
    "  @Credit numeric(28,4),\r\n  @Since datetime\r\nas\r\n  update Customer\r\n"
    "     set Name = @Name, Credit = @Credit, Since = @Since\r\n   where CustID = @CustID\r\ngo\r\n\r\n"
    "grant execute on UpdCustomer to UserGroup\r\ngo\r\n\r\nif object_id('dbo.DelCustomer') is not null\r\n"
    "  drop procedure dbo.DelCustomer\r\ngo\r\n\r\ncreate procedure DelCustomer\r\n  @CustID int\r\nas\r\n"
    "  delete Customer\r\n   where CustID = @CustID\r\ngo\r\n\r\ngrant execute on DelCustomer to UserGroup\r\ngo\r\n";

// In en_US small and capital letters sort together, so beta comes before Customer; in the C locale
// all capitals come before the small letters, and beta moves to the end.
TEST_F(ScriptCommand, ListsTablesInTheLocalesCaseSensitiveOrder) {
  ProcessResult r = Run({"-AShop", "--list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Alpha\nAudit\nbeta\nCustomer\n");
  r = Run({"-AShop", "--list"}, {{"LC_ALL", "C"}});
  EXPECT_EQ(r.out, "Alpha\nAudit\nCustomer\nbeta\n");
  r = Run({"--aliases"});
  // Only the start is compared, so the test does not depend on what may follow the first alias.
  EXPECT_EQ(r.out.substr(0, 5), "Shop\n");
}

TEST_F(ScriptCommand, GeneratesTheWorkedExampleAndNamedTablesInListOrderOnce) {
  ProcessResult one = Run({"-AShop", "Customer"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, kCustomerBlock);

  const ProcessResult all = Run({"-AShop", "--all"});
  // The names are out of order and Alpha is given twice, yet the output equals that of --all:
  // arguments only select tables, while the list decides their order.
  const ProcessResult named = Run({"-AShop", "Customer", "Alpha", "beta", "Audit", "Alpha"});
  EXPECT_EQ(named.out, all.out);
  EXPECT_LT(all.out.find("/* Alpha"), all.out.find("/* Audit"));
  EXPECT_LT(all.out.find("/* beta"), all.out.find("/* Customer"));
  // Customer is the last table, so everything from the line break before its heading to the end
  // must be its block.
  EXPECT_EQ(all.out.substr(all.out.find("\r\n/* Customer")), kCustomerBlock);
}

// The comment lines of a script, one per block, in order.
std::vector<std::string> BlockTables(const std::string& script) {
  std::vector<std::string> tables;
  for (std::size_t at = script.find("/* "); at != std::string::npos; at = script.find("/* ", at + 1))
    tables.push_back(script.substr(at + 3, script.find(" procedures */", at) - at - 3));
  return tables;
}

// Several patterns and names add up to one set of tables. A pattern without wildcards matches
// anywhere in the entry, so "a" also picks beta, while "a*" has to match the whole entry and
// leaves beta out. Case is ignored in both forms.
TEST_F(ScriptCommand, MatchPicksTheMatchingEntriesInListOrderOnce) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> tables;
  } cases[] = {
      {{"--match=a"}, {"Alpha", "Audit", "beta"}},
      {{"--match=CUST"}, {"Customer"}},
      {{"--match=a*"}, {"Alpha", "Audit"}},
      {{"--match=*A"}, {"Alpha", "beta"}},
      {{"--match=?u*"}, {"Audit", "Customer"}},
      {{"--match=beta", "--match=ALPHA"}, {"Alpha", "beta"}},
      {{"--match=u", "--match=*t"}, {"Audit", "Customer"}},  // Audit matches both, once
      {{"Customer", "--match=beta"}, {"beta", "Customer"}},
      {{"Customer", "--match=Cust"}, {"Customer"}},
      {{"--match=beta", "--all"}, {"Alpha", "Audit", "beta", "Customer"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-AShop"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProcessResult r = Run(arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(BlockTables(r.out), c.tables) << ::testing::PrintToString(c.arguments);
  }
  // The blocks are the ones the names give.
  EXPECT_EQ(Run({"-AShop", "--match=?u*"}).out, Run({"-AShop", "Customer", "Audit"}).out);

  // Each pattern must match something. "a" alone would pick three tables, but "zz*" picks none, so
  // the run fails before it writes any script.
  const ProcessResult none = Run({"-AShop", "--match=a", "--match=zz*"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "quillet-script: no table matches: zz*\n");
}

// The first run has no -A option, so the alias comes from AliasName, and "shop" finding [Shop]
// shows that case does not matter there. P1=0 switches the identity return off.
TEST_F(ScriptCommand, SettingsComeFromConfigAndOptionsOverrideThem) {
  const std::string config = "[Settings]\nAliasName=shop\nGroupName=Clerks\n[Options]\nP1=0\n";
  WriteFile(dir / "Config.ini", config);
  ProcessResult r = Run({"Customer"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("grant execute on InsCustomer to Clerks\r\n"), std::string::npos);
  EXPECT_EQ(r.out.find("@@identity"), std::string::npos);

  // Both settings from the file are reversed here, and three more options move away from their
  // defaults. With --delete-key-only=off the delete procedure takes the other columns as
  // parameters too, not just the key.
  r = Run({"Customer", "--group=Sales", "--identity=on", "--key-params=on", "--key-output=on", "--delete-key-only=off"});
  EXPECT_NE(r.out.find("grant execute on DelCustomer to Sales\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("@@identity"), std::string::npos);
  EXPECT_NE(r.out.find("create procedure InsCustomer\r\n  @CustID int OUTPUT,\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("create procedure DelCustomer\r\n  @CustID int,\r\n  @Name varchar(40),"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "Config.ini"), config);  // never written
}

TEST_F(ScriptCommand, AFailingTableEndsTheRunAfterTheCompleteBlocksBeforeIt) {
  // varchar(9000) can be created in SQLite but exceeds the field size limit, so the table is
  // listed normally and fails only when it is loaded.
  ExecuteSqlite(dir / "shop.db", "create table Broken (id integer primary key, big varchar(9000));");
  const ProcessResult r = Run({"-AShop", "Customer", "Alpha", "Broken"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillet-script: Broken: column big: Invalid field size\n");
  // Customer is named first but comes after Broken in the list, so the failing run never reaches
  // it. The expected output is therefore the good script cut off before Customer, which leaves
  // Alpha alone.
  const ProcessResult good = Run({"-AShop", "Alpha", "Customer"});
  EXPECT_EQ(r.out, good.out.substr(0, good.out.find("\r\n/* Customer")));  // Alpha, then Broken fails

  // Standard output keeps the blocks written before the failure, but a file given with --output is
  // all or nothing: the old content must survive a failed run.
  WriteFile(dir / "old.sql", "old script\r\n");
  const ProcessResult toFile = Run({"-AShop", "--all", "--output=" + (dir / "old.sql")});
  EXPECT_EQ(toFile.status, 1);
  EXPECT_EQ(ReadFile(dir / "old.sql"), "old script\r\n");
  // Only the command, the alias file, the database and the old script: no temporary left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4);
}

// The catalog's own messages name no table; the command adds the table
// list entry, and the column where there is one.
TEST_F(ScriptCommand, TableErrorsNameTheirTableAndColumn) {
  ExecuteSqlite(dir / "shop.db",
                "create table Broken (id integer primary key, big varchar(9000));"
                "create table \"Line\nBreak\" (id integer primary key, \"wide\tone\" nvarchar(9000));"
                "create table \"\" (id integer primary key);");
  // Control characters in names are shown as escapes, so the line break in the table name comes
  // out as a backslash and an n, and the message stays on one line.
  const struct {
    std::string table;
    std::string err;
  } cases[] = {
      {"Broken", "quillet-script: Broken: column big: Invalid field size\n"},
      {"Line\nBreak", "quillet-script: Line\\nBreak: column wide\\tone: Invalid field size\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = Run({"-AShop", c.table});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(ScriptCommand, OutputFileHoldsExactlyTheScript) {
  const ProcessResult toOut = Run({"-AShop", "--all"});
  const ProcessResult toFile = Run({"-AShop", "--all", "--output=" + (dir / "all.sql")});
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadFile(dir / "all.sql"), toOut.out);
  // --output does not create missing parent directories, whereas --output-dir does.
  const ProcessResult nowhere = Run({"-AShop", "--all", "--output=" + (dir / "no/such/dir/x.sql")});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.err,
            "quillet-script: Cannot create file " + (dir / "no/such/dir/x.sql") + ": No such file or directory\n");
}

TEST_F(ScriptCommand, SelectAndScopeIdentityComeFromConfigAndOptions) {
  // The select procedure has no place in kCustomerBlock, so its expected text is kept here and
  // searched for separately.
  const char* const select = "\r\ncreate procedure SelCustomer\r\n  @CustID int\r\nas\r\n"
                             "  select CustID, Name, Credit, Since\r\n    from Customer\r\n   where CustID = @CustID\r\n";
  struct Case {
    std::string config;
    std::vector<std::string> options;
    bool select;
    std::string returns;  // the insert procedure's return line, or ""
  } cases[] = {
      {"", {}, false, "  return @@identity"},
      {"[Options]\nP5=1\nP6=1\n", {}, true, "  return scope_identity()"},
      {"[Options]\nP5=1\nP6=1\n", {"--select=off", "--scope-identity=off"}, false, "  return @@identity"},
      {"", {"--select=on", "--scope-identity=on"}, true, "  return scope_identity()"},
      {"[Options]\nP1=0\nP6=1\n", {}, false, ""},
      {"[Options]\nP6=1\n", {"--identity=off"}, false, ""},
  };
  // P5 stands behind --select and P6 behind --scope-identity. P6 only chooses which expression is
  // returned: with the identity return off, through P1=0 or --identity=off, there is no return
  // line at all, whatever P6 says.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config + ::testing::PrintToString(c.options));
    const ProcessResult r = RunCustomer(c.config, c.options);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string expected = kCustomerBlock;
    // The return line has 19 characters, and the two line breaks before it add 4. Removing all 23
    // also takes away the blank line, so the values line is followed directly by go. The other
    // branch replaces just the 19.
    if (c.returns.empty()) expected.replace(expected.find("\r\n\r\n  return @@identity"), 23, "");
    else expected.replace(expected.find("  return @@identity"), 19, c.returns);
    // The select procedure comes after the three others, so the expected block must be a prefix of
    // the output, and the output may be longer only when select is on.
    EXPECT_EQ(r.out.substr(0, expected.size()), expected);
    EXPECT_EQ(r.out.size() > expected.size(), c.select);
    EXPECT_EQ(r.out.find(select) != std::string::npos, c.select);
  }
}

// The script style, schema, nocount and concurrency options come from
// Config.ini unless the command line sets them; the classic block with
// them all off.
TEST_F(ScriptCommand, StyleSchemaNoCountAndConcurrencyComeFromConfigAndOptions) {
  struct Case {
    std::string config;
    std::vector<std::string> options;
    std::string head;  // the insert procedure's create or alter line
    bool nocount;
  } cases[] = {
      {"[Options]\nP8=0\nP9=0\nP10=0\nP11=0\n", {}, "create procedure InsCustomer", false},
      {"[Options]\nP8=1\nP10=1\n", {}, "create or alter procedure dbo.InsCustomer", true},
      {"[Options]\nP8=1\nP10=1\n", {"--style=create-then-alter", "--nocount=off"}, "alter procedure dbo.InsCustomer",
       false},
      {"[Options]\nP8=2\nP9=1\n", {"--style=classic"}, "create procedure [dbo].[InsCustomer]", false},
      {"", {"--style=create-or-alter", "--schema-procedures=on", "--nocount=on"},
       "create or alter procedure [dbo].[InsCustomer]", true},
  };
  // An option replaces only its own setting: with P8=2 and P9=1, --style=classic changes the
  // style, while the bracketed names from P9 stay. The create or alter styles write the dbo prefix
  // even when P9 is not set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config + ::testing::PrintToString(c.options));
    const ProcessResult r = RunCustomer(c.config, c.options);
    EXPECT_EQ(r.status, 0) << r.err;
    // The line breaks on both sides force a match of the whole line. Without them "alter procedure
    // dbo.InsCustomer" would also be found inside "create or alter procedure dbo.InsCustomer".
    EXPECT_NE(r.out.find("\r\n" + c.head + "\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("  set nocount on;") != std::string::npos, c.nocount);
    if (c.head == "create procedure InsCustomer") {
      EXPECT_EQ(r.out, kCustomerBlock);
    }
  }
}

TEST_F(ScriptCommand, ErrorsAndUsage) {
  // Status 2 means the command line itself is wrong, status 1 that a well-formed command could not
  // be carried out. The last case belongs to the second kind: Aliases.ini is a regular file, so no
  // directory can be made below it. An empty err means that the message is not compared.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } cases[] = {
      {{"-AShop", "Nope", "Customer"}, 1, "quillet-script: table not found: Nope\n"},
      {{"-ANoSuchAlias", "-Usa", "-PTopSecret1", "--all"}, 1, "quillet-script: Unknown database alias: NoSuchAlias\n"},
      {{"-AShop"}, 2, ""},
      {{"-AShop", "--all", "--identity=maybe"}, 2, ""},
      {{"-AShop", "--all", "--style=maybe"}, 2,
       "quillet-script: --style takes classic, create-or-alter or create-then-alter, not 'maybe'\n" +
           std::string(kScriptSynopsis) + "Try 'quillet-script --help' for more.\n"},
      {{"-AShop", "--all", "--nocount=yes"}, 2, ""},
      {{"-AShop", "--all", "--output=" + (dir / "a.sql"), "--output-dir=" + (dir / "out")}, 2,
       "quillet-script: --output and --output-dir exclude each other\n" + std::string(kScriptSynopsis) +
           "Try 'quillet-script --help' for more.\n"},
      {{"-AShop", "--all", "--output-dir=" + (dir / "Aliases.ini/out")}, 1,
       "quillet-script: Cannot create directory " + (dir / "Aliases.ini/out") + ": Not a directory\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Run(c.arguments);
    EXPECT_EQ(r.status, c.status) << r.err;
    // Holds for "Nope", "Customer" as well: the unknown name stops the run before the block of the
    // existing table is written.
    EXPECT_EQ(r.out, "");
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    // The password given with -P in the alias case must not be repeated in the error message.
    EXPECT_EQ(r.err.find("TopSecret1"), std::string::npos);
    if (c.status == 2) {
      EXPECT_NE(r.err.find("usage: quillet-script"), std::string::npos);
    }
  }
  // Help that was asked for is a success and goes to standard output, while a usage error leaves
  // standard output empty and writes to standard error.
  const ProcessResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--delete-key-only=on|off", "--select=on|off", "--scope-identity=on|off", "--output-dir=DIR",
                             "--style=classic|create-or-alter|create-then-alter", "--schema-procedures=on|off",
                             "--nocount=on|off", "--concurrency=on|off", "THROW: SQL Server 2012"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// The table list, one entry a line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  // end is set in the condition, and the loop stops when no line break is left. "a\nb\n" gives "a"
  // and "b" with no empty entry after them; text after the last line break would be dropped.
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// The file each table of the test database gets: its name, or where that
// was changed (a/b, ..hidden) the name changed and a hash of the entry.
const std::map<std::string, std::string> kFiles = {
    {"Alpha", "Alpha.sql"},   {"Audit", "Audit.sql"},   {"beta", "beta.sql"},
    {"Customer", "Customer.sql"}, {"Broken", "Broken.sql"}, {"\"..hidden\"", "_.hidden_d7c45d09.sql"},
    {"a/b", "a_b_0468cf61.sql"}, {"A_B", "A_B.sql"}};

// What a table's file holds: the mark, then the table's block.
std::string FileOf(const std::string& table, const std::string& block) { return GeneratedFileMark(table) + block; }

// Takes a copy, so the caller's list keeps its order. The sort is by bytes, not by locale, and has
// to agree with the order in which testing::Names returns its entries.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ScriptCommand, OutputDirectoryHoldsOneFilePerTable) {
  // A slash cannot stand in a file name, and a/b turned into a_b would differ from A_B only in
  // case, which is why a changed name also gets a hash. These three tables and the four of SetUp
  // make the 7 entries checked below.
  ExecuteSqlite(dir / "shop.db",
                "create table \"a/b\" (id integer primary key, v text);"
                "create table \"A_B\" (id integer primary key, w text);"
                "create table \"..hidden\" (id integer primary key, x text);");  // listed as "..hidden" 
  const std::vector<std::string> list = Lines(Run({"-AShop", "--list"}).out);
  ASSERT_EQ(list.size(), 7u);
  const std::map<std::string, std::string>& files = kFiles;
  const std::string out = dir / "out/sql";  // made with its parent

  for (const std::string select : {"--select=on", "--select=off"}) {  // the second run replaces the first's files
    SCOPED_TRACE(select);
    const ProcessResult whole = Run({"-AShop", "--all", select});
    const ProcessResult r = Run({"-AShop", "--all", select, "--output-dir=" + out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, whole.err);  // the same findings
    std::vector<std::string> names;
    std::string joined;
    for (const std::string& table : list) {
      SCOPED_TRACE(table);
      // A run for this table alone gives the expected block, so the files are checked against the
      // command's own output and not against a fixed text.
      const std::string block = Run({"-AShop", select, table}).out;
      EXPECT_EQ(ReadFile(out + "/" + files.at(table)), FileOf(table, block));
      joined += block;
      names.push_back(files.at(table));
    }
    // Without their marks, the files joined in list order give exactly the script that --all
    // writes to standard output.
    EXPECT_EQ(joined, whole.out);
    EXPECT_EQ(testing::Names(out), Sorted(names));  // nothing else: no temporary file
  }
}

// Names longer than a file name may be are cut short, at a character
// boundary, and still kept apart.
TEST_F(ScriptCommand, OutputDirectoryCutsLongNames) {
  std::string euros;  // 1,002 bytes of three-byte characters
  for (int i = 0; i < 334; ++i) euros += "\xe2\x82\xac";
  const std::string xs(1000, 'x');
  // The second name is the first moved by one character, with a y at the end. Both are 1000 bytes
  // long and share far more than the part that is kept, so only the hash can tell their files
  // apart.
  ExecuteSqlite(dir / "long.db", "create table \"" + xs + "\" (id integer primary key, v text);"
                                 "create table \"" + xs.substr(1) + "y\" (id integer primary key, v text);"
                                 "create table \"" + euros + "\" (id integer primary key, v text);");
  WriteFile(dir / "Aliases.ini", "[Long]\nDriver=SQLite\nDatabase=long.db\n");
  const std::vector<std::string> list = Lines(Run({"-ALong", "--list"}).out);
  ASSERT_EQ(list.size(), 3u);
  const std::string out = dir / "out";
  const ProcessResult r = Run({"-ALong", "--all", "--output-dir=" + out});
  EXPECT_EQ(r.status, 0) << r.err;
  // 227 bytes, the underscore, 8 hash digits and ".sql" make 240 bytes. For the three-byte
  // characters 227 would fall inside the 76th, so the cut goes back to 75 * 3 = 225.
  const std::map<std::string, std::string> files = {
      {xs, std::string(227, 'x') + "_3134d2c5.sql"},
      {xs.substr(1) + "y", std::string(227, 'x') + "_3134d112.sql"},
      {euros, euros.substr(0, 75 * 3) + "_1b89d205.sql"},
  };
  std::vector<std::string> names;
  for (const auto& [table, file] : files) {
    EXPECT_EQ(ReadFile(out + "/" + file), FileOf(table, Run({"-ALong", table}).out));
    names.push_back(file);
  }
  EXPECT_EQ(testing::Names(out), Sorted(names));
}

// A table that cannot be loaded, or a file that cannot be made, ends the
// run: the files of the tables before it are whole, and there is no file
// for it or any table after it; an old file of a later table stays as it was.
TEST_F(ScriptCommand, OutputDirectoryFailingMidway) {
  ExecuteSqlite(dir / "shop.db", "create table Broken (id integer primary key, big varchar(9000));");
  const std::vector<std::string> list = Lines(Run({"-AShop", "--list"}).out);
  const std::map<std::string, std::string>& files = kFiles;
  // The tables that can be loaded, and so the only ones for which a run of their own can supply
  // the expected content.
  const std::vector<std::string> good = {"Alpha", "Audit", "beta", "Customer"};

  struct Case {
    const char* what;
    std::string failing;  // the table the run ends at
    bool directoryInItsPlace;
  } cases[] = {
      {"a table fails to load", "Broken", false},
      {"a directory in a file's place", "beta", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir / (std::string("out-") + c.failing);
    std::filesystem::create_directory(out);
    const auto failing = std::find(list.begin(), list.end(), c.failing);
    ASSERT_NE(failing, list.end());
    // Without a table after the failing one, the checks that later files are neither made nor
    // changed would prove nothing.
    ASSERT_NE(failing + 1, list.end()) << "no table after the failing one";
    const std::string& last = list.back();
    WriteFile(out + "/" + files.at(last), "old script\r\n");
    // A directory under the name of the table's file makes creating that file fail, although the
    // table itself loads without trouble.
    if (c.directoryInItsPlace) std::filesystem::create_directory(out + "/" + files.at(c.failing));

    const ProcessResult r = Run({"-AShop", "Alpha", "Audit", "beta", "Broken", "Customer", "--output-dir=" + out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string error =
        c.directoryInItsPlace ? "Cannot create file " + out + "/" + files.at(c.failing) + ": Is a directory"
                              : "Broken: column big: Invalid field size";
    // Audit comes before both failing tables and puts a warning on standard error first, so only
    // the last message is compared.
    EXPECT_EQ(r.err.substr(r.err.rfind("quillet-script: ")), "quillet-script: " + error + "\n");

    // Both cases end with the same four names. With Broken failing, Alpha, Audit and beta are new
    // files and Customer.sql is the old one; with beta failing, beta.sql is the directory.
    // Broken.sql must not appear in either.
    std::vector<std::string> names = {files.at(last)};
    if (c.directoryInItsPlace) names.push_back(files.at(c.failing));
    for (auto table = list.begin(); table != failing; ++table) {
      if (std::find(good.begin(), good.end(), *table) == good.end()) continue;
      EXPECT_EQ(ReadFile(out + "/" + files.at(*table)), FileOf(*table, Run({"-AShop", *table}).out)) << *table;
      names.push_back(files.at(*table));
    }
    EXPECT_EQ(testing::Names(out), Sorted(names));
    if (*failing != last) {
      EXPECT_EQ(ReadFile(out + "/" + files.at(last)), "old script\r\n");
    }
  }
}

// The version is the build's project version; asking for it touches no
// database, even when the line names one.
TEST_F(ScriptCommand, VersionPrintsTheProjectVersionAndNothingElse) {
  // The unknown alias would end any other run with status 1, so a status of 0 shows that --version
  // is answered before the alias is looked up.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, {"-AShop", "--all", "--version"}, {"-ANoSuchAlias", "--version"}}) {
    const ProcessResult r = Run(arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "quillet-script " QUILLET_EXPECTED_VERSION);
    EXPECT_NE(r.out.find("GPL-3.0-or-later"), std::string::npos) << r.out;
  }
  const ProcessResult help = Run({"--help"});
  EXPECT_NE(help.out.find("--version"), std::string::npos);
}

TEST_F(ScriptCommand, FindingsWarnAndStrictMakesThemAnError) {
  // A finding does not stop the run: the script for Audit is still written in full and the status
  // stays 0.
  ProcessResult r = Run({"-AShop", "Audit", "Customer"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "quillet-script: warning: Audit: no primary key \u2014 the update and delete procedures will not compile\n");
  const std::string script = r.out;
  // --strict changes only the status and adds the closing count. The script is the same as before,
  // so a caller has to look at the status and not at whether there is output.
  r = Run({"-AShop", "Audit", "Customer", "--strict"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, script);
  EXPECT_EQ(r.err,
            "quillet-script: warning: Audit: no primary key \u2014 the update and delete procedures will not compile\n"
            "quillet-script: 1 table needs attention\n");
  EXPECT_EQ(Run({"-AShop", "Customer", "--strict"}).status, 0);
  // The select procedure finds its row by the key as well, so the warning names it too once it is
  // switched on.
  r = Run({"-AShop", "Audit", "Customer", "--select=on"});
  EXPECT_EQ(r.err,
            "quillet-script: warning: Audit: no primary key \u2014 the update, delete and select procedures will not "
            "compile\n");
}

}  // namespace
}  // namespace quillet
