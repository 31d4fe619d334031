/*
 * Works out which alias files to look in and turns the sections of one file into alias
 * definitions. ReadAliasFile loads the file, splits it into sections and passes each named one to
 * AliasOf. Trouble with the file itself throws, whereas a bad section only fills in its alias's
 * problem, so one faulty entry does not hide the others.
 */
#include "engine/AliasFile.h"

#include "common/ConfigPlaces.h"
#include "common/Error.h"
#include "common/ExecutablePath.h"
#include "common/IniText.h"
#include "common/RegularFile.h"
#include "common/Text.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace quillet {
namespace {

// A key that is absent and one with an empty value both give an empty string, so the checks in
// AliasOf treat them alike.
std::string Value(const IniSection& section, std::string_view key) {
  return std::string(IniValue(section, key).value_or(std::string_view()));
}

// The alias one section describes, its problem told when it cannot connect.
AliasDefinition AliasOf(const IniSection& section, const std::string& path, const std::string& directory) {
  AliasDefinition alias;
  alias.name = std::string(section.name);
  alias.file = path;
  alias.driver = Value(section, "Driver");
  alias.database = Value(section, "Database");
  alias.dsn = Value(section, "DSN");
  alias.connectionString = Value(section, "ConnectionString");
  alias.enableBCD = Value(section, "EnableBCD") == "1";
  const auto where = [&alias, &path] { return "Alias \"" + alias.name + "\" in " + path; };
  if (alias.driver.empty()) {
    alias.problem = where() + " has no Driver";
  } else if (EqualIgnoringAsciiCase(alias.driver, "SQLite")) {
    // Stores one spelling whatever case the file used, so that later code can compare the driver
    // exactly.
    alias.driver = "SQLite";
    // The join below is plain concatenation, so directory has to end with "/": "/etc/quillet/" and
    // "a.db" give "/etc/quillet/a.db".
    if (alias.database.empty()) alias.problem = where() + " has no Database";
    else if (alias.database.front() != '/') alias.database = directory + alias.database;
  } else if (EqualIgnoringAsciiCase(alias.driver, "ODBC")) {
    alias.driver = "ODBC";
    // Exactly one of the two must be given, as nothing here ranks one above the other.
    if (!alias.dsn.empty() && !alias.connectionString.empty())
      alias.problem = where() + " has both DSN and ConnectionString";
    else if (alias.dsn.empty() && alias.connectionString.empty())
      alias.problem = where() + " has neither DSN nor ConnectionString";
  } else {
    alias.problem = where() + " has an unknown Driver \"" + alias.driver + "\" (SQLite or ODBC)";
  }
  return alias;
}

}  // namespace

std::vector<std::string> AliasFileCandidates(const std::string& executableDirectory,
                                             const std::string& userConfigDirectory,
                                             const std::string& systemDirectory) {
  std::vector<std::string> files;
  for (const std::string& directory : {executableDirectory, userConfigDirectory, systemDirectory})
    if (!directory.empty()) files.push_back(directory + "Aliases.ini");
  // Normalising works on the text alone, without touching the disk: "/usr/bin/" leads to
  // "/usr/share/quillet/Aliases.ini".
  if (!executableDirectory.empty())
    files.push_back(std::filesystem::path(executableDirectory + "../share/quillet/Aliases.ini").lexically_normal());
  return files;
}

AliasSearch ProcessAliasSearch() {
  // A variable set to an empty string counts as not set.
  if (const char* named = std::getenv("QUILLET_ALIASES"); named && *named) return {{named}, "QUILLET_ALIASES"};
  return {AliasFileCandidates(DirectoryOf(ExecutablePath()), UserConfigDirectory(), kSystemAliasDirectory), ""};
}

std::vector<AliasDefinition> ReadAliasFile(const std::string& path) {
  const RegularFileContent file = ReadRegularFile(path);
  switch (file.kind) {
    // No error is raised here, because whether a missing file matters depends on
    // AliasSearch::namedBy, which this function does not receive.
    case FileKind::Missing: return {};
    case FileKind::NotRegular: throw Error("Alias file " + path + " is not a regular file");
    case FileKind::Unreadable: throw Error("Cannot read alias file " + path + ": " + std::strerror(file.error));
    case FileKind::Regular: break;
  }
  const std::string directory = DirectoryOf(path);
  std::vector<AliasDefinition> aliases;
  for (const IniSection& section : ReadIniSections(file.content))
    if (!section.name.empty()) aliases.push_back(AliasOf(section, path, directory));
  return aliases;
}

}  // namespace quillet
