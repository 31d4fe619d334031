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

// The generation options as stored in section "Options", keys "P1" to "P4".
ProcedureOptions ReadProcedureOptions(const IniFile& config);
void WriteProcedureOptions(const IniFile& config, const ProcedureOptions& options);

}  // namespace quillet
