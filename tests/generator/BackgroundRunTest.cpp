// A generation run on its worker thread, over real SQLite files: portions of
// whole blocks in order, a failing table, a cancel while the worker waits
// for a locked database, and a taker waiting for blocks; and a run stopped
// while the read of its tables waits for one.
#include "generator/BackgroundRun.h"

#include "common/Error.h"
#include "engine/SqliteDriver.h"
#include "generator/GenerationRun.h"
#include "support/Process.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <stdexcept>

namespace quillet {
namespace {

using testing::ExecuteSqlite;
using testing::TempDir;

AliasDefinition Alias(const std::string& path) {
  AliasDefinition alias;
  alias.name = "Test";
  alias.driver = "SQLite";
  alias.database = path;
  return alias;
}

// "t001" ... with a few columns each; where broken names one, that table
// has a column no field can hold, so that loading it fails.
std::string Tables(int count, int broken = 0) {
  std::string sql = "BEGIN;";
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%03d", i);
    sql += std::string("CREATE TABLE ") + name + " (id INTEGER PRIMARY KEY, name VARCHAR(40), amount MONEY" +
           (i == broken ? ", big VARCHAR(9000)" : "") + ");";
  }
  return sql + "COMMIT;";
}

std::vector<std::string> Entries(int count) {
  std::vector<std::string> entries;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%03d", i);
    entries.push_back(name);
  }
  return entries;
}

// Everything a run hands on, taken in portions of at most maxBytes (or one
// block) once the worker has ended.
struct Outcome {
  std::string text;
  std::vector<std::string> tables;
  std::size_t portions = 0;
  std::string error;
};

Outcome TakeAll(BackgroundRun& run, std::size_t maxBytes) {
  run.Wait();
  Outcome outcome;
  for (;;) {
    BackgroundRun::Portion portion = run.Take(maxBytes);
    std::size_t offset = 0;
    for (const BackgroundRun::Block& block : portion.blocks) {
      // Each block starts with its table's comment.
      EXPECT_EQ(portion.text.compare(offset, 5, "\r\n/* "), 0) << block.entry;
      if (portion.blocks.size() > 1) {
        EXPECT_LE(portion.text.size(), maxBytes);
      }
      outcome.tables.push_back(block.entry);
      offset += block.size;
    }
    EXPECT_EQ(offset, portion.text.size());
    EXPECT_EQ(portion.done, outcome.tables.size());
    outcome.text += portion.text;
    ++outcome.portions;
    if (portion.finished) {
      if (portion.error) {
        try {
          std::rethrow_exception(portion.error);
        } catch (const Error& e) {
          outcome.error = e.what();
        }
      }
      return outcome;
    }
  }
}

// "t001" ... of 61 columns each: a thousand of them make a script of
// several times the blocks a worker may keep waiting.
std::string WideTables(int count) {
  std::string sql = "BEGIN;";
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%03d", i);
    sql += std::string("CREATE TABLE ") + name + " (id INTEGER PRIMARY KEY";
    for (int c = 1; c <= 60; ++c) sql += ", note_" + std::to_string(c) + " VARCHAR(40)";
    sql += ");";
  }
  return sql + "COMMIT;";
}

// The text the command writes for entries.
std::string Script(Connection& connection, const std::vector<std::string>& entries) {
  std::string text;
  try {
    GenerateScript(connection, entries, {}, "Clerks",
                   [&text](const std::string&, const TableDefinitions&, std::string_view block,
                           const std::vector<Finding>&) { text += block; });
  } catch (const Error&) {
  }
  return text;
}

TEST(BackgroundRun, HandsOnWholeBlocksInOrderUpToAFailingTable) {
  struct Case {
    const char* name;
    int tables;
    int broken;
    std::size_t maxBytes;
    int expectedTables;
    std::string error;
  } cases[] = {
      {"one portion", 40, 0, 1 << 20, 40, ""},
      {"small portions", 40, 0, 3000, 40, ""},
      {"portions smaller than a block", 10, 0, 1, 10, ""},
      {"failing table midway", 40, 25, 3000, 24, "Invalid field size"},
      {"failing first table", 5, 1, 3000, 0, "Invalid field size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ExecuteSqlite(dir / "db.sqlite", Tables(c.tables, c.broken));
    const auto connection = OpenSqlite(Alias(dir / "db.sqlite"));
    BackgroundRun run(*connection, Entries(c.tables), {}, "Clerks");
    EXPECT_EQ(run.Total(), static_cast<std::size_t>(c.tables));
    EXPECT_EQ(run.Entries(), Entries(c.tables));
    const Outcome outcome = TakeAll(run, c.maxBytes);
    EXPECT_EQ(run.Entries(), Entries(c.tables));  // as the worker left them
    EXPECT_EQ(outcome.error, c.error);
    std::vector<std::string> expected = Entries(c.expectedTables);
    EXPECT_EQ(outcome.tables, expected);
    EXPECT_EQ(outcome.text, Script(*OpenSqlite(Alias(dir / "db.sqlite")), Entries(c.tables)));
    if (c.maxBytes < 1000) {
      EXPECT_EQ(outcome.portions, expected.size());  // one block each; the last tells the end
    }
    EXPECT_FALSE(run.Cancelled());
  }
}

// A read-write connection of the test's own, standing for another program
// that holds the database.
class Locker {
 public:
  explicit Locker(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  }
  ~Locker() { sqlite3_close(db_); }
  void Execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(BackgroundRun, CancelStopsAfterTheTableInHand) {
  TempDir dir;
  ExecuteSqlite(dir / "db.sqlite", Tables(300));
  const auto connection = OpenSqlite(Alias(dir / "db.sqlite"), 60000);
  Locker locker(dir / "db.sqlite");
  locker.Execute("CREATE TABLE other (a int)");  // a schema change the worker must reread
  locker.Execute("BEGIN EXCLUSIVE");
  // The worker waits for the lock on its first table at the latest.
  BackgroundRun run(*connection, Entries(300), {}, "Clerks");
  run.Cancel();
  EXPECT_TRUE(run.Cancelled());
  locker.Execute("COMMIT");
  const Outcome outcome = TakeAll(run, 1 << 20);
  EXPECT_EQ(outcome.error, "");
  // Nothing or the one table it was reading, whole.
  EXPECT_LE(outcome.tables.size(), 1u);
  EXPECT_EQ(outcome.text, Script(*OpenSqlite(Alias(dir / "db.sqlite")), Entries(static_cast<int>(outcome.tables.size()))));
}

// A database of count tables that another program holds locked after
// changing its schema, so that the next read of any table waits for the
// lock, for ten minutes at most.
struct LockedTables {
  explicit LockedTables(int count) : LockedTables(Tables(count)) {}
  explicit LockedTables(const std::string& schema) {
    ExecuteSqlite(dir / "db.sqlite", schema);
    connection = OpenSqlite(Alias(dir / "db.sqlite"), 600000);
    locker.emplace(dir / "db.sqlite");
    locker->Execute("CREATE TABLE other (a int)");
    locker->Execute("BEGIN EXCLUSIVE");
  }
  TempDir dir;
  std::unique_ptr<Connection> connection;
  std::optional<Locker> locker;
};

TEST(BackgroundRun, CancelInterruptsAReadThatWaitsForALock) {
  LockedTables db(300);
  Connection* connection = db.connection.get();
  BackgroundRun run(*connection, Entries(300), {}, "Clerks");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the worker waits for the lock by now
  run.Cancel();
  // The run ends while the lock is held; should it not, the lock is let go
  // so that the test ends.
  auto ended = std::async(std::launch::async, [&run] { return TakeAll(run, 1 << 20); });
  const bool endedWhileLocked = ended.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  db.locker->Execute("COMMIT");
  const Outcome outcome = ended.get();
  EXPECT_TRUE(endedWhileLocked);
  EXPECT_EQ(outcome.error, "");
  EXPECT_TRUE(outcome.tables.empty());
  // The connection reads again afterwards.
  EXPECT_EQ(Script(*connection, Entries(2)), Script(*OpenSqlite(Alias(db.dir / "db.sqlite")), Entries(2)));
}

// The tables are read ahead on a thread of the run's own: a stop ends the
// run while that read waits for a lock, and nothing of it is handed on.
TEST(GenerationRun, AStopEndsTheRunWhileItsReadWaitsForALock) {
  LockedTables db(40);
  Connection* connection = db.connection.get();
  std::stop_source stop;
  auto run = std::async(std::launch::async, [&] {
    int blocks = 0;
    GenerateScript(*connection, Entries(40), {}, "Clerks",
                   [&blocks](const std::string&, const TableDefinitions&, std::string_view,
                             const std::vector<Finding>&) { ++blocks; },
                   stop.get_token());
    return blocks;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the read waits for the lock by now
  stop.request_stop();
  const bool endedWhileLocked = run.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  db.locker->Execute("COMMIT");
  EXPECT_TRUE(endedWhileLocked);
  EXPECT_EQ(run.get(), 0);
  // The connection reads again afterwards.
  EXPECT_EQ(Script(*connection, Entries(2)), Script(*OpenSqlite(Alias(db.dir / "db.sqlite")), Entries(2)));
}

// A taker that falls behind holds the worker once the blocks waiting reach
// their limit, instead of the whole script piling up; taken, they are all
// there, in order.
TEST(BackgroundRun, AWorkerAheadOfItsTakerWaits) {
  TempDir dir;
  ExecuteSqlite(dir / "db.sqlite", WideTables(1000));
  const auto connection = OpenSqlite(Alias(dir / "db.sqlite"));
  const std::string whole = Script(*OpenSqlite(Alias(dir / "db.sqlite")), Entries(1000));
  ASSERT_GT(whole.size(), BackgroundRun::kMaxWaitingBytes + 1024 * 1024);

  BackgroundRun run(*connection, Entries(1000), {}, "Clerks");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the whole script, were nothing holding the worker
  BackgroundRun::Portion first = run.Take(whole.size());
  EXPECT_FALSE(first.finished);
  EXPECT_LT(first.text.size(), BackgroundRun::kMaxWaitingBytes + 16 * 1024);  // the limit and one block
  std::string text(first.text);
  for (BackgroundRun::Portion portion = first; !portion.finished;) {
    portion = run.Take(256 * 1024);
    text += portion.text;
    if (!portion.finished && !run.HasMore()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(text, whole);
}

// A taker waiting for blocks is woken by the first one to come and by the
// end of the run, and waits no longer than it asked while none comes. The
// worker, once its blocks waiting reach their limit, waits for the taker:
// only a block's coming can wake the taker then.
TEST(BackgroundRun, WaitingForMoreEndsWithABlockTheRunsEndOrTheTimeout) {
  using namespace std::chrono_literals;
  LockedTables db(WideTables(1000));
  BackgroundRun run(*db.connection, Entries(1000), {}, "Clerks");
  // The worker waits for the lock: nothing comes.
  EXPECT_FALSE(run.WaitForMore(100ms));
  EXPECT_FALSE(run.HasMore());
  db.locker->Execute("COMMIT");
  // Woken by the first block, long before the time asked for is up.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(run.WaitForMore(600s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 300s);
  std::string text;
  std::size_t portions = 0;
  for (BackgroundRun::Portion portion; !portion.finished; ++portions) {
    // Each wait ends with a block or with the run's end.
    ASSERT_TRUE(run.WaitForMore(600s));
    portion = run.Take(1 << 20);
    text += portion.text;
  }
  EXPECT_GT(portions, 1u);
  EXPECT_EQ(text, Script(*OpenSqlite(Alias(db.dir / "db.sqlite")), Entries(1000)));
  // Once the run has ended there is nothing to wait for.
  EXPECT_TRUE(run.WaitForMore(600s));
}

TEST(BackgroundRun, EndingTheObjectMidwayCancelsAndWaits) {
  TempDir dir;
  ExecuteSqlite(dir / "db.sqlite", Tables(300));
  const auto connection = OpenSqlite(Alias(dir / "db.sqlite"), 60000);
  {
    BackgroundRun run(*connection, Entries(300), {}, "Clerks");
  }
  // The connection is free again and whole.
  EXPECT_EQ(Script(*connection, Entries(2)), Script(*OpenSqlite(Alias(dir / "db.sqlite")), Entries(2)));
}

}  // namespace
}  // namespace quillet
