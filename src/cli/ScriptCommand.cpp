#include "cli/ScriptCommand.h"

#include "catalog/Catalog.h"
#include "catalog/TableFilter.h"
#include "cli/ScriptDirectory.h"
#include "cli/ScriptOptions.h"
#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/Version.h"
#include "common/ProtectedFiles.h"
#include "common/VisibleText.h"
#include "generator/Findings.h"
#include "generator/GenerationRun.h"
#include "session/ProjectData.h"
#include "session/TableOrder.h"
#include "settings/Configuration.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

namespace quillet {
namespace {

// The error of a write to standard output that did not go through.
Error StandardOutputError() {
  return Error(std::string("Unable to write to standard output: ") + std::strerror(errno));
}

void Write(std::FILE* out, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) throw StandardOutputError();
}

// A table's error as the command reports it: the window shows the message
// beside the table it was generating, a command line has to name it.
std::string TableErrorText(const TableError& e) {
  std::string where = e.Table().empty() ? "\"\"" : VisibleText(e.Table());
  if (!e.Column().empty()) where += ": column " + VisibleText(e.Column());
  return where + ": " + e.what();
}

// How a file not as the run would leave it is listed: by --check on the
// error stream, after "quillet-script: "; a removal by --prune on the
// output, as rm -v lists it.
const char* StaleText(StaleFile::Kind kind, bool check) {
  switch (kind) {
    case StaleFile::Kind::Missing: return "quillet-script: missing: ";
    case StaleFile::Kind::Differs: return "quillet-script: differs: ";
    case StaleFile::Kind::Link: return "quillet-script: a symbolic link is in the place of: ";
    case StaleFile::Kind::Removed: return check ? "quillet-script: would remove: " : "removed ";
  }
  return "";
}

ProcedureOptions Options(const ScriptRequest& request, const IniFile& config) {
  ProcedureOptions options = ReadProcedureOptions(config);
  options.IncludeIdentity = request.includeIdentity.value_or(options.IncludeIdentity);
  options.KeyInParams = request.keyInParams.value_or(options.KeyInParams);
  options.KeyAsOutput = request.keyAsOutput.value_or(options.KeyAsOutput);
  options.DeleteByKeyOnly = request.deleteByKeyOnly.value_or(options.DeleteByKeyOnly);
  options.IncludeSelect = request.includeSelect.value_or(options.IncludeSelect);
  options.ScopeIdentity = request.scopeIdentity.value_or(options.ScopeIdentity);
  options.ExactDecimals = request.exactDecimals.value_or(options.ExactDecimals);
  options.Style = request.style.value_or(options.Style);
  options.SchemaProcedures = request.schemaProcedures.value_or(options.SchemaProcedures);
  options.NoCount = request.noCount.value_or(options.NoCount);
  options.Concurrency = request.concurrency.value_or(options.Concurrency);
  return options;
}

// The tables to generate, in list order, each once: every entry with --all,
// else the entries named and those that match a pattern. A name that is not
// an entry, or a pattern that matches none, is an error.
std::vector<std::string> ChosenTables(const ScriptRequest& request, std::vector<std::string> list) {
  for (const std::string& pattern : request.patterns)
    if (std::none_of(list.begin(), list.end(),
                     [&pattern](const std::string& entry) { return MatchesTableFilter(entry, pattern); }))
      throw Error("no table matches: " + pattern);
  if (request.all) return list;
  const std::set<std::string> listed(list.begin(), list.end());
  for (const std::string& name : request.tables)
    if (!listed.count(name)) throw Error("table not found: " + VisibleText(name));
  const std::set<std::string> named(request.tables.begin(), request.tables.end());
  const auto chosen = [&](const std::string& entry) {
    return named.count(entry) > 0 || std::any_of(request.patterns.begin(), request.patterns.end(),
                                                 [&entry](const std::string& p) { return MatchesTableFilter(entry, p); });
  };
  std::vector<std::string> tables;
  std::set<std::string> taken;
  for (std::string& entry : list)
    if (chosen(entry) && taken.insert(entry).second) tables.push_back(std::move(entry));
  return tables;
}

int Run(const ScriptRequest& request, std::FILE* out, std::FILE* err) {
  const Engine engine;
  if (request.action == ScriptRequest::Action::Aliases) {
    std::vector<std::string> aliases;
    GetAliasNames(engine, aliases);
    for (const std::string& alias : aliases) Write(out, alias + "\n");
    return 0;
  }

  const TConfiguration config;
  std::string alias = request.alias, user = request.user, password = request.password;
  if (alias.empty()) alias = config.ReadString("Settings", "AliasName", "");
  if (user.empty()) user = config.ReadString("Settings", "UserName", "");
  if (password.empty())
    if (const char* fromEnvironment = std::getenv("QUILLET_PASSWORD")) password = fromEnvironment;

  TProjectData project(engine);
  ConnectDatabase(project, alias, user, password, [](const std::string&) {});
  std::vector<std::string> list;
  GetTableNames(project.Database(), "*.*", true, false, list);
  SortTableNames(list);

  if (request.action == ScriptRequest::Action::List) {
    for (const std::string& entry : list) Write(out, VisibleText(entry) + "\n");
    return 0;
  }

  const std::vector<std::string> tables = ChosenTables(request, std::move(list));
  const std::string group = request.group.value_or(ReadGroupName(config));
  const ProcedureOptions options = Options(request, config);
  std::size_t tablesWithFindings = 0;
  // An output file appears only when every table was generated, and never
  // in place of a file the run reads or needs.
  std::optional<AtomicFile> file;
  std::string checked;  // the script --check compares with the --output file
  const std::vector<ProtectedFile> inUse = FilesInUse(engine, &project.Database(), config.FileName());
  if (request.outputFile && !request.check) {
    const std::string& path = *request.outputFile;
    RefuseProtectedTarget(path, inUse);
    if (!file.emplace(path).Ok()) throw Error("Cannot create file " + path + ": " + file->Reason());
  }
  // A file per table is complete before the next table is loaded.
  std::optional<ScriptDirectory> directory;
  if (request.outputDir)
    directory.emplace(*request.outputDir, tables,
                      request.check ? ScriptDirectory::Mode::Check : ScriptDirectory::Mode::Write, inUse);
  // Each block goes out whole; its findings follow it on the error stream.
  // How the catalog was read is told once, before the first table's
  // warnings, or before the error that ends the run.
  const auto tellNote = [&project, err] {
    if (const std::string note = project.Database().TakeNote(); !note.empty())
      std::fprintf(err, "quillet-script: note: %s\n", note.c_str());
  };
  try {
    GenerateScript(project.Database(), tables, options, group,
                   [&](const std::string&, const TableDefinitions&, std::string_view block,
                       const std::vector<Finding>& findings) {
                     tellNote();
                     if (file) file->Write(block);
                     else if (directory) directory->Put(block);
                     else if (request.check) checked += block;
                     else Write(out, block);
                     for (const Finding& finding : findings)
                       std::fprintf(err, "quillet-script: warning: %s\n", finding.message.c_str());
                     tablesWithFindings += findings.empty() ? 0 : 1;
                   });
  } catch (...) {
    tellNote();
    throw;
  }
  if (file && !file->Commit()) throw Error("Unable to write to " + file->Path() + ": " + file->Reason());
  if (directory && request.prune) directory->Prune();
  std::vector<StaleFile> stale;
  if (directory) stale = directory->Stale();
  // A link the user named is followed, as writing the file would.
  if (request.check && request.outputFile)
    if (const auto kind = CompareFile(*request.outputFile, checked, /*followLinks=*/true))
      stale.push_back({*kind, *request.outputFile});
  for (const StaleFile& found : stale)
    std::fprintf(request.check ? err : out, "%s%s\n", StaleText(found.kind, request.check),
                 VisibleText(found.path).c_str());
  if (request.check && !stale.empty())
    throw Error(std::to_string(stale.size()) + (stale.size() == 1 ? " file is" : " files are") +
                " not as this run would leave them");
  if (request.strict && tablesWithFindings > 0) throw Error(AttentionText(tablesWithFindings));
  return 0;
}

}  // namespace

int RunScriptCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
  ScriptRequest request;
  try {
    request = ParseScriptArguments(arguments);
  } catch (const UsageError& e) {
    std::fprintf(err, "quillet-script: %s\n%sTry 'quillet-script --help' for more.\n", e.what(), kScriptSynopsis);
    return 2;
  }
  if (request.action == ScriptRequest::Action::Help) {
    std::fputs(kScriptSynopsis, out);
    std::fputs(kScriptUsage, out);
    return 0;
  }
  if (request.action == ScriptRequest::Action::Version) {
    std::fputs(VersionText("quillet-script").c_str(), out);
    return 0;
  }
  try {
    const int status = Run(request, out, err);
    if (std::fflush(out) != 0) throw StandardOutputError();
    return status;
  } catch (const TableError& e) {
    std::fflush(out);
    std::fprintf(err, "quillet-script: %s\n", TableErrorText(e).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fflush(out);
    std::fprintf(err, "quillet-script: %s\n", e.what());
    return 1;
  }
}

}  // namespace quillet
