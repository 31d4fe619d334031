#include "settings/Configuration.h"

#include "common/ExecutablePath.h"

namespace quillet {

TConfiguration::TConfiguration() : IniFile(DirectoryOf(ExecutablePath()) + "Config.ini") {}

ProcedureOptions ReadProcedureOptions(const IniFile& config) {
  ProcedureOptions options;
  options.IncludeIdentity = config.ReadBool("Options", "P1", true);
  options.KeyInParams = config.ReadBool("Options", "P2", false);
  options.KeyAsOutput = config.ReadBool("Options", "P3", false);
  options.DeleteByKeyOnly = config.ReadBool("Options", "P4", true);
  return options;
}

void WriteProcedureOptions(const IniFile& config, const ProcedureOptions& options) {
  config.WriteBool("Options", "P1", options.IncludeIdentity);
  config.WriteBool("Options", "P2", options.KeyInParams);
  config.WriteBool("Options", "P3", options.KeyAsOutput);
  config.WriteBool("Options", "P4", options.DeleteByKeyOnly);
}

}  // namespace quillet
