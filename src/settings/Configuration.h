// The program's settings store: Config.ini beside the executable.
#pragma once

#include "generator/ProcedureOptions.h"
#include "settings/IniFile.h"

namespace quillet {

class TConfiguration : public IniFile {
 public:
  // Bound to Config.ini in the directory of the running executable. Only
  // records the path; the file is created by the first write.
  TConfiguration();
  // Bound to another file, for tests and tools.
  explicit TConfiguration(std::string path) : IniFile(std::move(path)) {}
};

// Where the generation options are stored: one boolean key each.
inline constexpr const char* kOptionsSection = "Options";
inline constexpr const char* kIncludeIdentityKey = "P1";
inline constexpr const char* kKeyInParamsKey = "P2";
inline constexpr const char* kKeyAsOutputKey = "P3";
inline constexpr const char* kDeleteByKeyOnlyKey = "P4";

// The generation options as stored in kOptionsSection; a missing key reads
// as its default in ProcedureOptions.
ProcedureOptions ReadProcedureOptions(const IniFile& config);
void WriteProcedureOptions(const IniFile& config, const ProcedureOptions& options);

}  // namespace quillet
