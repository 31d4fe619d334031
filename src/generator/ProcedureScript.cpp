#include "generator/ProcedureScript.h"

#include "generator/Lists.h"
#include "generator/Names.h"

namespace quillet {

void ScriptWriter::AddFormattedLine(std::string_view format, std::initializer_list<std::string_view> arguments) {
  std::string line;
  const std::string_view* next = arguments.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next != arguments.end()) {
      line += *next++;
      ++i;
    } else {
      line += format[i];
    }
  }
  AddLine(line);
}

void TextScript::AddLine(std::string_view text) {
  text_ += text;
  text_ += "\r\n";
}

const std::string& ShortTableName(const TableDefinitions& table) { return table.Table; }

namespace {

// The drop, create and parameter lines that open each procedure. The
// existence test is "is not null": a comparison with NULL is never true on a
// session with ANSI_NULLS on, which would skip the drop.
void WriteProcedureHead(ScriptWriter& w, std::string_view prefix, std::string_view shortName,
                        const std::string& params) {
  const std::string procedure = ProcedureIdentifier(prefix, shortName);
  w.AddFormattedLine("if object_id('dbo.%s') is not null", {ProcedureNameLiteral(procedure)});
  w.AddFormattedLine("  drop procedure dbo.%s", {procedure});
  w.AddLine("go");
  w.AddBlankLine();
  w.AddFormattedLine("create procedure %s", {procedure});
  w.AddFormattedLine("%s", {params});
  w.AddLine("as");
}

void WriteGrant(ScriptWriter& w, std::string_view prefix, std::string_view shortName, std::string_view group) {
  w.AddLine("go");
  w.AddBlankLine();
  w.AddFormattedLine("grant execute on %s to %s", {ProcedureIdentifier(prefix, shortName), Grantee(group)});
  w.AddLine("go");
}

}  // namespace

void WriteProcedureBlock(ScriptWriter& w, const TableDefinitions& table, const ProcedureOptions& options,
                         std::string_view groupName) {
  const std::string& shortName = ShortTableName(table);
  const std::string target = SqlIdentifier(shortName);
  const std::vector<std::string> parameters = ParameterNames(table);
  const std::string where = WhereCondition(table, parameters);

  w.AddBlankLine();
  w.AddFormattedLine("/* %s procedures */", {CommentText(shortName)});
  w.AddBlankLine();

  WriteProcedureHead(w, "Ins", shortName, ParamList(table, ProcedureKind::pkInsert, options, parameters));
  w.AddFormattedLine("  insert into %s (%s)", {target, ColumnList(table)});
  w.AddFormattedLine("  values (%s)", {ValueList(table, parameters)});
  if (options.IncludeIdentity) {
    w.AddBlankLine();
    // @@identity also sees rows an insert trigger adds to other tables;
    // scope_identity() sees this statement's row alone.
    w.AddLine(options.ScopeIdentity ? "  return scope_identity()" : "  return @@identity");
  }
  WriteGrant(w, "Ins", shortName, groupName);
  w.AddBlankLine();

  WriteProcedureHead(w, "Upd", shortName, ParamList(table, ProcedureKind::pkUpdate, options, parameters));
  w.AddFormattedLine("  update %s", {target});
  w.AddFormattedLine("     set %s", {SetList(table, parameters)});
  w.AddFormattedLine("   where %s", {where});
  WriteGrant(w, "Upd", shortName, groupName);
  w.AddBlankLine();

  WriteProcedureHead(w, "Del", shortName, ParamList(table, ProcedureKind::pkDelete, options, parameters));
  w.AddFormattedLine("  delete %s", {target});
  w.AddFormattedLine("   where %s", {where});
  WriteGrant(w, "Del", shortName, groupName);
  if (!options.IncludeSelect) return;
  w.AddBlankLine();

  WriteProcedureHead(w, "Sel", shortName, ParamList(table, ProcedureKind::pkSelect, options, parameters));
  w.AddFormattedLine("  select %s", {SelectList(table)});
  w.AddFormattedLine("    from %s", {target});
  w.AddFormattedLine("   where %s", {where});
  WriteGrant(w, "Sel", shortName, groupName);
}

}  // namespace quillet
