#include "generator/Lists.h"

#include "common/Text.h"
#include "generator/Names.h"
#include "generator/TypeText.h"

namespace quillet {
namespace {

// Joins one item per non-key field.
template <typename Item>
std::string NonKeyList(const TableDefinitions& table, Item item) {
  std::string text;
  for (const TFieldDef& field : table.FieldDefs) {
    if (IsKeyField(table, field.Name)) continue;
    if (!text.empty()) text += ", ";
    text += item(field.Name);
  }
  return text;
}

}  // namespace

bool NameInList(std::string_view name, std::string_view list) {
  for (;;) {
    const std::size_t semicolon = list.find(';');
    if (semicolon == std::string_view::npos) return EqualIgnoringAsciiCase(list, name);
    if (EqualIgnoringAsciiCase(list.substr(0, semicolon), name)) return true;
    list.remove_prefix(semicolon + 1);
    if (list.empty()) return false;
  }
}

bool IsKeyField(const TableDefinitions& table, std::string_view name) {
  for (const TIndexDef& index : table.IndexDefs)
    if (index.Has(ixPrimary) && NameInList(name, index.Fields)) return true;
  return false;
}

std::string ColumnList(const TableDefinitions& table) {
  return NonKeyList(table, [](const std::string& name) { return SqlIdentifier(name); });
}

std::string ValueList(const TableDefinitions& table) {
  return NonKeyList(table, [](const std::string& name) { return ParameterName(name); });
}

std::string SetList(const TableDefinitions& table) {
  return NonKeyList(table, [](const std::string& name) { return SqlIdentifier(name) + " = " + ParameterName(name); });
}

std::string SelectList(const TableDefinitions& table) {
  std::string text;
  for (const TFieldDef& field : table.FieldDefs) {
    if (!text.empty()) text += ", ";
    text += SqlIdentifier(field.Name);
  }
  return text;
}

std::string ParamList(const TableDefinitions& table, ProcedureKind kind, const ProcedureOptions& options) {
  std::string text;
  for (const TFieldDef& field : table.FieldDefs) {
    const bool key = IsKeyField(table, field.Name);
    bool declared = true;
    if (kind == ProcedureKind::pkInsert) declared = options.KeyInParams || !key;
    if (kind == ProcedureKind::pkDelete) declared = !options.DeleteByKeyOnly || key;
    if (kind == ProcedureKind::pkSelect) declared = key;
    if (!declared) continue;
    if (!text.empty()) text += ",\r\n";
    text += "  ";
    text += ParameterName(field.Name);
    text += ' ';
    text += FieldTypeText(field);
    if (kind == ProcedureKind::pkInsert && key && options.KeyAsOutput) text += " OUTPUT";
  }
  return text;
}

std::string KeyCondition(std::string_view fieldList) {
  std::string text;
  for (;;) {
    const std::size_t semicolon = fieldList.find(';');
    const std::string_view piece = fieldList.substr(0, semicolon);
    text += SqlIdentifier(piece);
    text += " = ";
    text += ParameterName(piece);
    if (semicolon == std::string_view::npos) return text;
    text += " and ";
    fieldList.remove_prefix(semicolon + 1);
  }
}

std::string WhereCondition(const TableDefinitions& table) {
  std::string text = "<no primary key>";
  for (const TIndexDef& index : table.IndexDefs)
    if (index.Has(ixPrimary)) text = KeyCondition(index.Fields);
  return text;
}

}  // namespace quillet
