// Alias files: INI files whose sections name databases. Where they are
// looked for, and what one holds.
#pragma once

#include <string>
#include <vector>

namespace quillet {

// One alias of an alias file or of the ODBC driver manager.
struct AliasDefinition {
  std::string name;
  std::string driver;            // "SQLite" or "ODBC"
  std::string database;          // SQLite: path of the database file, absolute when the file's was
  std::string dsn;               // ODBC: data source name, or
  std::string connectionString;  // ODBC: a connection string without credentials
  bool enableBCD = false;        // decimal columns described as BCD
  std::string file;              // the alias file that names it; empty for a data source
  std::string problem;           // why it cannot connect, naming alias and file; empty when it can
};

// Where aliases come from, in order: an alias named in an earlier file hides
// an alias of the same name (ASCII case-insensitive) in a later one.
struct AliasSearch {
  std::vector<std::string> files;
  // The environment variable that named the files, if one did: a missing
  // file is then an error that names it, where otherwise it holds no aliases.
  std::string namedBy;
};

inline constexpr const char* kSystemAliasDirectory = "/etc/quillet/";

// The alias files looked for when no variable names one: Aliases.ini beside
// the executable, in the user's configuration directory, in the system's
// (kSystemAliasDirectory), and the installed one in
// <executable directory>/../share/quillet/. Directories end with "/"; an
// empty one is left out.
std::vector<std::string> AliasFileCandidates(const std::string& executableDirectory,
                                             const std::string& userConfigDirectory,
                                             const std::string& systemDirectory);

// The search of this process: the file $QUILLET_ALIASES names, alone, when
// the variable is set and not empty; else AliasFileCandidates.
AliasSearch ProcessAliasSearch();

// The aliases of the alias file at path in file order, each name once (the
// first section of a name serves). Relative database paths resolve against
// the file's directory. A section that cannot connect stays in the list with
// its problem told. A missing file gives none. Throws Error when the file is
// a pipe, a device or a directory, or cannot be read.
std::vector<AliasDefinition> ReadAliasFile(const std::string& path);

}  // namespace quillet
