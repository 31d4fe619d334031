// The database engine: named aliases, each opening a connection through one
// of the drivers (SQLite, ODBC). Drivers describe tables; the catalog's rules
// turn the descriptions into records.
#pragma once

#include "common/ProtectedFiles.h"
#include "engine/AliasFile.h"
#include "engine/Description.h"

#include <memory>
#include <string>
#include <vector>

namespace quillet {

// One open connection to a database. Every failure throws Error with the
// driver's message; the password never appears in a message. Any thread may
// read through it, one at a time: a run describes its tables on a thread
// of its own after the hint of Prefetch on another.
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

  // What the user should be told once about how the tables are read (a
  // bulk read of the catalog that the server refused, so that each table is
  // read on its own and the run is slower), then empty; empty when there is
  // nothing to tell. Only Prefetch makes a note: the thread that called it
  // may take the note while another thread describes the tables.
  virtual std::string TakeNote() { return {}; }

  // The file the database lives in, for a driver that reads one (SQLite);
  // empty for a server. Nothing may be written over it while it is read.
  virtual std::string DatabaseFile() const { return {}; }

  // Callable from any thread while another reads: the read in hand, and
  // every read after it until Resume, fails soon with Error, also one that
  // waits for a lock or for the server. A driver that cannot interrupt
  // lets the read in hand end by itself.
  virtual void Interrupt() {}
  // Reads work again after Interrupt; called by the reading thread between
  // reads.
  virtual void Resume() {}
};

class Engine {
 public:
  // The aliases of this process's alias files (ProcessAliasSearch).
  Engine() : Engine(ProcessAliasSearch()) {}
  explicit Engine(AliasSearch search) : search_(std::move(search)) {}
  // The aliases of one alias file; a missing file holds none.
  explicit Engine(std::string aliasFile) : search_{{std::move(aliasFile)}, ""} {}

  // Every alias name: the alias files' in search order, then the ODBC
  // driver manager's data sources, a name already listed (compared without
  // case) not repeated. An alias whose section has a problem is listed too.
  // Throws Error when an alias file cannot be read, or one that a variable
  // named is missing.
  std::vector<std::string> AliasNames() const;

  // The alias files that are there, in search order: the files aliases are
  // read from. Looked up afresh at each call.
  std::vector<std::string> AliasFiles() const;

  // Opens the database of the alias named (compared without case) with the
  // user name and password; an empty one is passed as absent. An empty
  // alias, an unknown one and one whose section has a problem throw Error
  // saying so.
  std::unique_ptr<Connection> Connect(const std::string& alias, const std::string& user,
                                      const std::string& password) const;

 private:
  std::vector<AliasDefinition> Aliases() const;
  AliasSearch search_;
};

// The files no script may be written over while connection (may be null)
// is open: its database file, the engine's alias files, the settings file
// settingsFile and the running executable.
std::vector<ProtectedFile> FilesInUse(const Engine& engine, const Connection* connection,
                                      const std::string& settingsFile);

}  // namespace quillet
