#include "generator/Findings.h"

#include "common/Text.h"
#include "generator/Lists.h"
#include "generator/Names.h"
#include "generator/TypeText.h"

#include <map>

namespace quillet {
namespace {

// The type texts that name no type of the server.
bool IsUnknownType(TFieldType type) {
  return type == TFieldType::ftBCD || type == TFieldType::ftAutoInc || type == TFieldType::ftUnknown ||
         type == TFieldType::ftCursor;
}

}  // namespace

std::vector<Finding> FindProblems(const std::string& entry, const TableDefinitions& table,
                                  const ProcedureOptions& options) {
  // No option makes an unusable table usable; the select procedure only
  // joins those that need a key.
  const std::string keyed =
      options.IncludeSelect ? "the update, delete and select procedures" : "the update and delete procedures";
  std::vector<Finding> findings;
  const auto add = [&](FindingKind kind, const std::string& column, const std::string& text) {
    findings.push_back({kind, entry, column, entry + ": " + text});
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

  std::map<std::string, std::string> parameters;  // parameter name, upper-cased -> first column
  for (const TFieldDef& field : table.FieldDefs) {
    if (IsUnknownType(field.DataType))
      add(FindingKind::UnknownType, field.Name,
          "column " + field.Name + " renders as " + FieldTypeText(field) + ", which the server does not know");
    std::string parameter = ParameterName(field.Name);
    for (char& c : parameter) c = UpperAscii(c);
    const auto [first, isNew] = parameters.emplace(parameter, field.Name);
    if (!isNew)
      add(FindingKind::SharedParameter, field.Name,
          "columns " + first->second + " and " + field.Name + " share the parameter " + ParameterName(field.Name) +
              " \u2014 the procedures will not compile");
  }
  for (const UndescribedColumn& column : table.Undescribed)
    add(FindingKind::UndescribedColumn, column.Name,
        "column " + column.Name + " (" + (column.ServerType.empty() ? "unknown type" : column.ServerType) +
            ") has no parameter type and is left out of the procedures");
  return findings;
}

std::string AttentionText(std::size_t tables) {
  return std::to_string(tables) + (tables == 1 ? " table needs attention" : " tables need attention");
}

}  // namespace quillet
