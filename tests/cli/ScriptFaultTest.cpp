// quillet-script when the system or the database lets it down: an output
// file it cannot write, a standard output that fills up, a SQLite file that
// is damaged, locked or deleted under it. Each fault gives a clear error and
// exit status 1; an old output file stays as it was, byte for byte, and no
// temporary file is left; standard output holds whole blocks only.
#include "cli/ScriptFixture.h"
#include "support/PipedProcess.h"
#include "support/ScratchMount.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace testing;

const std::string kOldScript = "old script\r\n";

class ScriptFault : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    ExecuteSqlite(dir / "shop.db",
                  "create table Customer (CustID integer primary key, Name varchar(40));"
                  "create table Orders (OrderID integer primary key, CustID int, Total money);");
    script_ = Run({"-AShop", "--all"}).out;
    ASSERT_EQ(BlockCount(script_), 2u);
  }

  // Runs --all into path, which holds the old script, and expects the run to
  // fail with message and to leave the old script and nothing else.
  void ExpectOutputRefused(const std::string& path, const std::string& message) {
    const std::vector<std::string> before = Names(fs::path(path).parent_path());
    const ProcessResult r = Run({"-AShop", "--all", "--output=" + path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quillet-script: " + message + "\n");
    EXPECT_EQ(Names(fs::path(path).parent_path()), before);
  }

  std::string script_;  // the whole script of the database
};

TEST_F(ScriptFault, AFullDiskKeepsTheOldOutputFile) {
  ScratchMount disk;
  QUILLET_REQUIRE_MOUNT(disk);
  const std::string path = disk / "all.sql";
  WriteFile(path, kOldScript);
  ASSERT_TRUE(disk.Fill());
  ExpectOutputRefused(path, "Unable to write to " + path + ": No space left on device");
  EXPECT_EQ(ReadFile(path), kOldScript);

  // No old file: none is made.
  fs::remove(path);
  ASSERT_TRUE(disk.Fill());
  ExpectOutputRefused(path, "Unable to write to " + path + ": No space left on device");
  EXPECT_FALSE(fs::exists(path));
}

// --output-dir onto a disk that fills up after some tables: the run fails,
// the files of the tables before are whole, and there is no partial or
// temporary file.
TEST_F(ScriptFault, AFullDiskMidwayKeepsTheWholeFilesBeforeIt) {
  std::string sql;
  for (int i = 10; i < 70; ++i) sql += "create table t" + std::to_string(i) + " (id integer primary key, v varchar(20));";
  ExecuteSqlite(dir / "shop.db", sql);
  ScratchMount disk("64k");
  QUILLET_REQUIRE_MOUNT(disk);
  const ProcessResult whole = Run({"-AShop", "--all"});
  ASSERT_EQ(BlockCount(whole.out), 62u);
  std::vector<std::string> blocks;  // each table's block, in list order
  for (std::size_t at = 0; at < whole.out.size();) {
    std::size_t next = whole.out.find("go\r\n\r\n/* ", at);
    next = next == std::string::npos ? whole.out.size() : next + 4;
    blocks.push_back(whole.out.substr(at, next - at));
    at = next;
  }
  ASSERT_EQ(blocks.size(), 62u);
  const std::string list = Run({"-AShop", "--list"}).out;

  const std::string out = disk / "sql";
  const ProcessResult r = Run({"-AShop", "--all", "--output-dir=" + out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  const std::string prefix = "quillet-script: Unable to write to " + out + "/";
  EXPECT_EQ(r.err.substr(0, prefix.size()), prefix) << r.err;
  const std::string suffix = ".sql: No space left on device\n";
  EXPECT_TRUE(r.err.size() > suffix.size() && r.err.compare(r.err.size() - suffix.size(), suffix.size(), suffix) == 0)
      << r.err;
  const std::vector<std::string> written = Names(out);
  EXPECT_GT(written.size(), 0u);
  EXPECT_LT(written.size(), 62u);
  // The first tables of the list, each with its whole block, and nothing else.
  std::vector<std::string> expected;
  for (std::size_t i = 0, at = 0; i < written.size(); ++i) {
    const std::size_t end = list.find('\n', at);
    const std::string table = list.substr(at, end - at);
    at = end + 1;
    expected.push_back(table + ".sql");
    EXPECT_EQ(ReadFile(out + "/" + table + ".sql"), blocks[i]) << table;
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(written, expected);
}

TEST_F(ScriptFault, AReadOnlyFileSystemKeepsTheOldOutputFile) {
  ScratchMount disk;
  QUILLET_REQUIRE_MOUNT(disk);
  const std::string path = disk / "all.sql";
  WriteFile(path, kOldScript);
  ASSERT_TRUE(disk.MakeReadOnly());
  ExpectOutputRefused(path, "Cannot create file " + path + ": Read-only file system");
  EXPECT_EQ(ReadFile(path), kOldScript);
  ExpectOutputRefused(disk / "new.sql", "Cannot create file " + (disk / "new.sql") + ": Read-only file system");
}

TEST_F(ScriptFault, AReadOnlyDirectoryKeepsTheOldOutputFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a directory whatever its permission bits";
  fs::create_directory(dir / "out");
  const std::string path = dir / "out/all.sql";
  WriteFile(path, kOldScript);
  fs::permissions(dir / "out", fs::perms::owner_read | fs::perms::owner_exec);
  ExpectOutputRefused(path, "Cannot create file " + path + ": Permission denied");
  EXPECT_EQ(ReadFile(path), kOldScript);
}

// Replacing the file by renaming would pass over its permissions: a file
// nobody may write is refused like one the system refuses, also to root.
TEST_F(ScriptFault, AReadOnlyOutputFileIsNeverReplaced) {
  fs::create_directory(dir / "out");
  const std::string path = dir / "out/all.sql";
  for (const fs::perms mode : {fs::perms::owner_read, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read}) {
    WriteFile(path, kOldScript);
    fs::permissions(path, mode);
    ExpectOutputRefused(path, "Cannot create file " + path + ": Permission denied");
    EXPECT_EQ(ReadFile(path), kOldScript);
    EXPECT_EQ(fs::status(path).permissions(), mode);
    fs::permissions(path, fs::perms::owner_all);
  }
  // A directory, a pipe or a device in the file's place is no file to replace.
  fs::remove(path);
  fs::create_directory(path);
  ExpectOutputRefused(path, "Cannot create file " + path + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(path));
  ExpectOutputRefused("/dev/null", "Cannot create file /dev/null: not a regular file");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// An output file that is a symbolic link: the file it leads to gets the
// script, and the link stays.
TEST_F(ScriptFault, ASymbolicLinkOutputIsWrittenThrough) {
  fs::create_directory(dir / "kept");
  WriteFile(dir / "kept/all.sql", kOldScript);
  fs::create_symlink("kept/all.sql", dir / "all.sql");
  const ProcessResult r = Run({"-AShop", "--all", "--output=" + (dir / "all.sql")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir / "all.sql"));
  EXPECT_EQ(ReadFile(dir / "kept/all.sql"), script_);
}

// Standard output that takes no more bytes: the run fails, saying so.
TEST_F(ScriptFault, AFullStandardOutputFailsTheRun) {
  const ProcessResult r = RunProcess("/bin/sh", {"-c", "exec \"$0\" \"$@\" >/dev/full", Program(), "-AShop", "--all"},
                                     Environment());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillet-script: Unable to write to standard output: No space left on device\n");
  const ProcessResult list =
      RunProcess("/bin/sh", {"-c", "exec \"$0\" \"$@\" >/dev/full", Program(), "-AShop", "--list"}, Environment());
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.err, "quillet-script: Unable to write to standard output: No space left on device\n");
}

// A database file that is damaged or no database: the run fails at once,
// naming the file; no script, and the old output file stays.
TEST_F(ScriptFault, ADamagedDatabaseFailsBeforeAnyScript) {
  std::vector<std::string> schema;
  for (int i = 0; i < 60; ++i) schema.push_back("create table t" + std::to_string(i) + " (a integer primary key, b text);");
  std::string sql;
  for (const std::string& s : schema) sql += s;
  ExecuteSqlite(dir / "big.db", sql);
  const std::string whole = ReadFile(dir / "big.db");
  const struct {
    std::string name, content, message;
  } cases[] = {
      {"truncated", whole.substr(0, whole.size() / 2), "database disk image is malformed"},
      {"header only", whole.substr(0, 100), "database disk image is malformed"},
      {"text", std::string(4096, 'x'), "file is not a database"},
      {"zeros", std::string(8192, '\0'), "file is not a database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "shop.db", c.content);
    WriteFile(dir / "all.sql", kOldScript);
    const ProcessResult r = Run({"-AShop", "--all", "--output=" + (dir / "all.sql")});
    EXPECT_EQ(ReadFile(dir / "all.sql"), kOldScript);
    EXPECT_EQ(ReadFile(dir / "shop.db"), c.content);  // read-only: never touched
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillet-script: Cannot open database file " + (dir / "shop.db") + ": " + c.message + "\n");
    const ProcessResult toOut = Run({"-AShop", "--all"});
    EXPECT_EQ(toOut.status, 1);
    EXPECT_EQ(toOut.out, "");
  }
}

// A database that another program holds locked: the command waits for the
// lock a few seconds, then fails saying so, and never hangs.
TEST_F(ScriptFault, ALockedDatabaseIsWaitedForThenReported) {
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "shop.db").c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  const auto start = std::chrono::steady_clock::now();
  WriteFile(dir / "all.sql", kOldScript);
  const ProcessResult locked = Run({"-AShop", "--all", "--output=" + (dir / "all.sql")});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(locked.status, 1);
  EXPECT_EQ(locked.err, "quillet-script: Cannot open database file " + (dir / "shop.db") + ": database is locked\n");
  EXPECT_EQ(ReadFile(dir / "all.sql"), kOldScript);

  // A lock given up while the command waits: the run goes through.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  });
  const ProcessResult waited = Run({"-AShop", "--all"});
  release.join();
  EXPECT_EQ(waited.status, 0) << waited.err;
  EXPECT_EQ(waited.out, script_);
  sqlite3_close(writer);
}

// The database file deleted, replaced by another or overwritten after the
// table list was read and while the blocks are being written. The command
// goes on reading the file it opened, so a deleted or replaced file still
// gives the whole script, exactly. A file overwritten in place is another
// database from then on: whole blocks, then the first table it lacks ends
// the run.
TEST_F(ScriptFault, ADatabaseDeletedReplacedOrOverwrittenDuringTheRun) {
  std::string sql;
  for (int i = 0; i < 300; ++i)
    sql += "create table t" + std::to_string(i) + " (id" + std::to_string(i) + " integer primary key, v varchar(20));";
  ExecuteSqlite(dir / "many.db", sql);
  WriteFile(dir / "Aliases.ini", "[Many]\nDriver=SQLite\nDatabase=run.db\n");
  fs::copy_file(dir / "many.db", dir / "run.db");
  const ProcessResult reference = Run({"-AMany", "--all"});
  ASSERT_EQ(reference.status, 0) << reference.err;
  ASSERT_EQ(BlockCount(reference.out), 300u);
  ExecuteSqlite(dir / "other.db", "create table t0 (other integer primary key);");

  for (const std::string fault : {"deleted", "replaced", "overwritten"}) {
    SCOPED_TRACE(fault);
    fs::remove(dir / "run.db");
    fs::copy_file(dir / "many.db", dir / "run.db");
    PipedProcess run(Program(), {"-AMany", "--all"}, Environment());
    ASSERT_TRUE(run.WaitForOutput(1)) << "the run ended before it wrote anything";
    if (fault == "deleted") {
      fs::remove(dir / "run.db");
    } else if (fault == "replaced") {
      fs::copy_file(dir / "other.db", dir / "new.db", fs::copy_options::overwrite_existing);
      fs::rename(dir / "new.db", dir / "run.db");
    } else {
      WriteFile(dir / "run.db", ReadFile(dir / "other.db"));
    }
    const ProcessResult r = run.Finish();
    if (fault != "overwritten") {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(r.out == reference.out) << "the script differs from the one before the fault";
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(IsWholeBlocksOf(r.out, reference.out));
    const std::size_t blocks = BlockCount(r.out);
    EXPECT_GT(blocks, 0u);
    EXPECT_LT(blocks, 300u);
    EXPECT_EQ(r.err, "quillet-script: Table does not exist: " + reference.out.substr(reference.out.find("/* ", r.out.size()) + 3,
              reference.out.find(" procedures */", r.out.size()) - reference.out.find("/* ", r.out.size()) - 3) + "\n");
  }
}

}  // namespace
}  // namespace quillet
