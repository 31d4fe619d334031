/*
 * Turns the command line's arguments into a ScriptRequest, or throws UsageError with a message for
 * the user. One pass looks for help and version alone; a second sorts each argument into table
 * names, logon switches and options. The switches then go to ParseCommandLine, and last come the
 * rules on which options may stand together. An on/off option stays an unset optional until given,
 * so that "off" can be told from "not said".
 */
#include "cli/ScriptOptions.h"

#include "generator/Names.h"
#include "session/CommandLine.h"

namespace quillet {

// Ends with a line feed, and kScriptUsage begins with one, so that printing the two in turn leaves
// a blank line between them.
const char* const kScriptSynopsis =
    "usage: quillet-script [-A<alias>] [-U<user>] [-P<password>] [options] (--all | TABLE... | --match=PATTERN...)\n"
    "       quillet-script [-A<alias>] [-U<user>] [-P<password>] --list\n"
    "       quillet-script --aliases\n";

// Plain text that the parser never reads: an option added to the chain in ParseScriptArguments
// must be added here by hand as well.
const char* const kScriptUsage =
    "\n"
    "Writes the insert, update and delete procedures (and with --select=on the\n"
    "select procedure) of the tables named (table list entries as --list prints\n"
    "them), of the entries that match a pattern, or of every table, in list\n"
    "order, each table once. An alias, user name, group or option not given\n"
    "comes from Config.ini; a password not given comes from the environment\n"
    "variable QUILLET_PASSWORD.\n"
    "\n"
    "  --aliases                 print the alias names, one a line\n"
    "  --list                    print the table list, one entry a line\n"
    "  --all                     generate every table\n"
    "  --match=PATTERN           generate the entries that contain PATTERN, letters\n"
    "                            in either case; with * or ? the pattern covers\n"
    "                            the whole entry (* any run of characters, ? any\n"
    "                            one character); may be repeated\n"
    "  --group=NAME              the user group of the grant lines, bracketed in\n"
    "                            them when it is no plain name (CORP\\Clerks)\n"
    "  --identity=on|off         return @@identity from the insert procedure\n"
    "  --key-params=on|off       declare the key fields in the insert procedure\n"
    "  --key-output=on|off       mark those key parameters OUTPUT\n"
    "  --delete-key-only=on|off  the delete procedure takes only the key fields\n"
    "  --select=on|off           also a select procedure that reads a row by its key\n"
    "  --scope-identity=on|off   return scope_identity() instead of @@identity\n"
    "  --exact-decimals=on|off   declare decimal parameters with the column's own\n"
    "                            precision and scale instead of numeric(28,4)\n"
    "  --style=classic|create-or-alter|create-then-alter\n"
    "                            how each procedure gets its new text: drop and\n"
    "                            create (classic); create or alter (SQL Server 2016\n"
    "                            SP1 and later); or create a stub when missing, then\n"
    "                            alter (any version); the last two keep its grants\n"
    "  --schema-procedures=on|off\n"
    "                            put each table's procedures in its own schema\n"
    "                            ([Sales].[InsCustomer]; dbo where it has none)\n"
    "  --nocount=on|off          begin every procedure with set nocount on;\n"
    "  --concurrency=on|off      update and delete of a table with a rowversion take\n"
    "                            it and fail when the row changed since it was read\n"
    "                            (THROW: SQL Server 2012 and later)\n"
    "  --output=FILE             write the script to FILE instead of standard output\n"
    "  --output-dir=DIR          write one file per table into DIR (made when missing),\n"
    "                            named OWNER.TABLE.sql (TABLE.sql where there are no\n"
    "                            owners), each beginning with a line that marks it\n"
    "                            as generated; see the README for the exact rules\n"
    "  --prune                   with --output-dir: remove the marked files of DIR\n"
    "                            that are for no table of this run, and list them\n"
    "  --check                   write nothing: compare what --output or --output-dir\n"
    "                            would hold, list each file missing, differing or\n"
    "                            (with --prune) to be removed, and exit 1 if any is\n"
    "  --strict                  fail (exit status 1) when a table needs attention\n"
    "  --help                    print this text\n"
    "  --version                 print the program's version and licence\n";

namespace {

// The match is exact, so "ON", "1" and the empty value of "--select=" all throw; option serves
// only the message.
bool OnOff(const std::string& option, const std::string& value) {
  if (value == "on") return true;
  if (value == "off") return false;
  throw UsageError(option + " takes on or off, not '" + value + "'");
}

// Exact like OnOff. A new style needs its word here, in the message below and in the usage text.
ScriptStyle Style(const std::string& option, const std::string& value) {
  if (value == "classic") return ScriptStyle::Classic;
  if (value == "create-or-alter") return ScriptStyle::CreateOrAlter;
  if (value == "create-then-alter") return ScriptStyle::CreateThenAlter;
  throw UsageError(option + " takes classic, create-or-alter or create-then-alter, not '" + value + "'");
}

}  // namespace

// The order of the steps decides which complaint a line with several mistakes gets: those about
// single arguments come first, in the order given, then the switches, the group name and the
// combinations.
ScriptRequest ParseScriptArguments(const std::vector<std::string>& arguments) {
  ScriptRequest request;
  // Help wins over anything else, then the version; neither looks at the rest.
  bool versionAsked = false;
  // Stops at "--", since after it "--help" is a table name. The first "--help" returns at once,
  // while "--version" is just noted, so "--version --help" still gives help.
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help") {
      request.action = ScriptRequest::Action::Help;
      return request;
    }
    versionAsked = versionAsked || argument == "--version";
  }
  if (versionAsked) {
    request.action = ScriptRequest::Action::Version;
    return request;
  }
  std::vector<std::string> switches;
  bool listAction = false, aliasesAction = false, optionsEnded = false;
  for (const std::string& argument : arguments) {
    // Emptiness is tested before argument[0] is looked at. An empty argument comes in here even
    // after "--" and is refused; a lone "-" before it does not, and ends as an unknown option.
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      if (argument.empty()) throw UsageError("a table name is empty; --list prints an empty one as \"\"");
      request.tables.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // The value is part of the same argument, as in "-Uclerk", so the whole of it is kept for
    // ParseCommandLine. Only capitals count: "-u" falls through to the unknown options.
    if (argument.size() >= 2 && (argument[1] == 'A' || argument[1] == 'U' || argument[1] == 'P')) {
      switches.push_back(argument);
      continue;
    }
    // Only the first "=" splits, so "--output=a=b.sql" has the name "--output" and the value
    // "a=b.sql". Without one, equals is npos and substr takes the whole argument as the name.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool hasValue = equals != std::string::npos;
    const std::string value = hasValue ? argument.substr(equals + 1) : std::string();
    // Looks at hasValue and not at the value, so "--all=" is refused too.
    const auto flag = [&] {
      if (hasValue) throw UsageError(name + " takes no value");
    };
    // Asks only that "=" is there: "--group=" passes with an empty value, which is left to the
    // check of the group name after the loop.
    const auto needValue = [&] {
      if (!hasValue) throw UsageError(name + " needs a value");
      return value;
    };
    // flag() stands before the comma so that it throws before anything is set. An option given
    // twice keeps its last value, as "--select=on --select=off" ends as false; only --match
    // collects.
    if (name == "--aliases") flag(), aliasesAction = true;
    else if (name == "--list") flag(), listAction = true;
    else if (name == "--all") flag(), request.all = true;
    else if (name == "--strict") flag(), request.strict = true;
    else if (name == "--prune") flag(), request.prune = true;
    else if (name == "--check") flag(), request.check = true;
    else if (name == "--group") request.group = needValue();
    else if (name == "--identity") request.includeIdentity = OnOff(name, needValue());
    else if (name == "--key-params") request.keyInParams = OnOff(name, needValue());
    else if (name == "--key-output") request.keyAsOutput = OnOff(name, needValue());
    else if (name == "--delete-key-only") request.deleteByKeyOnly = OnOff(name, needValue());
    else if (name == "--select") request.includeSelect = OnOff(name, needValue());
    else if (name == "--scope-identity") request.scopeIdentity = OnOff(name, needValue());
    else if (name == "--exact-decimals") request.exactDecimals = OnOff(name, needValue());
    else if (name == "--style") request.style = Style(name, needValue());
    else if (name == "--schema-procedures") request.schemaProcedures = OnOff(name, needValue());
    else if (name == "--nocount") request.noCount = OnOff(name, needValue());
    else if (name == "--concurrency") request.concurrency = OnOff(name, needValue());
    else if (name == "--output") request.outputFile = needValue();
    else if (name == "--output-dir") request.outputDir = needValue();
    else if (name == "--match") {
      // An empty pattern would match every table: a slip, not a wish.
      std::string pattern = needValue();
      if (pattern.empty()) throw UsageError("--match needs a pattern that is not empty");
      request.patterns.push_back(std::move(pattern));
    }
    else throw UsageError("unknown option " + name);
  }
  // Called even with no switches, once the loop has gathered them all, so it never sees a table
  // name or an option.
  ParseCommandLine(switches, request.alias, request.user, request.password);
  if (request.group && !GroupNameProblem(*request.group).empty())
    throw UsageError("--group takes a name that is not empty and holds no control character");
  // The two bools add up as numbers: "--list --list" gives 1 and passes, both options together
  // give 2.
  if (aliasesAction + listAction > 1) throw UsageError("--aliases and --list exclude each other");
  if (request.outputFile && request.outputDir) throw UsageError("--output and --output-dir exclude each other");
  // This rule and the next hold for every action that gets this far, so "--list --prune" is
  // refused for want of a directory.
  if (request.prune && !request.outputDir) throw UsageError("--prune needs --output-dir");
  if (request.check && !request.outputFile && !request.outputDir) throw UsageError("--check needs --output or --output-dir");
  if (aliasesAction) request.action = ScriptRequest::Action::Aliases;
  else if (listAction) request.action = ScriptRequest::Action::List;
  // Generate is the default left in place. Names and patterns may be mixed, and --all may stand
  // beside --match, but not beside names.
  if (request.action == ScriptRequest::Action::Generate) {
    if (request.all && !request.tables.empty()) throw UsageError("--all and table names exclude each other");
    if (!request.all && request.tables.empty() && request.patterns.empty())
      throw UsageError("no table named; use --all, --match or name tables");
  } else if (request.all || !request.tables.empty() || !request.patterns.empty()) {
    throw UsageError("--aliases and --list take no tables or patterns");
  }
  return request;
}

}  // namespace quillet
