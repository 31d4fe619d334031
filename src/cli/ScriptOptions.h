// The command line of quillet-script.
#pragma once

#include "common/Error.h"
#include "generator/ProcedureOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace quillet {

// A command line that does not fit the usage; exit status 2.
class UsageError : public Error {
 public:
  using Error::Error;
};

struct ScriptRequest {
  enum class Action { Help, Version, Aliases, List, Generate };
  Action action = Action::Generate;
  std::string alias, user, password;  // as the switches gave them
  bool all = false;
  std::vector<std::string> tables;    // table list entries named
  std::vector<std::string> patterns;  // --match filters, as given
  std::optional<std::string> group;
  std::optional<bool> includeIdentity, keyInParams, keyAsOutput, deleteByKeyOnly, includeSelect, scopeIdentity,
      exactDecimals, schemaProcedures, noCount, concurrency;
  std::optional<ScriptStyle> style;
  std::optional<std::string> outputFile;
  std::optional<std::string> outputDir;  // one file per table there
  bool prune = false;  // remove Quillet's files of other tables from outputDir
  bool check = false;  // compare with the output instead of writing it
  bool strict = false;
};

// Reads the arguments after the program's name. "-A", "-U" and "-P" are the
// logon switches; "--name[=value]" are options; "--" ends them; everything
// else names a table. Throws UsageError.
ScriptRequest ParseScriptArguments(const std::vector<std::string>& arguments);

// The three usage lines, and the full help that follows them.
extern const char* const kScriptSynopsis;
extern const char* const kScriptUsage;

}  // namespace quillet
