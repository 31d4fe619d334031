// Fuzz target: the command lines of both programs. The input, split at NUL
// bytes, is the argument vector after the program's name.
//
// ParseCommandLine: each of alias, user and password is the value of the
// last "-A", "-U" or "-P" argument (exact prefix), from its third character
// and at most 255 characters long, or keeps its value when no argument names
// it.
//
// ParseScriptArguments: succeeds or throws UsageError exactly when the
// command's usage rules say so, and on success gives the logon values of the
// last switches before "--", the table names and the --match patterns in
// order, and the value of the last occurrence of each other option.
#include "FuzzSupport.h"

#include "common/VisibleText.h"

#include "cli/ScriptOptions.h"
#include "session/CommandLine.h"

#include <optional>
#include <vector>

using namespace quillet;
using namespace quillet::fuzz;

namespace {

// Gives one argument more than the input has NUL bytes, so empty arguments can occur: "a", NUL
// gives "a" and "", and a lone NUL gives two empty strings.
std::vector<std::string> SplitAtNul(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  // Without this return, empty input would give one empty argument and a command line with no
  // arguments would never be tried.
  if (size == 0) return arguments;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  // The last piece has no NUL after it, so it is added here, even when empty.
  arguments.push_back(current);
  return arguments;
}

// The value the last switch of that letter gives, if any.
std::optional<std::string> LastSwitch(const std::vector<std::string>& arguments, char letter) {
  std::optional<std::string> value;
  // A bare "-A" gives a present but empty value, which is not the same as no switch at all. With
  // "-Ax" and then "-A" the result is "", not "x".
  for (const std::string& argument : arguments)
    if (argument.size() >= 2 && argument[0] == '-' && argument[1] == letter) value = argument.substr(2);
  // The cut comes after the last switch has been chosen, so a long earlier one has no effect.
  if (value && value->size() > 255) value->resize(255);
  return value;
}

// Runs ParseCommandLine on variables that already hold text, so that a value left alone can be
// told from one set to empty.
void CheckLogonSwitches(const std::vector<std::string>& arguments) {
  const std::string before[] = {"\x02kept alias", "\x02kept user", "\x02kept password"};
  std::string alias = before[0], user = before[1], password = before[2];
  ParseCommandLine(arguments, alias, user, password);
  // got, letters and before share one index: 0 is the alias, 1 the user, 2 the password.
  const std::string* got[] = {&alias, &user, &password};
  const char letters[] = {'A', 'U', 'P'};
  for (int i = 0; i < 3; ++i) {
    Check(got[i]->size() <= kSwitchValueLimit, "a switch value is longer than 255 characters");
    // With no switch of this letter the marker text must survive; with a bare "-U" the user must
    // become empty.
    const std::string expected = LastSwitch(arguments, letters[i]).value_or(before[i]);
    // The detail starts with the switch's letter, to show which of the three values differs.
    if (*got[i] != expected) Fail("a logon value is not the last switch's", std::string(1, letters[i]) + *got[i]);
  }
}

// What quillet-script should make of the arguments: the request, or an
// error (nullopt).
std::optional<ScriptRequest> ExpectedRequest(const std::vector<std::string>& arguments) {
  ScriptRequest request;
  std::vector<std::string> options;
  bool ended = false;
  for (const std::string& argument : arguments) {
    // Only the first "--" is dropped. After it everything is a table name, including "-Ax" or a
    // second "--". An empty argument also lands among the tables and is refused further down,
    // while a lone "-" counts as an option and is refused as unknown.
    if (!ended && argument == "--") ended = true;
    else if (!ended && !argument.empty() && argument[0] == '-') options.push_back(argument);
    else request.tables.push_back(argument);
  }
  // Help is looked for before anything is validated, so "--help" wins even beside an unknown
  // option. "--help=x" does not match here and is refused later.
  for (const std::string& option : options)
    if (option == "--help") {
      // A fresh request, so that tables already collected do not show up in the help request.
      ScriptRequest help;
      help.action = ScriptRequest::Action::Help;
      return help;
    }
  std::vector<std::string> switches;
  bool list = false, aliases = false;
  for (const std::string& option : options) {
    // Tested before the split at "=", so "-Pa=b" keeps the whole password "a=b".
    if (option.size() >= 2 && (option[1] == 'A' || option[1] == 'U' || option[1] == 'P')) {
      switches.push_back(option);
      continue;
    }
    // Only the first "=" splits: "--group=a=b" names the group "a=b". "--group=" has an empty
    // value, "--group" has none.
    const std::size_t equals = option.find('=');
    const std::string name = option.substr(0, equals);
    const std::optional<std::string> value =
        equals == std::string::npos ? std::nullopt : std::optional<std::string>(option.substr(equals + 1));
    // A missing value equals neither word, so a bare "--select" is refused like a misspelt value.
    // The refusal is immediate: a later valid occurrence does not make up for it.
    const auto onOff = [&](std::optional<bool>& target) {
      if (value == "on") target = true;
      else if (value == "off") target = false;
      else return false;
      return true;
    };
    if (name == "--aliases" || name == "--list" || name == "--all" || name == "--strict" || name == "--prune" ||
        name == "--check") {
      // Even "--all=" is refused, because its empty value still counts as a value.
      if (value) return std::nullopt;
      if (name == "--aliases") aliases = true;
      if (name == "--list") list = true;
      if (name == "--all") request.all = true;
      if (name == "--strict") request.strict = true;
      if (name == "--prune") request.prune = true;
      if (name == "--check") request.check = true;
    } else if (name == "--group" && value) {
      request.group = value;
    } else if (name == "--output" && value) {
      request.outputFile = value;
    } else if (name == "--output-dir" && value) {
      request.outputDir = value;
    } else if (name == "--match" && value) {
      // Each pattern is checked as it is met, unlike the group, of which only the last value is
      // checked after the loop. So "--match=" followed by "--match=x" fails, but "--group="
      // followed by "--group=x" passes.
      if (value->empty()) return std::nullopt;
      request.patterns.push_back(*value);
    } else if (name == "--identity") {
      if (!onOff(request.includeIdentity)) return std::nullopt;
    } else if (name == "--key-params") {
      if (!onOff(request.keyInParams)) return std::nullopt;
    } else if (name == "--key-output") {
      if (!onOff(request.keyAsOutput)) return std::nullopt;
    } else if (name == "--delete-key-only") {
      if (!onOff(request.deleteByKeyOnly)) return std::nullopt;
    } else if (name == "--select") {
      if (!onOff(request.includeSelect)) return std::nullopt;
    } else if (name == "--scope-identity") {
      if (!onOff(request.scopeIdentity)) return std::nullopt;
    } else if (name == "--exact-decimals") {
      if (!onOff(request.exactDecimals)) return std::nullopt;
    } else if (name == "--schema-procedures") {
      if (!onOff(request.schemaProcedures)) return std::nullopt;
    } else if (name == "--nocount") {
      if (!onOff(request.noCount)) return std::nullopt;
    } else if (name == "--concurrency") {
      if (!onOff(request.concurrency)) return std::nullopt;
    } else if (name == "--style") {
      if (value == "classic") request.style = ScriptStyle::Classic;
      else if (value == "create-or-alter") request.style = ScriptStyle::CreateOrAlter;
      else if (value == "create-then-alter") request.style = ScriptStyle::CreateThenAlter;
      else return std::nullopt;
    } else {
      return std::nullopt;  // unknown, or a value option without its value
    }
  }
  // Takes only the switches found before "--". An absent one gives an empty string here, as there
  // is no earlier value to keep.
  request.alias = LastSwitch(switches, 'A').value_or("");
  request.user = LastSwitch(switches, 'U').value_or("");
  request.password = LastSwitch(switches, 'P').value_or("");
  // Rules between options wait until all are read, so their order on the command line does not
  // matter.
  if (list && aliases) return std::nullopt;
  if (request.outputFile && request.outputDir) return std::nullopt;
  if (request.prune && !request.outputDir) return std::nullopt;
  if (request.check && !request.outputFile && !request.outputDir) return std::nullopt;
  // An empty table name, or a group no grant line can hold.
  for (const std::string& table : request.tables)
    if (table.empty()) return std::nullopt;
  if (request.group && (request.group->empty() || HoldsControlCharacter(*request.group))) return std::nullopt;
  // Listing takes no choice of tables, but options such as "--style" are still accepted beside it.
  if (list || aliases) {
    if (request.all || !request.tables.empty() || !request.patterns.empty()) return std::nullopt;
    request.action = list ? ScriptRequest::Action::List : ScriptRequest::Action::Aliases;
  } else if (request.all && !request.tables.empty()) {
    // Only named tables clash with "--all"; patterns may accompany it.
    return std::nullopt;  // both
  } else if (!request.all && request.tables.empty() && request.patterns.empty()) {
    return std::nullopt;  // nothing to generate
  }
  return request;
}

// A field added to ScriptRequest must be added here too, or a difference in it goes unnoticed. An
// on/off option left out differs from one set to "off", since the optionals are compared.
bool SameRequest(const ScriptRequest& a, const ScriptRequest& b) {
  return a.action == b.action && a.alias == b.alias && a.user == b.user && a.password == b.password &&
         a.all == b.all && a.tables == b.tables && a.patterns == b.patterns && a.group == b.group &&
         a.includeIdentity == b.includeIdentity &&
         a.keyInParams == b.keyInParams && a.keyAsOutput == b.keyAsOutput && a.deleteByKeyOnly == b.deleteByKeyOnly &&
         a.includeSelect == b.includeSelect && a.scopeIdentity == b.scopeIdentity &&
         a.exactDecimals == b.exactDecimals && a.style == b.style && a.schemaProcedures == b.schemaProcedures &&
         a.noCount == b.noCount && a.concurrency == b.concurrency && a.outputFile == b.outputFile &&
         a.outputDir == b.outputDir && a.prune == b.prune && a.check == b.check && a.strict == b.strict;
}

// The quotes make empty arguments and blanks visible in a failure report.
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "'" + argument + "' ";
  return text;
}

// Compares verdicts first, then contents. Only UsageError counts as a refusal; another exception
// leaves the target uncaught and ends the run.
void CheckScriptArguments(const std::vector<std::string>& arguments) {
  const std::optional<ScriptRequest> expected = ExpectedRequest(arguments);
  std::optional<ScriptRequest> got;
  std::string error;
  try {
    got = ParseScriptArguments(arguments);
  } catch (const UsageError& usage) {
    error = usage.what();
    Check(!error.empty(), "a usage error without a message", Joined(arguments));
  }
  if (expected.has_value() != got.has_value())
    Fail(expected ? "a valid command line is refused" : "an invalid command line is accepted",
         Joined(arguments) + " / " + error);
  // Both sides refused the arguments, so there is nothing further to compare.
  if (!got) return;
  // The other fields of a help request are not compared. The opposite case, help expected but not
  // given, fails in SameRequest through the action.
  if (got->action == ScriptRequest::Action::Help) {
    Check(expected->action == ScriptRequest::Action::Help, "help given without --help", Joined(arguments));
    return;
  }
  // Checked ahead of the full comparison so that an overlong value is reported as such.
  Check(got->alias.size() <= kSwitchValueLimit && got->user.size() <= kSwitchValueLimit &&
            got->password.size() <= kSwitchValueLimit,
        "a script switch value is longer than 255 characters", Joined(arguments));
  Check(SameRequest(*got, *expected), "the script request differs from the usage rules", Joined(arguments));
}

}  // namespace

// Both parsers get the same arguments, so one corpus serves both. A broken property aborts inside
// the checks, so returning means that they held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = SplitAtNul(data, size);
  CheckLogonSwitches(arguments);
  CheckScriptArguments(arguments);
  return 0;
}
