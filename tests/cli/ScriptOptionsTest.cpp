/*
 * Hands lists of command-line words straight to ParseScriptArguments and checks the ScriptRequest
 * it returns, or the UsageError it throws, with no process started and no catalog opened. Options
 * that were not given must stay empty in the request rather than take a default, so the tests tell
 * "off" from "not said". The first tests cover values and repeats, the later ones the choice of
 * action and the combinations that are refused. The tests share no state, so they can run in any
 * order.
 */
#include "cli/ScriptOptions.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using Action = ScriptRequest::Action;

TEST(ScriptOptions, ReadsSwitchesOptionsAndTables) {
  // The value of a short switch is joined to its letter, so "-ADemo" gives the alias "Demo".
  // Tables and patterns may be mixed, and each list keeps its own order. Everything after "--" is
  // a table, even "--match=x", which before it would have been a third pattern.
  const ScriptRequest r = ParseScriptArguments({"-ADemo", "-Usa", "--group=Clerks", "--identity=off", "--key-params=on",
                                                "--key-output=on", "--delete-key-only=off", "--output=x.sql",
                                                "--strict", "--match=Cu*", "dbo.B", "--match=?", "A", "--", "--odd",
                                                "-Anot-a-switch", "--match=x"});
  EXPECT_EQ(r.action, Action::Generate);
  EXPECT_EQ(r.alias, "Demo");
  EXPECT_EQ(r.user, "sa");
  EXPECT_EQ(r.password, "");
  EXPECT_EQ(r.group, "Clerks");
  // Comparing with false also proves that the option was set: an empty optional is not equal to
  // false, whereas EXPECT_FALSE on the optional itself would only test for presence.
  EXPECT_EQ(r.includeIdentity, false);
  EXPECT_EQ(r.keyInParams, true);
  EXPECT_EQ(r.keyAsOutput, true);
  EXPECT_EQ(r.deleteByKeyOnly, false);
  EXPECT_EQ(r.outputFile, "x.sql");
  EXPECT_TRUE(r.strict);
  EXPECT_EQ(r.tables, (std::vector<std::string>{"dbo.B", "A", "--odd", "-Anot-a-switch", "--match=x"}));
  EXPECT_EQ(r.patterns, (std::vector<std::string>{"Cu*", "?"}));
}

TEST(ScriptOptions, SelectScopeIdentityAndOutputDirectory) {
  const ScriptRequest r = ParseScriptArguments({"--all", "--select=on", "--scope-identity=off", "--output-dir=out/sql"});
  EXPECT_EQ(r.includeSelect, true);
  EXPECT_EQ(r.scopeIdentity, false);
  EXPECT_EQ(r.outputDir, "out/sql");
  EXPECT_FALSE(r.outputFile.has_value());
  // The later --select=off wins over --select=on, and the repeat is no usage error.
  const ScriptRequest last = ParseScriptArguments({"T", "--select=on", "--select=off", "--scope-identity=on"});
  EXPECT_EQ(last.includeSelect, false);
  EXPECT_EQ(last.scopeIdentity, true);
  const ScriptRequest none = ParseScriptArguments({"--all"});
  EXPECT_FALSE(none.includeSelect.has_value());
  EXPECT_FALSE(none.scopeIdentity.has_value());
  EXPECT_FALSE(none.outputDir.has_value());
}

// The script style takes one of three words; the newer switches take on or
// off; the last of each wins; none given leaves Config.ini's.
TEST(ScriptOptions, StyleSchemaNoCountAndConcurrency) {
  const struct {
    const char* argument;
    ScriptStyle style;
  } styles[] = {{"--style=classic", ScriptStyle::Classic},
                {"--style=create-or-alter", ScriptStyle::CreateOrAlter},
                {"--style=create-then-alter", ScriptStyle::CreateThenAlter}};
  for (const auto& c : styles) EXPECT_EQ(ParseScriptArguments({"--all", c.argument}).style, c.style) << c.argument;
  // Both repeats end on a value other than their first, so a parser that kept the first would give
  // noCount false and the style Classic.
  const ScriptRequest r = ParseScriptArguments(
      {"--all", "--schema-procedures=on", "--nocount=off", "--concurrency=on", "--nocount=on", "--style=classic",
       "--style=create-then-alter"});
  EXPECT_EQ(r.style, ScriptStyle::CreateThenAlter);
  EXPECT_EQ(r.schemaProcedures, true);
  EXPECT_EQ(r.noCount, true);
  EXPECT_EQ(r.concurrency, true);
  const ScriptRequest off = ParseScriptArguments({"T", "--schema-procedures=off", "--concurrency=off"});
  EXPECT_EQ(off.schemaProcedures, false);
  EXPECT_EQ(off.concurrency, false);
  EXPECT_FALSE(off.noCount.has_value());
  EXPECT_FALSE(off.style.has_value());
  // A bad value is a usage error that says what the option takes.
  try {
    // Caught by hand because the wording matters too, which EXPECT_THROW would not check. If the
    // call returns, the next line fails the test.
    ParseScriptArguments({"--all", "--style=alter"});
    ADD_FAILURE() << "no usage error";
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "--style takes classic, create-or-alter or create-then-alter, not 'alter'");
  }
}

TEST(ScriptOptions, ActionsAndDefaults) {
  EXPECT_EQ(ParseScriptArguments({"--list"}).action, Action::List);
  EXPECT_EQ(ParseScriptArguments({"--aliases"}).action, Action::Aliases);
  // The unknown --bogus=1 would be a usage error if it were still judged after --help.
  EXPECT_EQ(ParseScriptArguments({"--help", "--bogus=1"}).action, Action::Help);
  // The group holds a single backslash, which must come through unchanged; a line break in a group
  // is refused in UsageErrors.
  const ScriptRequest all = ParseScriptArguments({"--all", "--group=CORP\\Clerks"});
  EXPECT_TRUE(all.all);
  EXPECT_EQ(all.group, "CORP\\Clerks");
  EXPECT_FALSE(all.includeIdentity.has_value());
  EXPECT_FALSE(all.outputFile.has_value());
  EXPECT_TRUE(all.patterns.empty());
  // A pattern alone, or beside --all, asks for a script.
  EXPECT_EQ(ParseScriptArguments({"--match=a"}).action, Action::Generate);
  // Patterns may stand beside --all, but a table name may not: {"--all", "T"} is among the usage
  // errors.
  EXPECT_EQ(ParseScriptArguments({"--match=a", "--all"}).patterns, std::vector<std::string>{"a"});
}

// --help and --version end the reading at once, so that nothing else on the
// line can make them a usage error.
TEST(ScriptOptions, HelpAndVersionComeFirst) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
  };
  // Help wins over Version in either order, so a --version read first must not hide a later
  // --help. In the third row the unknown option, and --list together with --aliases, would each be
  // refused without --version.
  const std::vector<Case> cases = {
      {{"--version"}, Action::Version},
      {{"-ADemo", "--all", "--version"}, Action::Version},
      {{"--version", "--frobnicate", "--list", "--aliases"}, Action::Version},
      {{"--version", "--help"}, Action::Help},
      {{"--help", "--version"}, Action::Help},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseScriptArguments(c.arguments).action, c.action) << ::testing::PrintToString(c.arguments);

  // After "--" it is a table name like any other.
  const ScriptRequest afterEnd = ParseScriptArguments({"--", "--version"});
  EXPECT_EQ(afterEnd.action, Action::Generate);
  EXPECT_EQ(afterEnd.tables, std::vector<std::string>{"--version"});
}

TEST(ScriptOptions, UsageErrors) {
  // Most rows carry --all so that a missing table cannot be the cause of the error and hide the
  // fault under test. Words are matched exactly, so "ON" and "Classic" fail, and an empty value,
  // as in "--group=" or "--match=", is refused like a missing one. --output and --output-dir
  // exclude each other in both orders. A new row should likewise hold just one fault.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--all", "T"},
      {"--list", "T"},
      {"--list", "--aliases"},
      {"--identity=yes", "--all"},
      {"--identity", "--all"},
      {"--all=1"},
      {"--output", "--all"},
      {"--frobnicate", "--all"},
      {"-x", "--all"},
      {"--select=yes", "--all"},
      {"--select", "--all"},
      {"--scope-identity=ON", "--all"},
      {"--output-dir", "--all"},
      {"--output=a.sql", "--output-dir=b", "--all"},
      {"--output-dir=b", "--output=a.sql", "T"},
      {"--version=1"},
      {"--match"},
      {"--list", "--match=a"},
      {"--aliases", "--match=a"},
      {"--all", "--group="},
      {"--all", "--group=a\nb"},
      {"--all", "--exact-decimals=1"},
      {"--all", "--style"},
      {"--all", "--style="},
      {"--all", "--style=Classic"},
      {"--all", "--style=create_or_alter"},
      {"--all", "--schema-procedures=yes"},
      {"--all", "--schema-procedures"},
      {"--all", "--nocount=1"},
      {"--all", "--concurrency=true"},
      {"--all", "--concurrency"},
      {"--match="},
      {""},
      {"--all", "--prune"},
      {"--all", "--prune", "--output=a.sql"},
      {"--all", "--check"},
      {"--all", "--check=1", "--output=a.sql"},
  };
  // The row is printed on failure, since the loop gives every row the same line number.
  for (const auto& arguments : bad) EXPECT_THROW(ParseScriptArguments(arguments), UsageError) << ::testing::PrintToString(arguments);
}

}  // namespace
}  // namespace quillet
