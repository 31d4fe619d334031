/*
 * Gathers the aliases of the alias files and of the ODBC data sources into one list, opens a
 * connection by a name from it, and collects the files a run may not overwrite. Listing and
 * connecting go through the same private list, built anew at each call, so both see the same
 * winner when a name is defined twice.
 */
#include "engine/Engine.h"

#include "common/Error.h"
#include "common/ExecutablePath.h"
#include "common/RegularFile.h"
#include "common/Text.h"
#include "engine/OdbcDriver.h"
#include "engine/SqliteDriver.h"

#include <unordered_set>

namespace quillet {
namespace {

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = UpperAscii(c);
  return folded;
}

}  // namespace

std::vector<AliasDefinition> Engine::Aliases() const {
  std::vector<AliasDefinition> aliases;
  // With Sales in the first file and SALES in the second, the second insert fails and the later
  // definition is dropped. Files are read before the data sources, so a file's alias hides a data
  // source of the same name.
  std::unordered_set<std::string> listed;  // names upper-cased
  for (const std::string& file : search_.files) {
    // Without a namedBy a missing file is no error: it simply adds no aliases.
    if (!search_.namedBy.empty() && KindOfFile(file) == FileKind::Missing)
      throw Error("Alias file not found: " + file + " (named by " + search_.namedBy + ")");
    for (AliasDefinition& alias : ReadAliasFile(file))
      if (listed.insert(Folded(alias.name)).second) aliases.push_back(std::move(alias));
  }
  for (const std::string& dsn : OdbcDataSourceNames())
    if (listed.insert(Folded(dsn)).second) {
      AliasDefinition alias;
      alias.name = dsn;
      alias.driver = "ODBC";
      alias.dsn = dsn;
      aliases.push_back(std::move(alias));
    }
  return aliases;
}

std::vector<std::string> Engine::AliasNames() const {
  std::vector<std::string> names;
  for (const AliasDefinition& alias : Aliases()) names.push_back(alias.name);
  return names;
}

std::vector<std::string> Engine::AliasFiles() const {
  std::vector<std::string> files;
  for (const std::string& file : search_.files)
    if (KindOfFile(file) != FileKind::Missing) files.push_back(file);
  return files;
}

std::unique_ptr<Connection> Engine::Connect(const std::string& alias, const std::string& user,
                                            const std::string& password) const {
  if (alias.empty()) throw Error("No database alias was given");
  for (const AliasDefinition& definition : Aliases()) {
    if (!EqualIgnoringAsciiCase(definition.name, alias)) continue;
    // Thrown here rather than while listing, so one faulty section leaves the other aliases
    // usable.
    if (!definition.problem.empty()) throw Error(definition.problem);
    // The user name and password are not used for SQLite; any other driver value goes to ODBC.
    if (definition.driver == "SQLite") return OpenSqlite(definition);
    return OpenOdbc(definition, user, password);
  }
  throw Error("Unknown database alias: " + alias);
}

std::vector<ProtectedFile> FilesInUse(const Engine& engine, const Connection* connection,
                                      const std::string& settingsFile) {
  std::vector<ProtectedFile> files;
  if (connection) files.push_back({connection->DatabaseFile(), "the database being read"});
  for (const std::string& aliasFile : engine.AliasFiles()) files.push_back({aliasFile, "the alias file"});
  files.push_back({settingsFile, "the settings file"});
  files.push_back({ExecutablePath(), "the running program"});
  return files;
}

}  // namespace quillet
