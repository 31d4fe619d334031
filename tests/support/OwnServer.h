// A PostgreSQL server of a test's own, started by tools/test-server in a
// temporary directory, for faults that would hurt the shared test server:
// stopping it in the middle of a run. Without the server binaries Started()
// is false and Reason() says why, for GTEST_SKIP.
#pragma once

#include "support/Process.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace quillet::testing {

class OwnServer {
 public:
  // tools is the repository's tools/ directory.
  explicit OwnServer(const std::string& tools) : script_(tools + "/test-server") {
    // As root the server runs as another user, who must reach its directory.
    std::filesystem::permissions(dir_.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                                  std::filesystem::perms::others_exec);
    const ProcessResult started = RunProcess(script_, {"start", dir_ / "server"});
    running_ = true;  // stopped at the end whatever part of it started
    if (started.status != 0) {
      reason_ = "tools/test-server could not start a server: " + started.err;
      return;
    }
    std::istringstream lines(started.out);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t equals = line.find('=');
      if (line.rfind("export ", 0) != 0 || equals == std::string::npos) continue;
      env_[line.substr(7, equals - 7)] = line.substr(equals + 1);
    }
    // The driver manager finds the ODBC drivers through ODBCSYSINI; the
    // shared server's configuration names the same drivers.
    if (!std::getenv("ODBCSYSINI")) ::setenv("ODBCSYSINI", Value("ODBCSYSINI").c_str(), 1);
  }
  ~OwnServer() { Stop(); }
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;

  bool Started() const { return !env_.empty(); }
  const std::string& Reason() const { return reason_; }

  // One of the variables tools/test-server prints (QUILLET_TEST_PG_PORT, ...).
  std::string Value(const std::string& name) const {
    const auto found = env_.find(name);
    return found == env_.end() ? "" : found->second;
  }
  std::string Port() const { return Value("QUILLET_TEST_PG_PORT"); }
  std::string User() const { return Value("QUILLET_TEST_PG_USER"); }
  std::string Password() const { return Value("QUILLET_TEST_PG_PASSWORD"); }
  std::string Database() const { return Value("QUILLET_TEST_PG_DB"); }

  // A connection string for its database through psqlODBC, without credentials.
  std::string ConnectionString() const {
    return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + Port() + ";Database=" + Database() +
           ";BoolsAsChar=0";
  }

  // Stops the server (a fast shutdown: connections are cut). Returns once
  // it is down.
  void Stop() {
    if (!running_) return;
    running_ = false;
    RunProcess(script_, {"stop", dir_ / "server"});
  }

 private:
  std::string script_;
  TempDir dir_;
  std::map<std::string, std::string> env_;
  std::string reason_;
  bool running_ = false;
};

#define QUILLET_REQUIRE_OWN_SERVER(server) \
  if (!(server).Started()) GTEST_SKIP() << (server).Reason()

}  // namespace quillet::testing
