// The database engine: named aliases, each opening a connection through one
// of the drivers (SQLite, ODBC). Drivers describe tables; the catalog's rules
// turn the descriptions into records.
#pragma once

#include "engine/Description.h"

#include <memory>
#include <string>
#include <vector>

namespace quillet {

// One open connection to a database. Every failure throws Error with the
// driver's message; the password never appears in a message.
class Connection {
 public:
  virtual ~Connection() = default;

  // The table list entries ("owner.table" or "table"), in the server's order.
  virtual std::vector<std::string> TableNames(bool systemTables) = 0;

  // The columns and indexes of the table that entry names. An entry the
  // driver never listed is split at its first "." into owner and table.
  virtual TableDescription DescribeTable(const std::string& entry) = 0;

  // A hint that these entries are about to be described, in this order. A
  // driver may read them in fewer queries; DescribeTable must still give,
  // table by table, exactly what it gives without the hint, errors included.
  // Never throws.
  virtual void Prefetch(const std::vector<std::string>& entries) { (void)entries; }
};

// One alias of the alias file or of the ODBC driver manager.
struct AliasDefinition {
  std::string name;
  std::string driver;            // "SQLite" or "ODBC"
  std::string database;          // SQLite: absolute path of the database file
  std::string dsn;               // ODBC: data source name, or
  std::string connectionString;  // ODBC: a connection string without credentials
  bool enableBCD = false;        // decimal columns described as BCD
};

// The alias file: $QUILLET_ALIASES, else Aliases.ini beside the executable.
std::string AliasFilePath();

// The aliases of an alias file in file order; a missing file gives none and
// malformed sections are skipped. Relative database paths resolve against
// the file's directory.
std::vector<AliasDefinition> ReadAliasFile(const std::string& path);

class Engine {
 public:
  explicit Engine(std::string aliasFile = AliasFilePath());

  // Every alias name: the file's, then the ODBC driver manager's data
  // sources, a name already listed (compared without case) not repeated.
  std::vector<std::string> AliasNames() const;

  // Opens the database of the alias named (compared without case) with the
  // user name and password; an empty one is passed as absent.
  std::unique_ptr<Connection> Connect(const std::string& alias, const std::string& user,
                                      const std::string& password) const;

 private:
  std::vector<AliasDefinition> Aliases() const;
  std::string aliasFile_;
};

}  // namespace quillet
