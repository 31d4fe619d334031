#include "generator/Lists.h"

#include "common/Text.h"
#include "common/Unicode.h"
#include "generator/Names.h"
#include "generator/TypeText.h"

#include <unordered_set>

namespace quillet {
namespace {

// Joins one item per non-key field; item takes the field and its parameter.
template <typename Item>
std::string NonKeyList(const TableDefinitions& table, Item item) {
  const std::vector<std::string> parameters = ParameterNames(table);
  std::string text;
  for (std::size_t i = 0; i < table.FieldDefs.size(); ++i) {
    const TFieldDef& field = table.FieldDefs[i];
    if (IsKeyField(table, field.Name)) continue;
    if (!text.empty()) text += ", ";
    text += item(field, parameters[i]);
  }
  return text;
}

// The field a key name stands for: the one of that name, else the one of
// that name in other ASCII letter case, else none.
const TFieldDef* KeyFieldRecord(const TableDefinitions& table, std::string_view name) {
  for (const TFieldDef& field : table.FieldDefs)
    if (field.Name == name) return &field;
  for (const TFieldDef& field : table.FieldDefs)
    if (EqualIgnoringAsciiCase(field.Name, name)) return &field;
  return nullptr;
}

}  // namespace

bool NameInList(std::string_view name, const std::vector<std::string>& list) {
  for (const std::string& piece : list)
    if (EqualIgnoringAsciiCase(piece, name)) return true;
  return false;
}

bool IsKeyField(const TableDefinitions& table, std::string_view name) {
  for (const TIndexDef& index : table.IndexDefs)
    if (index.Has(ixPrimary) && NameInList(name, index.Fields)) return true;
  return false;
}

std::vector<std::string> ParameterNames(const TableDefinitions& table) {
  std::vector<std::string> names;
  names.reserve(table.FieldDefs.size());
  std::unordered_set<std::string> taken;  // case-folded
  for (const TFieldDef& field : table.FieldDefs) {
    const std::string base = ParameterName(field.Name);
    std::string name = base;
    for (int i = 1; !taken.insert(FoldText(name)).second; ++i) name = base + "_" + std::to_string(i);
    names.push_back(std::move(name));
  }
  return names;
}

std::string ColumnList(const TableDefinitions& table) {
  return NonKeyList(table, [](const TFieldDef& field, const std::string&) { return SqlIdentifier(field.Column); });
}

std::string ValueList(const TableDefinitions& table) {
  return NonKeyList(table, [](const TFieldDef&, const std::string& parameter) { return parameter; });
}

std::string SetList(const TableDefinitions& table) {
  return NonKeyList(table, [](const TFieldDef& field, const std::string& parameter) {
    return SqlIdentifier(field.Column) + " = " + parameter;
  });
}

std::string SelectList(const TableDefinitions& table) {
  std::string text;
  for (const TFieldDef& field : table.FieldDefs) {
    if (!text.empty()) text += ", ";
    text += SqlIdentifier(field.Column);
  }
  return text;
}

std::string ParamList(const TableDefinitions& table, ProcedureKind kind, const ProcedureOptions& options) {
  const std::vector<std::string> parameters = ParameterNames(table);
  std::string text;
  for (std::size_t i = 0; i < table.FieldDefs.size(); ++i) {
    const TFieldDef& field = table.FieldDefs[i];
    const bool key = IsKeyField(table, field.Name);
    bool declared = true;
    if (kind == ProcedureKind::pkInsert) declared = options.KeyInParams || !key;
    if (kind == ProcedureKind::pkDelete) declared = !options.DeleteByKeyOnly || key;
    if (kind == ProcedureKind::pkSelect) declared = key;
    if (!declared) continue;
    if (!text.empty()) text += ",\r\n";
    text += "  ";
    text += parameters[i];
    text += ' ';
    text += ParameterTypeText(field, options);
    if (kind == ProcedureKind::pkInsert && key && options.KeyAsOutput) text += " OUTPUT";
  }
  return text;
}

std::string KeyCondition(const TableDefinitions& table, const std::vector<std::string>& keyFields) {
  if (keyFields.empty()) return " = @";
  const std::vector<std::string> parameters = ParameterNames(table);
  std::string text;
  for (const std::string& name : keyFields) {
    if (!text.empty()) text += " and ";
    if (const TFieldDef* field = KeyFieldRecord(table, name)) {
      text += SqlIdentifier(field->Column);
      text += " = ";
      text += parameters[static_cast<std::size_t>(field - table.FieldDefs.data())];
    } else {
      text += SqlIdentifier(name);
      text += " = ";
      text += ParameterName(name);
    }
  }
  return text;
}

std::string WhereCondition(const TableDefinitions& table) {
  std::string text = "<no primary key>";
  for (const TIndexDef& index : table.IndexDefs)
    if (index.Has(ixPrimary)) text = KeyCondition(table, index.Fields);
  return text;
}

}  // namespace quillet
