// The program's settings store: Config.ini beside the executable, or in the
// user's configuration directory (see ConfigurationPlace.h).
#pragma once

#include "generator/ProcedureOptions.h"
#include "settings/IniFile.h"

namespace quillet {

class TConfiguration : public IniFile {
 public:
  // Bound to the process's Config.ini (ProcessConfigurationPlace). Only
  // records the path; the file, and a missing user configuration directory,
  // are made by the first write.
  TConfiguration();
  // Bound to another file, for tests and tools.
  explicit TConfiguration(std::string path) : IniFile(std::move(path)) {}
  TConfiguration(std::string path, bool makeFolder) : IniFile(std::move(path), makeFolder) {}
};

// Where the generation options are stored: one boolean key each, but for
// the script style, an integer (ScriptStyle: 0 classic, 1 create or alter,
// 2 create then alter; any other value reads as classic).
inline constexpr const char* kOptionsSection = "Options";
inline constexpr const char* kIncludeIdentityKey = "P1";
inline constexpr const char* kKeyInParamsKey = "P2";
inline constexpr const char* kKeyAsOutputKey = "P3";
inline constexpr const char* kDeleteByKeyOnlyKey = "P4";
inline constexpr const char* kIncludeSelectKey = "P5";
inline constexpr const char* kScopeIdentityKey = "P6";
inline constexpr const char* kExactDecimalsKey = "P7";
inline constexpr const char* kScriptStyleKey = "P8";
inline constexpr const char* kSchemaProceduresKey = "P9";
inline constexpr const char* kNoCountKey = "P10";
inline constexpr const char* kConcurrencyKey = "P11";

// The generation options as stored in kOptionsSection; a missing key reads
// as its default in ProcedureOptions. Writing puts P1 to P11 in the file in
// one rewrite, in key order: all of them, or none when the write is refused.
ProcedureOptions ReadProcedureOptions(const IniFile& config);
void WriteProcedureOptions(const IniFile& config, const ProcedureOptions& options);

// Where the user group of the grant lines is kept, and its default.
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kGroupNameKey = "GroupName";
inline constexpr const char* kDefaultGroupName = "UserGroup";

// The stored group name, held to the rules of one entered by hand: a stored
// name that is empty or holds a control character (a hand-edited file)
// reads as the default.
std::string ReadGroupName(const IniFile& config);

}  // namespace quillet
