// The throw-away PostgreSQL server that tools/test-server starts, as the
// tests see it through its environment variables, and small helpers to run
// SQL on it through the ODBC driver.
#pragma once

#include "common/Error.h"
#include "engine/OdbcConnection.h"
#include "engine/OdbcDriver.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillet::odbc_test {

inline constexpr const char* kDsn = "QuilletTest";

struct TestServer {
  std::string port;
  std::string user;
  std::string password;
  std::string database;
  std::string directory;  // holds odbcinst.ini and odbc.ini
};

// The server of the environment, or nothing when no server was started.
inline std::optional<TestServer> ServerFromEnvironment() {
  const auto get = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
  };
  auto port = get("QUILLET_TEST_PG_PORT"), user = get("QUILLET_TEST_PG_USER"),
       password = get("QUILLET_TEST_PG_PASSWORD"), database = get("QUILLET_TEST_PG_DB"),
       directory = get("QUILLET_TEST_DIR");
  if (!port || !user || !password || !database || !directory || !get("ODBCSYSINI")) return std::nullopt;
  return TestServer{*port, *user, *password, *database, *directory};
}

#define QUILLET_REQUIRE_TEST_SERVER(server)                                                                  \
  const std::optional<::quillet::odbc_test::TestServer> server##_found =                                    \
      ::quillet::odbc_test::ServerFromEnvironment();                                                         \
  if (!server##_found)                                                                                       \
    GTEST_SKIP() << "No PostgreSQL test server: run tools/test-server start DIR and export what it prints"; \
  [[maybe_unused]] const ::quillet::odbc_test::TestServer& server = *server##_found

// A connection string for the server's database (or another database on it),
// without credentials.
inline std::string PostgresConnectionString(const TestServer& server, const std::string& database = "") {
  return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + server.port +
         ";Database=" + (database.empty() ? server.database : database) + ";BoolsAsChar=0";
}

inline AliasDefinition DsnAlias(const std::string& dsn = kDsn) {
  AliasDefinition alias;
  alias.name = dsn;
  alias.driver = "ODBC";
  alias.dsn = dsn;
  return alias;
}

inline AliasDefinition StringAlias(const std::string& connectionString, bool enableBCD = false) {
  AliasDefinition alias;
  alias.name = "Test";
  alias.driver = "ODBC";
  alias.connectionString = connectionString;
  alias.enableBCD = enableBCD;
  return alias;
}

inline std::unique_ptr<odbc::OdbcConnection> AsOdbc(std::unique_ptr<Connection> connection) {
  auto* odbc = dynamic_cast<odbc::OdbcConnection*>(connection.get());
  if (!odbc) throw Error("not an ODBC connection");
  connection.release();
  return std::unique_ptr<odbc::OdbcConnection>(odbc);
}

inline std::unique_ptr<odbc::OdbcConnection> OpenServer(const TestServer& server, const std::string& database = "",
                                                        bool enableBCD = false) {
  return AsOdbc(OpenOdbc(StringAlias(PostgresConnectionString(server, database), enableBCD), server.user,
                         server.password));
}

// Runs one statement; its result, if any, is discarded.
inline void Execute(odbc::OdbcConnection& connection, const std::string& sql) {
  odbc::Handle statement = odbc::NewHandle(SQL_HANDLE_STMT, connection.Native());
  const SQLRETURN rc = SQLExecDirect(statement.get(), odbc::Text(sql), static_cast<SQLINTEGER>(sql.size()));
  if (rc == SQL_NO_DATA) return;  // a statement that touched no row
  odbc::Check(rc, statement, "SQLExecDirect");
}

// The first column of the first row of a query, as text.
inline std::string QueryText(odbc::OdbcConnection& connection, const std::string& sql) {
  odbc::Handle statement = odbc::NewHandle(SQL_HANDLE_STMT, connection.Native());
  odbc::Check(SQLExecDirect(statement.get(), odbc::Text(sql), static_cast<SQLINTEGER>(sql.size())), statement,
              "SQLExecDirect");
  if (!odbc::Fetch(statement)) throw Error("no row: " + sql);
  return odbc::GetText(statement, 1).value_or("");
}

// A name of the current test's own, for its database or file: the tests run
// in parallel processes on one server, each test once.
inline std::string PerTestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "_" + test->name();
  std::string clean;
  for (char c : name) clean += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  return "odbc_" + std::to_string(std::hash<std::string>{}(clean) % 1000000000) + "_" + clean.substr(0, 30);
}

// A fresh database of the current test's own, dropped first if a former run
// left it; returns its name.
inline std::string FreshDatabase(const TestServer& server) {
  const std::string database = PerTestName();
  auto admin = OpenServer(server);
  Execute(*admin, "DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
  Execute(*admin, "CREATE DATABASE " + database);
  return database;
}

}  // namespace quillet::odbc_test
