// quillet-script as the fault and input tests run it: a copy of the command
// in a directory of the test's own (so that the Config.ini beside it is the
// test's), an alias file there, and what a failed run may leave behind.
#pragma once

#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillet::testing {

class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(QUILLET_SCRIPT_PATH, Program());
    WriteFile(dir / "Aliases.ini", "[Shop]\nDriver=SQLite\nDatabase=shop.db\n");
  }

  std::string Program() const { return dir / "quillet-script"; }

  // The environment a run gets: the test's alias file, a UTF-8 locale and
  // no password from outside, changed by extra.
  std::map<std::string, std::string> Environment(std::map<std::string, std::string> extra = {}) const {
    extra.emplace("QUILLET_ALIASES", dir / "Aliases.ini");
    extra.emplace("LC_ALL", "C.UTF-8");
    extra.emplace("QUILLET_PASSWORD", "");
    return extra;
  }

  ProcessResult Run(const std::vector<std::string>& arguments, std::map<std::string, std::string> env = {}) const {
    return RunProcess(Program(), arguments, Environment(std::move(env)));
  }

  // Makes the alias file name the ODBC data source of connectionString as
  // "Pg", in place of the SQLite database.
  void UsePgAlias(const std::string& connectionString) const {
    WriteFile(dir / "Aliases.ini", "[Pg]\nDriver=ODBC\nConnectionString=" + connectionString + "\n");
  }

  TempDir dir;
};

// Whether text is the start of script up to the end of one of its blocks
// (or nothing, or all of it): each block begins with a blank line and the
// table's comment line.
inline bool IsWholeBlocksOf(const std::string& text, const std::string& script) {
  if (script.compare(0, text.size(), text) != 0) return false;
  return text.size() == script.size() || script.compare(text.size(), 5, "\r\n/* ") == 0;
}

// The number of blocks in a script.
inline std::size_t BlockCount(const std::string& script) {
  std::size_t count = 0;
  for (std::size_t at = script.find("\r\n/* "); at != std::string::npos; at = script.find("\r\n/* ", at + 1))
    if (at == 0 || script.compare(at - 4, 4, "go\r\n") == 0) ++count;
  return count;
}

// The lines of a script, without their CR LF.
inline std::vector<std::string> ScriptLines(const std::string& script) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < script.size();) {
    std::size_t end = script.find('\n', at);
    if (end == std::string::npos) end = script.size();
    std::string line = script.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

// The names in a directory, sorted.
inline std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quillet::testing
