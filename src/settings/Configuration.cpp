#include "settings/Configuration.h"

#include "generator/Names.h"
#include "settings/ConfigurationPlace.h"

namespace quillet {

TConfiguration::TConfiguration()
    : IniFile(ProcessConfigurationPlace().path, ProcessConfigurationPlace().userDirectory) {}

ProcedureOptions ReadProcedureOptions(const IniFile& config) {
  const ProcedureOptions defaults;
  ProcedureOptions options;
  options.IncludeIdentity = config.ReadBool(kOptionsSection, kIncludeIdentityKey, defaults.IncludeIdentity);
  options.KeyInParams = config.ReadBool(kOptionsSection, kKeyInParamsKey, defaults.KeyInParams);
  options.KeyAsOutput = config.ReadBool(kOptionsSection, kKeyAsOutputKey, defaults.KeyAsOutput);
  options.DeleteByKeyOnly = config.ReadBool(kOptionsSection, kDeleteByKeyOnlyKey, defaults.DeleteByKeyOnly);
  options.IncludeSelect = config.ReadBool(kOptionsSection, kIncludeSelectKey, defaults.IncludeSelect);
  options.ScopeIdentity = config.ReadBool(kOptionsSection, kScopeIdentityKey, defaults.ScopeIdentity);
  options.ExactDecimals = config.ReadBool(kOptionsSection, kExactDecimalsKey, defaults.ExactDecimals);
  return options;
}

void WriteProcedureOptions(const IniFile& config, const ProcedureOptions& options) {
  const auto entry = [](const char* key, bool value) { return IniWrite{kOptionsSection, key, value ? "1" : "0"}; };
  config.WriteStrings({entry(kIncludeIdentityKey, options.IncludeIdentity), entry(kKeyInParamsKey, options.KeyInParams),
                       entry(kKeyAsOutputKey, options.KeyAsOutput), entry(kDeleteByKeyOnlyKey, options.DeleteByKeyOnly),
                       entry(kIncludeSelectKey, options.IncludeSelect), entry(kScopeIdentityKey, options.ScopeIdentity),
                       entry(kExactDecimalsKey, options.ExactDecimals)});
}

std::string ReadGroupName(const IniFile& config) {
  std::string group = config.ReadString(kSettingsSection, kGroupNameKey, kDefaultGroupName);
  return GroupNameProblem(group).empty() ? group : std::string(kDefaultGroupName);
}

}  // namespace quillet
