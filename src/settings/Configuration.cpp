#include "settings/Configuration.h"

#include "settings/ConfigurationPlace.h"

namespace quillet {

TConfiguration::TConfiguration()
    : IniFile(ProcessConfigurationPlace().path, ProcessConfigurationPlace().userDirectory) {}

ProcedureOptions ReadProcedureOptions(const IniFile& config) {
  ProcedureOptions options;
  options.IncludeIdentity = config.ReadBool(kOptionsSection, kIncludeIdentityKey, true);
  options.KeyInParams = config.ReadBool(kOptionsSection, kKeyInParamsKey, false);
  options.KeyAsOutput = config.ReadBool(kOptionsSection, kKeyAsOutputKey, false);
  options.DeleteByKeyOnly = config.ReadBool(kOptionsSection, kDeleteByKeyOnlyKey, true);
  return options;
}

void WriteProcedureOptions(const IniFile& config, const ProcedureOptions& options) {
  config.WriteBool(kOptionsSection, kIncludeIdentityKey, options.IncludeIdentity);
  config.WriteBool(kOptionsSection, kKeyInParamsKey, options.KeyInParams);
  config.WriteBool(kOptionsSection, kKeyAsOutputKey, options.KeyAsOutput);
  config.WriteBool(kOptionsSection, kDeleteByKeyOnlyKey, options.DeleteByKeyOnly);
}

}  // namespace quillet
