// Fuzz target: the script block of one table, and its findings, on arbitrary
// field and index records. The input gives, in order: the seven options, the
// group name, the table list entry, then field records (type 0..26, size,
// precision, name and column name of any bytes, decimal precision), index
// records (options, name, key field names of fields or of raw bytes,
// expression), undescribed columns, the table's owner and name, and last
// the newer options (script style, schema, nocount, concurrency; all off
// when the input ends before them).
//
// In the classic style the block must be 45 lines (47 with the identity
// return, 15 more with the select procedure), each ending in CR LF; every
// style must start with "\r\n/* ", keep its fixed lines in their places
// (the existence test, the drop or the stub, the create or alter, nocount,
// the row version check), keep the table's name from ending or opening its
// comment, and grant to the group. FindProblems must tell every missing primary key and undescribed
// column, in messages that begin with the table's entry (control characters
// shown visibly); a table whose name or a column's name is empty or holds a
// control character gets only the findings that say its block is not written.
#include "FuzzSupport.h"

#include "common/VisibleText.h"
#include "generator/Findings.h"
#include "generator/Lists.h"
#include "generator/Names.h"
#include "generator/ProcedureScript.h"

#include <algorithm>
#include <vector>

using namespace quillet;
using namespace quillet::fuzz;

namespace {

// Keeps each line as the block gave it, besides the text it makes.
class LineRecorder final : public ScriptWriter {
 public:
  void AddLine(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

TableDefinitions ReadTable(Input& input) {
  TableDefinitions table;
  const std::size_t fields = input.Pick(12);
  for (std::size_t i = 0; i < fields; ++i) {
    TFieldDef field;
    field.DataType = static_cast<TFieldType>(input.Pick(kFieldTypeCount));
    field.Size = input.U16();
    field.Precision = static_cast<std::int32_t>(input.U32());
    field.FieldNo = static_cast<int>(i + 1);
    field.Required = input.Bool();
    field.Name = input.String(48);
    // Mostly the name itself, as the catalog gives it; sometimes another.
    field.Column = input.Bool() ? field.Name : input.String(48);
    field.DecimalPrecision = static_cast<std::int32_t>(input.Pick(60));
    field.DecimalScale = static_cast<std::int32_t>(input.Pick(40));
    table.FieldDefs.push_back(std::move(field));
  }
  const std::size_t indexes = input.Pick(5);
  for (std::size_t i = 0; i < indexes; ++i) {
    TIndexDef index;
    index.Options = static_cast<TIndexOptions>(input.Byte() & 0x1f);
    index.Name = input.String(16);
    const std::uint8_t keys = input.Byte();
    for (std::size_t k = 0; k < (keys & 7u); ++k) {
      // Up to seven key names: a field's, or any text, ";" or not.
      if (keys & 0x80 || table.FieldDefs.empty()) index.Fields.push_back(input.String(64));
      else index.Fields.push_back(table.FieldDefs[input.Pick(table.FieldDefs.size())].Name);
    }
    if (index.Has(ixExpression)) index.Expression = input.String(32);
    table.IndexDefs.push_back(std::move(index));
  }
  const std::size_t undescribed = input.Pick(3);
  for (std::size_t i = 0; i < undescribed; ++i) {
    std::string name = input.String(32);
    table.Undescribed.push_back({std::move(name), input.String(32), input.Bool()});
  }
  table.Owner = input.String(16);
  table.Table = input.String(64);
  return table;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

const char* const kNoCount = "  set nocount on;";
const char* const kConcurrencyCheck =
    "  if @@rowcount = 0 throw 50001, N'The row was changed or deleted since it was read.', 1;";

// The lines that are whole, not only the start of a line.
bool IsWholeLine(std::string_view shape) {
  return shape.empty() || shape == "go" || shape == "as" || StartsWith(shape, "  return ") || shape == kNoCount ||
         shape == kConcurrencyCheck;
}

// The fixed start of each line of the block; "*" marks a line of any text
// (a parameter list), "" a line that must be empty.
std::vector<std::string> LineShapes(const ProcedureOptions& options, bool checked) {
  const std::string named = options.SchemaProcedures ? "[" : "dbo.";
  std::vector<std::string> head;
  switch (options.Style) {
    case ScriptStyle::Classic:
      head = {"if object_id('" + named, "  drop procedure " + named, "go", "",
              options.SchemaProcedures ? "create procedure [" : "create procedure "};
      break;
    case ScriptStyle::CreateOrAlter: head = {"create or alter procedure " + named}; break;
    case ScriptStyle::CreateThenAlter: head = {"if object_id(N'" + named, "go", "", "alter procedure " + named}; break;
  }
  head.insert(head.end(), {"*", "as"});
  if (options.NoCount) head.push_back(kNoCount);
  const std::string grant =
      options.Style == ScriptStyle::Classic && !options.SchemaProcedures ? "grant execute on " : "grant execute on " + named;

  std::vector<std::string> shapes = {"", "/* ", ""};
  const auto add = [&shapes](const std::vector<std::string>& lines) { shapes.insert(shapes.end(), lines.begin(), lines.end()); };
  add(head);
  add({"  insert into ", "  values ("});
  if (options.IncludeIdentity) add({"", options.ScopeIdentity ? "  return scope_identity()" : "  return @@identity"});
  add({"go", "", grant, "go", ""});
  add(head);
  add({"  update ", "     set ", "   where "});
  if (checked) add({kConcurrencyCheck});
  add({"go", "", grant, "go", ""});
  add(head);
  add({"  delete ", "   where "});
  if (checked) add({kConcurrencyCheck});
  add({"go", "", grant, "go"});
  if (options.IncludeSelect) {
    add({""});
    add(head);
    add({"  select ", "    from ", "   where ", "go", "", grant, "go"});
  }
  return shapes;
}

void CheckBlock(const std::string& entry, const TableDefinitions& table, const ProcedureOptions& options,
                const std::string& group) {
  TextScript script;
  WriteProcedureBlock(script, table, options, group);
  const std::string& text = script.Text();
  Check(StartsWith(text, "\r\n/* "), "the block does not start with an empty line and its comment", entry);
  Check(EndsWith(text, "\r\n"), "the block does not end with CR LF", entry);
  std::size_t lineEnds = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lineEnds;
  const bool checked = options.Concurrency && RowVersionColumn(table) != nullptr;
  const std::vector<std::string> shapes = LineShapes(options, checked);
  Check(lineEnds >= shapes.size(), "the block has fewer lines than its fixed ones", entry);
  if (options.Style == ScriptStyle::Classic && !options.NoCount && !checked)
    Check(lineEnds >= 42 + 3, "the block has fewer than 45 lines", entry);

  LineRecorder recorder;
  WriteProcedureBlock(recorder, table, options, group);
  std::string joined;
  for (const std::string& line : recorder.lines) joined += line + "\r\n";
  Check(joined == text, "the block differs between writers", entry);

  if (recorder.lines.size() != shapes.size())
    Fail("the block has the wrong number of lines", entry + ": " + std::to_string(recorder.lines.size()));
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const std::string& line = recorder.lines[i];
    if (shapes[i] == "*") continue;
    if (IsWholeLine(shapes[i]) ? line != shapes[i] : !StartsWith(line, shapes[i]))
      Fail("a line of the block is out of place", entry + ": line " + std::to_string(i) + " '" + line + "'");
    if (StartsWith(shapes[i], "grant execute on ") && !EndsWith(line, " to " + Grantee(group)))
      Fail("a grant line does not name the group", line);
    if (StartsWith(shapes[i], "if object_id('") && !EndsWith(line, "') is not null"))
      Fail("an existence test does not end in is not null", line);
    if (StartsWith(shapes[i], "if object_id(N'") && !EndsWith(line, " as return 0')"))
      Fail("a stub's line does not end with its exec", line);
  }
  // The name stands inside the comment and can neither end it nor open another.
  const std::string& comment = recorder.lines[1];
  Check(comment.size() >= 17 && EndsWith(comment, " procedures */"), "the comment line is not closed", comment);
  const std::string_view inside = std::string_view(comment).substr(3, comment.size() - 3 - 14);
  Check(inside.find("*/") == std::string_view::npos && inside.find("/*") == std::string_view::npos,
        "the table name breaks out of its comment", comment);

  bool primary = false;
  for (const TIndexDef& index : table.IndexDefs) primary = primary || index.Has(ixPrimary);
  const auto whereLine = std::find(shapes.begin(), shapes.end(), "   where ") - shapes.begin();
  const std::string& where = recorder.lines[static_cast<std::size_t>(whereLine)];
  Check(StartsWith(where, "   where <no primary key>") == !primary, "the where line does not follow the primary index",
        where);
}

void CheckFindings(const std::string& entry, const TableDefinitions& table, const ProcedureOptions& options) {
  const std::vector<Finding> findings = FindProblems(entry, table, options);
  bool primary = false;
  for (const TIndexDef& index : table.IndexDefs) primary = primary || index.Has(ixPrimary);
  bool unwritable = table.Table.empty() || HoldsControlCharacter(table.Table);
  for (const TFieldDef& field : table.FieldDefs)
    unwritable = unwritable || field.Column.empty() || HoldsControlCharacter(field.Column);
  // The names only the newer options write: the owner, the row version.
  unwritable = unwritable || (options.SchemaProcedures && HoldsControlCharacter(table.Owner));
  const UndescribedColumn* checked = options.Concurrency ? RowVersionColumn(table) : nullptr;
  unwritable = unwritable || (checked && (checked->Name.empty() || HoldsControlCharacter(checked->Name)));
  Check(BlockIsWritten(findings) == !unwritable, "a name with a control character is told wrongly", entry);
  std::size_t noKey = 0, undescribed = 0;
  for (const Finding& finding : findings) {
    Check(finding.table == entry, "a finding names another table", finding.message);
    Check(StartsWith(finding.message, VisibleText(entry) + ": "), "a finding's message does not begin with the table",
          finding.message);
    Check(!HoldsControlCharacter(finding.message), "a finding's message holds a control character", finding.message);
    Check((finding.kind == FindingKind::UnwritableName) == unwritable, "an unwritable table has other findings",
          finding.message);
    noKey += finding.kind == FindingKind::NoPrimaryKey;
    undescribed += finding.kind == FindingKind::UndescribedColumn;
  }
  if (unwritable) return;
  Check(noKey == (primary ? 0u : 1u), "a missing primary key is told wrongly", entry);
  Check(undescribed == table.Undescribed.size() - (checked ? 1 : 0), "undescribed columns are told wrongly", entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  ProcedureOptions options;
  const std::uint8_t flags = input.Byte();
  options.IncludeIdentity = flags & 1;
  options.KeyInParams = flags & 2;
  options.KeyAsOutput = flags & 4;
  options.DeleteByKeyOnly = flags & 8;
  options.IncludeSelect = flags & 16;
  options.ScopeIdentity = flags & 32;
  options.ExactDecimals = flags & 64;
  const std::string group = input.String(32);
  const std::string entry = input.String(64);
  const TableDefinitions table = ReadTable(input);
  const std::uint8_t newer = input.Byte();
  options.Style = static_cast<ScriptStyle>(newer % 3);
  options.SchemaProcedures = newer & 4;
  options.NoCount = newer & 8;
  options.Concurrency = newer & 16;
  CheckBlock(entry, table, options, group);
  CheckFindings(entry, table, options);
  return 0;
}
