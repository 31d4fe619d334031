#include "generator/Findings.h"

#include "common/Text.h"
#include "common/VisibleText.h"
#include "generator/Lists.h"
#include "generator/Names.h"
#include "generator/ProcedureScript.h"
#include "generator/TypeText.h"

#include <charconv>

namespace quillet {
namespace {

// The type texts that name no type of the server.
bool IsUnknownType(TFieldType type) {
  return type == TFieldType::ftBCD || type == TFieldType::ftAutoInc || type == TFieldType::ftUnknown ||
         type == TFieldType::ftCursor;
}

// The characters of UTF-8 text, as the server counts an identifier's length.
std::size_t Characters(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The server's limit for a type text's length when the length in its
// parentheses is beyond it; 0 otherwise.
std::size_t ExceededLengthLimit(const std::string& typeText) {
  const std::size_t open = typeText.find('(');
  if (open == std::string::npos) return 0;
  const std::size_t limit = ServerLengthLimit(std::string_view(typeText).substr(0, open));
  std::size_t length = 0;
  const char* first = typeText.data() + open + 1;
  const auto parsed = std::from_chars(first, typeText.data() + typeText.size(), length);
  if (limit == 0 || parsed.ec != std::errc() || length <= limit) return 0;
  return limit;
}

std::string Upper(std::string text) {
  for (char& c : text) c = UpperAscii(c);
  return text;
}

const char* const kWillNotCompile = " \u2014 the procedures will not compile";

std::string BeyondIdentifierLimit(std::size_t length) {
  return std::to_string(length) + " characters long, more than the " + std::to_string(kServerIdentifierLimit) +
         " the server accepts" + kWillNotCompile;
}

}  // namespace

std::vector<Finding> UnwritableNames(const std::string& entry, const TableDefinitions& table) {
  std::vector<Finding> findings;
  const std::string shown = VisibleText(entry);
  const std::string shortName = ShortTableName(entry);
  if (HoldsControlCharacter(shortName))
    findings.push_back({FindingKind::UnwritableName, entry, "",
                        shown + ": its name holds " + FirstControlCharacterInWords(shortName) +
                            "; its procedures are not written"});
  for (const TFieldDef& field : table.FieldDefs)
    if (HoldsControlCharacter(field.Name))
      findings.push_back({FindingKind::UnwritableName, entry, field.Name,
                          shown + ": its column " + VisibleText(field.Name) + " holds " +
                              FirstControlCharacterInWords(field.Name) + "; its procedures are not written"});
  return findings;
}

bool BlockIsWritten(const std::vector<Finding>& findings) {
  for (const Finding& finding : findings)
    if (finding.kind == FindingKind::UnwritableName) return false;
  return true;
}

std::vector<Finding> FindProblems(const std::string& entry, const TableDefinitions& table,
                                  const ProcedureOptions& options) {
  // No option makes an unusable table usable; the select procedure only
  // joins those that need a key.
  const std::string keyed =
      options.IncludeSelect ? "the update, delete and select procedures" : "the update and delete procedures";
  std::vector<Finding> findings = UnwritableNames(entry, table);
  if (!findings.empty()) return findings;
  const std::string shown = VisibleText(entry);
  const auto add = [&](FindingKind kind, const std::string& column, const std::string& text) {
    findings.push_back({kind, entry, column, shown + ": " + text});
  };

  const TIndexDef* primary = nullptr;
  for (const TIndexDef& index : table.IndexDefs)
    if (index.Has(ixPrimary)) primary = &index;
  if (!primary)
    add(FindingKind::NoPrimaryKey, "", "no primary key \u2014 " + keyed + " will not compile");
  else if (primary->Fields.empty())
    add(FindingKind::ExpressionKey, "",
        "the primary key is an expression \u2014 " + keyed + " will not compile");
  if (table.FieldDefs.empty())
    add(FindingKind::EveryColumnIsKey, "", "no column has a parameter type \u2014 the procedures will not compile");
  else if (ColumnList(table).empty())
    add(FindingKind::EveryColumnIsKey, "",
        "every column is a key \u2014 the insert and update procedures will not compile");
  // "Ins", "Upd", "Del" and "Sel" are all three characters long.
  const std::size_t procedureLength = 3 + Characters(ShortTableName(entry));
  if (procedureLength > kServerIdentifierLimit)
    add(FindingKind::LongIdentifier, "", "its procedure names are " + BeyondIdentifierLimit(procedureLength));

  std::map<std::string, std::string> parameters;  // parameter name, upper-cased -> first column
  for (const TFieldDef& field : table.FieldDefs) {
    const std::string column = VisibleText(field.Name);
    const std::string typeText = FieldTypeText(field);
    if (IsUnknownType(field.DataType))
      add(FindingKind::UnknownType, field.Name,
          "column " + column + " renders as " + typeText + ", which the server does not know");
    if (const std::size_t limit = ExceededLengthLimit(typeText))
      add(FindingKind::TypeTooLong, field.Name,
          "column " + column + " has the type " + typeText + ", longer than the " + std::to_string(limit) +
              " the server accepts" + kWillNotCompile);
    const std::string parameter = ParameterName(field.Name);
    const std::size_t nameLength = Characters(field.Name), parameterLength = Characters(parameter);
    if (nameLength > kServerIdentifierLimit)
      add(FindingKind::LongIdentifier, field.Name,
          "the name of column " + column + " is " + BeyondIdentifierLimit(nameLength));
    else if (parameterLength > kServerIdentifierLimit)
      add(FindingKind::LongIdentifier, field.Name,
          "the parameter " + VisibleText(parameter) + " of column " + column + " is " +
              BeyondIdentifierLimit(parameterLength));
    const auto [first, isNew] = parameters.emplace(Upper(parameter), field.Name);
    if (!isNew)
      add(FindingKind::SharedParameter, field.Name,
          "columns " + VisibleText(first->second) + " and " + column + " share the parameter " +
              VisibleText(parameter) + kWillNotCompile);
  }
  for (const UndescribedColumn& column : table.Undescribed)
    add(FindingKind::UndescribedColumn, column.Name,
        "column " + VisibleText(column.Name) + " (" +
            (column.ServerType.empty() ? "unknown type" : VisibleText(column.ServerType)) +
            ") has no parameter type and is left out of the procedures");
  return findings;
}

std::optional<Finding> RunProcedureNames::Add(const std::string& entry) {
  const std::string shortName = ShortTableName(entry);
  const auto [earlier, isNew] = owners_.emplace(Upper(shortName), entry);
  if (isNew) return std::nullopt;
  const std::string shown = VisibleText(shortName);
  const std::string names = withSelect_ ? "Ins" + shown + ", Upd" + shown + ", Del" + shown + " and Sel" + shown
                                        : "Ins" + shown + ", Upd" + shown + " and Del" + shown;
  return Finding{FindingKind::SameProcedureNames, entry, "",
                 VisibleText(entry) + ": its procedures " + names + " have the names of those of " +
                     VisibleText(earlier->second) + ", which running the script replaces"};
}

std::string AttentionText(std::size_t tables) {
  return std::to_string(tables) + (tables == 1 ? " table needs attention" : " tables need attention");
}

}  // namespace quillet
