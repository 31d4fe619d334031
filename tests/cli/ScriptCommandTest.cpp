// quillet-script run as a process, on SQLite databases made by the tests.
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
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
  ProcessResult Run(const std::vector<std::string>& arguments, std::map<std::string, std::string> env = {}) {
    env.emplace("QUILLET_ALIASES", dir / "Aliases.ini");
    env.emplace("LC_ALL", "en_US.UTF-8");
    env.emplace("QUILLET_PASSWORD", "");
    return RunProcess(program(), arguments, env);
  }

  TempDir dir;
};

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

TEST_F(ScriptCommand, ListsTablesInTheLocalesCaseSensitiveOrder) {
  ProcessResult r = Run({"-AShop", "--list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Alpha\nAudit\nbeta\nCustomer\n");
  r = Run({"-AShop", "--list"}, {{"LC_ALL", "C"}});
  EXPECT_EQ(r.out, "Alpha\nAudit\nCustomer\nbeta\n");
  r = Run({"--aliases"});
  EXPECT_EQ(r.out.substr(0, 5), "Shop\n");
}

TEST_F(ScriptCommand, GeneratesTheWorkedExampleAndNamedTablesInListOrderOnce) {
  ProcessResult one = Run({"-AShop", "Customer"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, kCustomerBlock);

  const ProcessResult all = Run({"-AShop", "--all"});
  const ProcessResult named = Run({"-AShop", "Customer", "Alpha", "beta", "Audit", "Alpha"});
  EXPECT_EQ(named.out, all.out);
  EXPECT_LT(all.out.find("/* Alpha"), all.out.find("/* Audit"));
  EXPECT_LT(all.out.find("/* beta"), all.out.find("/* Customer"));
  EXPECT_EQ(all.out.substr(all.out.find("\r\n/* Customer")), kCustomerBlock);
}

TEST_F(ScriptCommand, SettingsComeFromConfigAndOptionsOverrideThem) {
  const std::string config = "[Settings]\nAliasName=shop\nGroupName=Clerks\n[Options]\nP1=0\n";
  WriteFile(dir / "Config.ini", config);
  ProcessResult r = Run({"Customer"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("grant execute on InsCustomer to Clerks\r\n"), std::string::npos);
  EXPECT_EQ(r.out.find("@@identity"), std::string::npos);

  r = Run({"Customer", "--group=Sales", "--identity=on", "--key-params=on", "--key-output=on", "--delete-key-only=off"});
  EXPECT_NE(r.out.find("grant execute on DelCustomer to Sales\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("@@identity"), std::string::npos);
  EXPECT_NE(r.out.find("create procedure InsCustomer\r\n  @CustID int OUTPUT,\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("create procedure DelCustomer\r\n  @CustID int,\r\n  @Name varchar(40),"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "Config.ini"), config);  // never written
}

TEST_F(ScriptCommand, AFailingTableEndsTheRunAfterTheCompleteBlocksBeforeIt) {
  ExecuteSqlite(dir / "shop.db", "create table Broken (id integer primary key, big varchar(9000));");
  const ProcessResult r = Run({"-AShop", "Customer", "Alpha", "Broken"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillet-script: Invalid field size\n");
  const ProcessResult good = Run({"-AShop", "Alpha", "Customer"});
  EXPECT_EQ(r.out, good.out.substr(0, good.out.find("\r\n/* Customer")));  // Alpha, then Broken fails

  WriteFile(dir / "old.sql", "old script\r\n");
  const ProcessResult toFile = Run({"-AShop", "--all", "--output=" + (dir / "old.sql")});
  EXPECT_EQ(toFile.status, 1);
  EXPECT_EQ(ReadFile(dir / "old.sql"), "old script\r\n");
  // Only the command, the alias file, the database and the old script: no temporary left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4);
}

TEST_F(ScriptCommand, OutputFileHoldsExactlyTheScript) {
  const ProcessResult toOut = Run({"-AShop", "--all"});
  const ProcessResult toFile = Run({"-AShop", "--all", "--output=" + (dir / "all.sql")});
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadFile(dir / "all.sql"), toOut.out);
  const ProcessResult nowhere = Run({"-AShop", "--all", "--output=" + (dir / "no/such/dir/x.sql")});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.err, "quillet-script: Cannot create file " + (dir / "no/such/dir/x.sql") + "\n");
}

TEST_F(ScriptCommand, ErrorsAndUsage) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } cases[] = {
      {{"-AShop", "Nope", "Customer"}, 1, "quillet-script: table not found: Nope\n"},
      {{"-ANoSuchAlias", "-Usa", "-PTopSecret1", "--all"}, 1, "quillet-script: Unknown database alias: NoSuchAlias\n"},
      {{"-AShop"}, 2, ""},
      {{"-AShop", "--all", "--identity=maybe"}, 2, ""},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Run(c.arguments);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(r.err.find("TopSecret1"), std::string::npos);
    if (c.status == 2) {
      EXPECT_NE(r.err.find("usage: quillet-script"), std::string::npos);
    }
  }
  const ProcessResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--delete-key-only=on|off"), std::string::npos);
}

TEST_F(ScriptCommand, FindingsWarnAndStrictMakesThemAnError) {
  ProcessResult r = Run({"-AShop", "Audit", "Customer"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "quillet-script: warning: Audit: no primary key \u2014 the update and delete procedures will not compile\n");
  const std::string script = r.out;
  r = Run({"-AShop", "Audit", "Customer", "--strict"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, script);
  EXPECT_EQ(r.err,
            "quillet-script: warning: Audit: no primary key \u2014 the update and delete procedures will not compile\n"
            "quillet-script: 1 table needs attention\n");
  EXPECT_EQ(Run({"-AShop", "Customer", "--strict"}).status, 0);
}

}  // namespace
}  // namespace quillet
