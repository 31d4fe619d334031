#include "generator/ProcedureScript.h"

#include "generator/Lists.h"
#include "generator/Names.h"

namespace quillet {

void ScriptWriter::AddFormattedLine(std::string_view format, std::initializer_list<std::string_view> arguments) {
  // One line buffer serves every line, so that a line costs no allocation.
  line_.clear();
  const std::string_view* next = arguments.begin();
  std::size_t from = 0;
  for (std::size_t at = format.find("%s"); at != std::string_view::npos && next != arguments.end();
       at = format.find("%s", from)) {
    line_.append(format, from, at - from);
    line_ += *next++;
    from = at + 2;
  }
  line_.append(format, from);
  AddLine(line_);
}

void TextScript::AddLine(std::string_view text) {
  text_ += text;
  text_ += "\r\n";
}

const std::string& ShortTableName(const TableDefinitions& table) { return table.Table; }

namespace {

// The names of one procedure: as the existence test, the drop and every line
// of the newer styles give it, with its schema; and as the classic create
// and grant lines give it, without "dbo." unless it goes to the table's own
// schema.
struct ProcedureNames {
  std::string qualified;
  std::string declared;
};

ProcedureNames NamesOf(std::string_view prefix, const TableDefinitions& table, const ProcedureOptions& options) {
  const std::string& shortName = ShortTableName(table);
  ProcedureNames names;
  names.qualified = QualifiedProcedureName(prefix, shortName, table.Owner, options.SchemaProcedures);
  const bool classicPlain = options.Style == ScriptStyle::Classic && !options.SchemaProcedures;
  names.declared = classicPlain ? ProcedureIdentifier(prefix, shortName) : names.qualified;
  return names;
}

// The lines that open each procedure, down to "as" and the body's first
// statement when nocount is asked for. Classic: drop when it exists, then
// create. The existence test is "is not null": a comparison with NULL is
// never true on a session with ANSI_NULLS on, which would skip the drop.
// The newer styles keep the procedure and its grants: "create or alter", or
// a stub made when missing and then "alter", whose object_id names the same
// procedure as the exec and the alter do.
void WriteProcedureHead(ScriptWriter& w, const ProcedureNames& names, const ProcedureOptions& options,
                        const std::string& params) {
  switch (options.Style) {
    case ScriptStyle::Classic:
      w.AddFormattedLine("if object_id('%s') is not null", {ProcedureNameLiteral(names.qualified)});
      w.AddFormattedLine("  drop procedure %s", {names.qualified});
      w.AddLine("go");
      w.AddBlankLine();
      w.AddFormattedLine("create procedure %s", {names.declared});
      break;
    case ScriptStyle::CreateOrAlter:
      w.AddFormattedLine("create or alter procedure %s", {names.declared});
      break;
    case ScriptStyle::CreateThenAlter: {
      const std::string literal = ProcedureNameLiteral(names.qualified);
      w.AddFormattedLine("if object_id(N'%s', N'P') is null exec(N'create procedure %s as return 0')",
                         {literal, literal});
      w.AddLine("go");
      w.AddBlankLine();
      w.AddFormattedLine("alter procedure %s", {names.declared});
      break;
    }
  }
  w.AddFormattedLine("%s", {params});
  w.AddLine("as");
  // Row counts are messages a client reading result sets through ODBC has
  // to step over.
  if (options.NoCount) w.AddLine("  set nocount on;");
}

void WriteGrant(ScriptWriter& w, const ProcedureNames& names, std::string_view group) {
  w.AddLine("go");
  w.AddBlankLine();
  w.AddFormattedLine("grant execute on %s to %s", {names.declared, Grantee(group)});
  w.AddLine("go");
}

// A change that found no row found one whose row version moved on since it
// was read, or none at all: the caller is told rather than left to believe
// its change was made.
void WriteConcurrencyCheck(ScriptWriter& w) {
  w.AddLine("  if @@rowcount = 0 throw 50001, N'The row was changed or deleted since it was read.', 1;");
}

}  // namespace

void WriteProcedureBlock(ScriptWriter& w, const TableDefinitions& table, const ProcedureOptions& options,
                         std::string_view groupName) {
  WriteProcedureBlock(w, table, TextsOfColumns(table), options, groupName);
}

void WriteProcedureBlock(ScriptWriter& w, const TableDefinitions& table, const ColumnTexts& texts,
                         const ProcedureOptions& options, std::string_view groupName) {
  const std::string& shortName = ShortTableName(table);
  const std::string target = SqlIdentifier(shortName);
  const std::string where = WhereCondition(table, texts);
  // The concurrency check compares the table's row version, when it has one.
  const UndescribedColumn* rowVersion = options.Concurrency ? RowVersionColumn(table) : nullptr;
  const std::string checkedWhere =
      rowVersion
          ? where + " and " + SqlIdentifier(rowVersion->Name) + " = " + texts.rowVersionParameter
          : where;

  w.AddBlankLine();
  w.AddFormattedLine("/* %s procedures */", {CommentText(shortName)});
  w.AddBlankLine();

  const ProcedureNames ins = NamesOf("Ins", table, options);
  WriteProcedureHead(w, ins, options, ParamList(table, ProcedureKind::pkInsert, options, texts));
  w.AddFormattedLine("  insert into %s (%s)", {target, ColumnList(texts)});
  w.AddFormattedLine("  values (%s)", {ValueList(texts)});
  if (options.IncludeIdentity) {
    w.AddBlankLine();
    // @@identity also sees rows an insert trigger adds to other tables;
    // scope_identity() sees this statement's row alone.
    w.AddLine(options.ScopeIdentity ? "  return scope_identity()" : "  return @@identity");
  }
  WriteGrant(w, ins, groupName);
  w.AddBlankLine();

  const ProcedureNames upd = NamesOf("Upd", table, options);
  WriteProcedureHead(w, upd, options, ParamList(table, ProcedureKind::pkUpdate, options, texts));
  w.AddFormattedLine("  update %s", {target});
  w.AddFormattedLine("     set %s", {SetList(texts)});
  w.AddFormattedLine("   where %s", {checkedWhere});
  if (rowVersion) WriteConcurrencyCheck(w);
  WriteGrant(w, upd, groupName);
  w.AddBlankLine();

  const ProcedureNames del = NamesOf("Del", table, options);
  WriteProcedureHead(w, del, options, ParamList(table, ProcedureKind::pkDelete, options, texts));
  w.AddFormattedLine("  delete %s", {target});
  w.AddFormattedLine("   where %s", {checkedWhere});
  if (rowVersion) WriteConcurrencyCheck(w);
  WriteGrant(w, del, groupName);
  if (!options.IncludeSelect) return;
  w.AddBlankLine();

  // The select gives the row version too, for the update or delete to hand back.
  std::string selectList = SelectList(texts);
  if (rowVersion) selectList += (selectList.empty() ? "" : ", ") + SqlIdentifier(rowVersion->Name);
  const ProcedureNames sel = NamesOf("Sel", table, options);
  WriteProcedureHead(w, sel, options, ParamList(table, ProcedureKind::pkSelect, options, texts));
  w.AddFormattedLine("  select %s", {selectList});
  w.AddFormattedLine("    from %s", {target});
  w.AddFormattedLine("   where %s", {where});
  WriteGrant(w, sel, groupName);
}

}  // namespace quillet
