// Runs a program as a child process, for tests that drive our executables
// the way a user or a script does.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace quillet::testing {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  int signal = 0;   // the signal that ended the process, 0 when it exited
  std::string out;
  std::string err;
};

// Runs program with arguments, with the current environment changed by
// environment (an empty value removes the variable), and waits for it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {});

// The NULL-terminated vectors posix_spawn takes: the program and its
// arguments, and the current environment changed by environment (an empty
// value removes the variable). The pointers stay valid while this lives.
struct SpawnVectors {
  SpawnVectors(const std::string& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment);
  std::vector<std::string> argStrings, envStrings;
  std::vector<char*> argv, envp;
};

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// Runs SQL statements on a SQLite database file, creating it when missing.
void ExecuteSqlite(const std::string& path, const std::string& sql);

}  // namespace quillet::testing
