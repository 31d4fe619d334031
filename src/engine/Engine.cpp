#include "engine/Engine.h"

#include "common/Error.h"
#include "common/ExecutablePath.h"
#include "common/Text.h"
#include "engine/OdbcDriver.h"
#include "engine/SqliteDriver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace quillet {
namespace {

std::string Trim(std::string text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  return text;
}

// Checks a section's entries and completes it; nothing when it is malformed.
std::optional<AliasDefinition> Complete(AliasDefinition alias, const std::string& directory) {
  if (alias.name.empty()) return std::nullopt;
  if (EqualIgnoringAsciiCase(alias.driver, "SQLite")) {
    if (alias.database.empty()) return std::nullopt;
    if (alias.database.front() != '/') alias.database = directory + alias.database;
    alias.driver = "SQLite";
    return alias;
  }
  if (EqualIgnoringAsciiCase(alias.driver, "ODBC")) {
    if (alias.dsn.empty() == alias.connectionString.empty()) return std::nullopt;
    alias.driver = "ODBC";
    return alias;
  }
  return std::nullopt;
}

}  // namespace

std::string AliasFilePath() {
  if (const char* path = std::getenv("QUILLET_ALIASES"); path && *path) return path;
  return DirectoryOf(ExecutablePath()) + "Aliases.ini";
}

std::vector<AliasDefinition> ReadAliasFile(const std::string& path) {
  std::vector<AliasDefinition> aliases;
  std::ifstream in(path);
  if (!in) return aliases;
  const std::string directory = DirectoryOf(path);
  std::optional<AliasDefinition> current;
  const auto finish = [&] {
    if (current)
      if (std::optional<AliasDefinition> done = Complete(std::move(*current), directory)) aliases.push_back(*done);
    current.reset();
  };
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      finish();
      const std::size_t close = line.find(']');
      if (close == std::string::npos) continue;  // a malformed header starts no section
      current = AliasDefinition{};
      current->name = Trim(line.substr(1, close - 1));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!current || equals == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    if (EqualIgnoringAsciiCase(key, "Driver")) current->driver = value;
    else if (EqualIgnoringAsciiCase(key, "Database")) current->database = value;
    else if (EqualIgnoringAsciiCase(key, "DSN")) current->dsn = value;
    else if (EqualIgnoringAsciiCase(key, "ConnectionString")) current->connectionString = value;
    else if (EqualIgnoringAsciiCase(key, "EnableBCD")) current->enableBCD = value == "1";
  }
  finish();
  return aliases;
}

Engine::Engine(std::string aliasFile) : aliasFile_(std::move(aliasFile)) {}

std::vector<AliasDefinition> Engine::Aliases() const {
  std::vector<AliasDefinition> aliases;
  const auto listed = [&aliases](const std::string& name) {
    return std::any_of(aliases.begin(), aliases.end(), [&](const AliasDefinition& a) { return EqualIgnoringAsciiCase(a.name, name); });
  };
  for (AliasDefinition& alias : ReadAliasFile(aliasFile_))
    if (!listed(alias.name)) aliases.push_back(std::move(alias));
  for (const std::string& dsn : OdbcDataSourceNames())
    if (!listed(dsn)) {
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

std::unique_ptr<Connection> Engine::Connect(const std::string& alias, const std::string& user,
                                            const std::string& password) const {
  for (const AliasDefinition& definition : Aliases()) {
    if (!EqualIgnoringAsciiCase(definition.name, alias)) continue;
    if (definition.driver == "SQLite") return OpenSqlite(definition);
    return OpenOdbc(definition, user, password);
  }
  throw Error("Unknown database alias: " + alias);
}

}  // namespace quillet
