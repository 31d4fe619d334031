#include "generator/Lists.h"

#include "common/Text.h"
#include "common/Unicode.h"
#include "generator/Names.h"
#include "generator/TypeText.h"

#include <unordered_set>

namespace quillet {
namespace {

// Joins one item per non-key field; item takes the field and its position.
template <typename Item>
std::string NonKeyList(const TableDefinitions& table, Item item) {
  std::string text;
  for (std::size_t i = 0; i < table.FieldDefs.size(); ++i) {
    const TFieldDef& field = table.FieldDefs[i];
    if (IsKeyField(table, field.Name)) continue;
    if (!text.empty()) text += ", ";
    text += item(field, i);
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

// name when no name of taken is like it, else name and the first free
// "_1", "_2"...; the result joins taken (case-folded).
std::string TakeUnique(std::string name, std::unordered_set<std::string>& taken) {
  if (taken.insert(FoldText(name)).second) return name;
  for (int i = 1;; ++i) {
    std::string numbered = name + "_" + std::to_string(i);
    if (taken.insert(FoldText(numbered)).second) return numbered;
  }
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
  for (const TFieldDef& field : table.FieldDefs) names.push_back(ParameterName(field.Name));
  // Field names are unique letter case aside already; only characters a
  // parameter cannot hold make two alike, and then the later one takes the
  // first free suffix.
  std::unordered_set<std::string> taken;  // case-folded
  taken.reserve(names.size());
  for (std::string& name : names) name = TakeUnique(std::move(name), taken);
  return names;
}

const UndescribedColumn* RowVersionColumn(const TableDefinitions& table) {
  for (const UndescribedColumn& column : table.Undescribed)
    if (column.RowVersion) return &column;
  return nullptr;
}

std::string RowVersionParameter(const UndescribedColumn& column, const std::vector<std::string>& parameters) {
  std::unordered_set<std::string> taken;  // case-folded
  for (const std::string& parameter : parameters) taken.insert(FoldText(parameter));
  return TakeUnique(ParameterName(column.Name), taken);
}

std::string ColumnList(const TableDefinitions& table) {
  return NonKeyList(table, [](const TFieldDef& field, std::size_t) { return SqlIdentifier(field.Column); });
}

std::string ValueList(const TableDefinitions& table) { return ValueList(table, ParameterNames(table)); }

std::string ValueList(const TableDefinitions& table, const std::vector<std::string>& parameters) {
  return NonKeyList(table, [&parameters](const TFieldDef&, std::size_t i) { return parameters[i]; });
}

std::string SetList(const TableDefinitions& table) { return SetList(table, ParameterNames(table)); }

std::string SetList(const TableDefinitions& table, const std::vector<std::string>& parameters) {
  return NonKeyList(table, [&parameters](const TFieldDef& field, std::size_t i) {
    return SqlIdentifier(field.Column) + " = " + parameters[i];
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
  return ParamList(table, kind, options, ParameterNames(table));
}

std::string ParamList(const TableDefinitions& table, ProcedureKind kind, const ProcedureOptions& options,
                      const std::vector<std::string>& parameters) {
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
  const bool checked = kind == ProcedureKind::pkUpdate || kind == ProcedureKind::pkDelete;
  if (const UndescribedColumn* rowVersion = RowVersionColumn(table); options.Concurrency && checked && rowVersion) {
    if (!text.empty()) text += ",\r\n";
    // A row version is eight bytes; binary(8) takes what the select gave.
    text += "  " + RowVersionParameter(*rowVersion, parameters) + " binary(8)";
  }
  return text;
}

namespace {

std::string KeyCondition(const TableDefinitions& table, const std::vector<std::string>& keyFields,
                         const std::vector<std::string>& parameters) {
  if (keyFields.empty()) return " = @";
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

}  // namespace

std::string KeyCondition(const TableDefinitions& table, const std::vector<std::string>& keyFields) {
  return KeyCondition(table, keyFields, ParameterNames(table));
}

std::string WhereCondition(const TableDefinitions& table) { return WhereCondition(table, ParameterNames(table)); }

std::string WhereCondition(const TableDefinitions& table, const std::vector<std::string>& parameters) {
  const TIndexDef* last = nullptr;
  for (const TIndexDef& index : table.IndexDefs)
    if (index.Has(ixPrimary)) last = &index;
  return last ? KeyCondition(table, last->Fields, parameters) : "<no primary key>";
}

}  // namespace quillet
