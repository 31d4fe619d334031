/*
 * Maps the generation options and the group name to entries of the settings file and back. Reading
 * goes key by key through IniFile, with the defaults of ProcedureOptions filling the gaps, while
 * writing hands over the options in a single call. Stored values that cannot be used fall back
 * too: the style in its switch, the group name after its check.
 */
#include "settings/Configuration.h"

#include "generator/Names.h"
#include "settings/ConfigurationPlace.h"

namespace quillet {

// Both calls return the same object, chosen once per process, so the path and the folder flag
// belong together.
TConfiguration::TConfiguration()
    : IniFile(ProcessConfigurationPlace().path, ProcessConfigurationPlace().userDirectory) {}

ProcedureOptions ReadProcedureOptions(const IniFile& config) {
  const ProcedureOptions defaults;
  ProcedureOptions options;
  // Each ReadBool reads the file anew. A number other than 0 counts as true, so 2 does, while text
  // such as "yes" is no integer and gives the default.
  options.IncludeIdentity = config.ReadBool(kOptionsSection, kIncludeIdentityKey, defaults.IncludeIdentity);
  options.KeyInParams = config.ReadBool(kOptionsSection, kKeyInParamsKey, defaults.KeyInParams);
  options.KeyAsOutput = config.ReadBool(kOptionsSection, kKeyAsOutputKey, defaults.KeyAsOutput);
  options.DeleteByKeyOnly = config.ReadBool(kOptionsSection, kDeleteByKeyOnlyKey, defaults.DeleteByKeyOnly);
  options.IncludeSelect = config.ReadBool(kOptionsSection, kIncludeSelectKey, defaults.IncludeSelect);
  options.ScopeIdentity = config.ReadBool(kOptionsSection, kScopeIdentityKey, defaults.ScopeIdentity);
  options.ExactDecimals = config.ReadBool(kOptionsSection, kExactDecimalsKey, defaults.ExactDecimals);
  // A style this program does not know (a newer one, a slip of the hand)
  // is the classic one, which every server runs.
  switch (config.ReadInteger(kOptionsSection, kScriptStyleKey, static_cast<std::int32_t>(defaults.Style))) {
    case static_cast<std::int32_t>(ScriptStyle::CreateOrAlter): options.Style = ScriptStyle::CreateOrAlter; break;
    case static_cast<std::int32_t>(ScriptStyle::CreateThenAlter): options.Style = ScriptStyle::CreateThenAlter; break;
    default: options.Style = ScriptStyle::Classic;
  }
  options.SchemaProcedures = config.ReadBool(kOptionsSection, kSchemaProceduresKey, defaults.SchemaProcedures);
  options.NoCount = config.ReadBool(kOptionsSection, kNoCountKey, defaults.NoCount);
  options.Concurrency = config.ReadBool(kOptionsSection, kConcurrencyKey, defaults.Concurrency);
  return options;
}

void WriteProcedureOptions(const IniFile& config, const ProcedureOptions& options) {
  const auto entry = [](const char* key, bool value) { return IniWrite{kOptionsSection, key, value ? "1" : "0"}; };
  // Keys not yet in the file are added at the end of their section one by one, so the order here
  // becomes their order there.
  config.WriteStrings({entry(kIncludeIdentityKey, options.IncludeIdentity), entry(kKeyInParamsKey, options.KeyInParams),
                       entry(kKeyAsOutputKey, options.KeyAsOutput), entry(kDeleteByKeyOnlyKey, options.DeleteByKeyOnly),
                       entry(kIncludeSelectKey, options.IncludeSelect), entry(kScopeIdentityKey, options.ScopeIdentity),
                       entry(kExactDecimalsKey, options.ExactDecimals),
                       {kOptionsSection, kScriptStyleKey, std::to_string(static_cast<int>(options.Style))},
                       entry(kSchemaProceduresKey, options.SchemaProcedures), entry(kNoCountKey, options.NoCount),
                       entry(kConcurrencyKey, options.Concurrency)});
}

std::string ReadGroupName(const IniFile& config) {
  // This default serves when no value can be read; a stored name that GroupNameProblem objects to
  // needs the second fallback below.
  std::string group = config.ReadString(kSettingsSection, kGroupNameKey, kDefaultGroupName);
  return GroupNameProblem(group).empty() ? group : std::string(kDefaultGroupName);
}

}  // namespace quillet
