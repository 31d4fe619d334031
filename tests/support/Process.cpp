/*
 * Runs child processes to completion and provides the temporary directories, files and SQLite
 * databases around them. RunProcess takes argv and envp from a SpawnVectors, points the child's
 * output at two files in its own TempDir, waits, then reads them back with ReadFile. A failed
 * spawn, mkdtemp or SQL statement throws std::runtime_error, while a child that fails is reported
 * only through ProcessResult.
 */
#include "support/Process.h"

#include <sqlite3.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillet::testing {

SpawnVectors::SpawnVectors(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    // Split at the first '=', so "A=b=c" gives the name A and the value "b=c".
    const std::string entry = *e;
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos) env[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  for (const auto& [name, value] : environment) {
    if (value.empty()) env.erase(name);
    else env[name] = value;
  }
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
  // Pointers are taken only once envStrings is complete: a later push_back could reallocate it and
  // leave them dangling. argStrings below follows the same order.
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  argStrings.push_back(program);
  argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment) {
  // Files, unlike pipes, never fill up and block the child, so its output can be read after it has
  // ended. The directory goes when this function returns or throws.
  TempDir io;
  const std::string outPath = io / "out", errPath = io / "err";

  SpawnVectors spawn(program, arguments, environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, spawn.argv.data(), spawn.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot run " + program);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  ProcessResult result;
  // Exit code 3 gives status 3 and signal 0; death by SIGKILL gives status -1 and signal 9.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

TempDir::TempDir() {
  // mkdtemp overwrites the six X's in place, so pattern holds the real name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "quillet-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Restore write permission that a test took away, so everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  // The loop visits only what is inside path_, and removing entries needs write permission on the
  // directory itself.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

void ExecuteSqlite(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it must be closed too.
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + path);
  }
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // Copied before sqlite3_free releases the text; message stays null on success.
  const std::string error = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("SQL failed: " + error);
}

}  // namespace quillet::testing
