// A PostgreSQL server that goes away while a generation run of 200 tables is
// under way: its backend terminated from another connection, or the whole
// server stopped. The fault is brought in at a fixed point, after the first
// block has been handed on. The run then either ends with the lost
// connection's error after the complete blocks before it, or, where the
// tables were all read before the first block, finishes with every block
// exactly as without the fault. Nothing is ever handed on in part.
#include "OdbcTestServer.h"

#include "generator/GenerationRun.h"
#include "generator/TablesAhead.h"
#include "support/OwnServer.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using odbc_test::Execute;
using odbc_test::QueryText;

// More than a run reads ahead of its first block, so that a run that loses
// its server then cannot have read every table before.
constexpr int kTables = static_cast<int>(2 * TablesAhead::kAhead) + 100;

// The connection as every server but PostgreSQL is read: one table at a
// time through the catalog functions, with no bulk read ahead of the run.
class OneTableAtATime : public Connection {
 public:
  explicit OneTableAtATime(Connection& inner) : inner_(inner) {}
  std::vector<std::string> TableNames(bool systemTables) override { return inner_.TableNames(systemTables); }
  TableDescription DescribeTable(const std::string& entry) override { return inner_.DescribeTable(entry); }

 private:
  Connection& inner_;
};

void MakeTables(odbc::OdbcConnection& admin) {
  std::string sql;
  for (int i = 0; i < kTables; ++i)
    sql += "CREATE TABLE loss_" + std::to_string(1000 + i) + " (id integer PRIMARY KEY, name varchar(40), amount numeric(10,2));";
  Execute(admin, sql);
}

struct RunOutcome {
  std::vector<std::string> blocks;
  std::string error;  // empty when the run finished
};

// A whole run over the connection's tables; fault runs once the first block
// has been handed on.
RunOutcome Generate(Connection& connection, const std::vector<std::string>& entries,
                    const std::function<void()>& fault = {}) {
  RunOutcome outcome;
  try {
    GenerateScript(connection, entries, ProcedureOptions{}, "Clerks",
                   [&](const std::string&, const TableDefinitions&, std::string_view block, const std::vector<Finding>&) {
                     outcome.blocks.emplace_back(block);
                     if (outcome.blocks.size() == 1 && fault) fault();
                   });
  } catch (const Error& e) {
    outcome.error = e.what();
  }
  return outcome;
}

// The blocks of a run that lost its server are those of an undisturbed run,
// all of them or the ones before the error.
void ExpectWholeBlocksThenError(const RunOutcome& run, const std::vector<std::string>& reference, bool readAhead) {
  ASSERT_LE(run.blocks.size(), reference.size());
  for (std::size_t i = 0; i < run.blocks.size(); ++i) EXPECT_EQ(run.blocks[i], reference[i]) << "block " << i;
  if (run.error.empty()) {
    EXPECT_EQ(run.blocks.size(), reference.size());
    EXPECT_TRUE(readAhead) << "a run reading one table at a time cannot finish without its server";
    return;
  }
  EXPECT_LT(run.blocks.size(), reference.size());
  EXPECT_GE(run.blocks.size(), 1u);
  // The driver's own words for a lost connection, not a missing table.
  EXPECT_EQ(run.error.find("Table does not exist"), std::string::npos) << run.error;
  EXPECT_NE(run.error.find("onnection"), std::string::npos) << run.error;
  ::testing::Test::RecordProperty("error", run.error);
}

TEST(OdbcServerLoss, ABackendTerminatedInTheMiddleOfARun) {
  QUILLET_REQUIRE_TEST_SERVER(server);
  const std::string database = odbc_test::FreshDatabase(server);
  auto admin = odbc_test::OpenServer(server);  // in another database: not terminated
  MakeTables(*odbc_test::OpenServer(server, database));
  std::vector<std::string> entries = odbc_test::OpenServer(server, database)->TableNames(false);
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kTables));
  const std::vector<std::string> reference = Generate(*odbc_test::OpenServer(server, database), entries).blocks;
  ASSERT_EQ(reference.size(), entries.size());

  for (const bool readAhead : {false, true}) {
    SCOPED_TRACE(readAhead ? "with the bulk read" : "one table at a time");
    auto connection = odbc_test::OpenServer(server, database);
    const std::string pid = QueryText(*connection, "SELECT pg_backend_pid()");
    OneTableAtATime alone(*connection);
    Connection& used = readAhead ? static_cast<Connection&>(*connection) : alone;
    const RunOutcome run = Generate(used, entries, [&] {
      EXPECT_EQ(QueryText(*admin, "SELECT pg_terminate_backend(" + pid + ")::int"), "1");
    });
    ExpectWholeBlocksThenError(run, reference, readAhead);
    // Those read before the server went: the first table's and those the
    // run loaded ahead while its block was written.
    if (!readAhead) {
      EXPECT_LE(run.blocks.size(), 1 + 2 * TablesAhead::kAhead);
    }
    std::cout << (readAhead ? "bulk read: " : "one at a time: ") << run.blocks.size() << " blocks, "
              << (run.error.empty() ? "finished" : "error: " + run.error) << "\n";
    // The connection stays dead, and says so on every call.
    EXPECT_THROW(connection->TableNames(false), Error);
    EXPECT_THROW(connection->DescribeTable(entries[0]), Error);
  }
}

TEST(OdbcServerLoss, AServerStoppedInTheMiddleOfARun) {
  testing::OwnServer own(QUILLET_TOOLS_DIR);
  QUILLET_REQUIRE_OWN_SERVER(own);
  const auto open = [&] {
    return odbc_test::AsOdbc(OpenOdbc(odbc_test::StringAlias(own.ConnectionString()), own.User(), own.Password()));
  };
  MakeTables(*open());
  const std::vector<std::string> entries = open()->TableNames(false);
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kTables));
  const std::vector<std::string> reference = Generate(*open(), entries).blocks;
  ASSERT_EQ(reference.size(), entries.size());

  // Both runs are under way when the server stops: the one reading a table
  // at a time starts after the first block of the bulk run.
  auto bulk = open();
  auto single = open();
  OneTableAtATime alone(*single);
  RunOutcome oneByOne;
  const RunOutcome readAhead = Generate(*bulk, entries, [&] {
    oneByOne = Generate(alone, entries, [&] { own.Stop(); });
  });
  ExpectWholeBlocksThenError(readAhead, reference, true);
  ExpectWholeBlocksThenError(oneByOne, reference, false);
  EXPECT_LE(oneByOne.blocks.size(), 1 + 2 * TablesAhead::kAhead);
  std::cout << "bulk read: " << readAhead.blocks.size() << " blocks, "
            << (readAhead.error.empty() ? "finished" : "error: " + readAhead.error) << "\n";
  std::cout << "one at a time: " << oneByOne.blocks.size() << " blocks, error: " << oneByOne.error << "\n";

  // The bulk connection, whose run finished, fails its next call the same way.
  EXPECT_THROW(bulk->DescribeTable(entries[0]), Error);
  // And a new logon fails with the driver's message.
  EXPECT_THROW(open(), Error);
}

}  // namespace
}  // namespace quillet
