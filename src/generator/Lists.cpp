/*
 * Turns a table's loaded definitions into the comma lists, parameter declarations and key
 * conditions its procedures are written from. TextsOfColumns does the shared work first: a column
 * text, a parameter and a key flag per field, each at the field's position in FieldDefs. The
 * builders then pick from those vectors by position, so the texts handed to them must come from
 * the same, unchanged table. Overloads without a ColumnTexts argument make one afresh and pass it
 * on. Parameters get their suffixes before anything is joined, so declarations, values and
 * conditions agree on them.
 */
#include "generator/Lists.h"

#include "common/Text.h"
#include "common/Unicode.h"
#include "generator/Names.h"
#include "generator/TypeText.h"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_set>

namespace quillet {
namespace {

// Joins, for each non-key field, what append adds to the text given the
// field's position.
template <typename Append>
std::string NonKeyList(const ColumnTexts& texts, Append append) {
  std::string text;
  // The widest entry is SetList's: " = " and ", " add five bytes to the column and parameter. For
  // A and B that reserves 6 + 5 * 2 = 16 bytes for the 14 of "A = @A, B = @B".
  text.reserve(texts.bytes + 5 * texts.keys.size());  // no list of a table needs more
  for (std::size_t i = 0; i < texts.keys.size(); ++i) {
    if (texts.keys[i]) continue;
    // Tests the text and not i: when position 0 is a key field, the first entry comes from a later
    // position and must have no comma before it.
    if (!text.empty()) text += ", ";
    append(text, i);
  }
  return text;
}

// The field a key name stands for: the one of that name, else the one of
// that name in other ASCII letter case, else none.
const TFieldDef* KeyFieldRecord(const TableDefinitions& table, std::string_view name) {
  // The exact pass runs to its end first: with fields "id" and "ID", the key name "ID" gives the
  // second, where a single pass ignoring case would stop at the first. The pointer returned is
  // into FieldDefs, and KeyCondition works out the field's position from it.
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
  // The number goes on the name as given, not on an earlier try: with "@a" and "@a_1" taken, "@A"
  // becomes "@A_2".
  for (int i = 1;; ++i) {
    std::string numbered = name + "_" + std::to_string(i);
    if (taken.insert(FoldText(numbered)).second) return numbered;
  }
}

// The hash of name's case folding (FoldText), without making the folded
// text for a short ASCII name.
std::size_t FoldedHash(std::string_view name) {
  std::array<char, 64> folded;
  const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  // Names that are alike may take different branches, so the loop below must give the same bytes
  // as FoldText; otherwise their hashes would differ and MakeUnique would miss the pair. Hashing a
  // string and a string_view of equal text gives equal results.
  if (name.size() > folded.size() || !std::ranges::all_of(name, ascii))
    return std::hash<std::string>{}(FoldText(name));
  for (std::size_t i = 0; i < name.size(); ++i)
    folded[i] = (name[i] >= 'A' && name[i] <= 'Z') ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
  return std::hash<std::string_view>{}(std::string_view(folded.data(), name.size()));
}

// Gives each name that is like an earlier one (case-folded) the first free
// suffix; whether any took one.
bool MakeUnique(std::vector<std::string>& names) {
  // Most tables have no two alike: when no two names' folded hashes are
  // equal, no two names are, and the ordered pass below is not needed.
  std::vector<std::size_t> hashes;
  hashes.reserve(names.size());
  for (const std::string& name : names) hashes.push_back(FoldedHash(name));
  std::ranges::sort(hashes);
  if (std::ranges::adjacent_find(hashes) == hashes.end()) return false;
  std::unordered_set<std::string> taken;  // case-folded
  taken.reserve(names.size());
  // Field order decides who keeps a name: "@A", "@a", "@A_1" become "@A", "@a_1", "@A_1_1", the
  // last because the second already holds its folded form.
  for (std::string& name : names) name = TakeUnique(std::move(name), taken);
  return true;
}

// The names may still be alike here, as "A B" and "A-B" both give "@A_B"; callers pass them
// through MakeUnique.
std::vector<std::string> MadeParameterNames(const TableDefinitions& table) {
  std::vector<std::string> names;
  names.reserve(table.FieldDefs.size());
  for (const TFieldDef& field : table.FieldDefs) names.push_back(ParameterName(field.Name));
  return names;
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
  std::vector<std::string> names = MadeParameterNames(table);
  MakeUnique(names);
  return names;
}

ColumnTexts TextsOfColumns(const TableDefinitions& table) {
  ColumnTexts texts;
  texts.columns.reserve(table.FieldDefs.size());
  texts.keys.reserve(table.FieldDefs.size());
  for (const TFieldDef& field : table.FieldDefs) {
    texts.columns.push_back(SqlIdentifier(field.Column));
    // Key fields are matched by the field's Name, while the statement text above uses its Column;
    // the two may differ.
    texts.keys.push_back(IsKeyField(table, field.Name));
  }
  texts.parameters = MadeParameterNames(table);
  texts.suffixed = MakeUnique(texts.parameters);
  // Has to follow MakeUnique, since the row version's parameter must differ from the fields' final
  // names, suffixes included.
  if (const UndescribedColumn* rowVersion = RowVersionColumn(table))
    texts.rowVersionParameter = RowVersionParameter(*rowVersion, texts.parameters);
  // Counted after suffixing so that the reserves in the list builders cover the suffixes too.
  for (std::size_t i = 0; i < texts.columns.size(); ++i)
    texts.bytes += texts.columns[i].size() + texts.parameters[i].size();
  return texts;
}

// The result points into table.Undescribed and is valid only as long as that stays unchanged.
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

std::string ColumnList(const TableDefinitions& table) { return ColumnList(TextsOfColumns(table)); }
std::string ValueList(const TableDefinitions& table) { return ValueList(TextsOfColumns(table)); }
std::string SetList(const TableDefinitions& table) { return SetList(TextsOfColumns(table)); }
std::string SelectList(const TableDefinitions& table) { return SelectList(TextsOfColumns(table)); }

std::string ColumnList(const ColumnTexts& texts) {
  return NonKeyList(texts, [&texts](std::string& text, std::size_t i) { text += texts.columns[i]; });
}

// Skips the same fields in the same order as ColumnList, which is what pairs each value with its
// column in the insert.
std::string ValueList(const ColumnTexts& texts) {
  return NonKeyList(texts, [&texts](std::string& text, std::size_t i) { text += texts.parameters[i]; });
}

std::string SetList(const ColumnTexts& texts) {
  return NonKeyList(texts, [&texts](std::string& text, std::size_t i) {
    text += texts.columns[i];
    text += " = ";
    text += texts.parameters[i];
  });
}

std::string SelectList(const ColumnTexts& texts) {
  std::string text;
  // Key fields are listed too, so NonKeyList does not serve here; two bytes per column cover the
  // ", ".
  text.reserve(texts.bytes + 2 * texts.columns.size());
  for (const std::string& column : texts.columns) {
    if (!text.empty()) text += ", ";
    text += column;
  }
  return text;
}

std::string ParamList(const TableDefinitions& table, ProcedureKind kind, const ProcedureOptions& options) {
  return ParamList(table, kind, options, TextsOfColumns(table));
}

std::string ParamList(const TableDefinitions& table, ProcedureKind kind, const ProcedureOptions& options,
                      const ColumnTexts& texts) {
  const std::vector<std::string>& parameters = texts.parameters;
  std::string text;
  // Each declaration is its parameter, a type of a few bytes and separators.
  text.reserve(texts.bytes + 32 * texts.keys.size());
  for (std::size_t i = 0; i < table.FieldDefs.size(); ++i) {
    const TFieldDef& field = table.FieldDefs[i];
    const bool key = texts.keys[i];
    // The update has no line of its own below, so it declares every field: the keys for its
    // condition, the rest for its assignments.
    bool declared = true;
    if (kind == ProcedureKind::pkInsert) declared = options.KeyInParams || !key;
    if (kind == ProcedureKind::pkDelete) declared = !options.DeleteByKeyOnly || key;
    if (kind == ProcedureKind::pkSelect) declared = key;
    if (!declared) continue;
    if (!text.empty()) text += ",\r\n";
    text += "  ";
    text += parameters[i];
    text += ' ';
    AppendParameterTypeText(text, field, options);
    // Only reached for declared fields, so KeyAsOutput has no effect unless KeyInParams is set as
    // well.
    if (kind == ProcedureKind::pkInsert && key && options.KeyAsOutput) text += " OUTPUT";
  }
  const bool checked = kind == ProcedureKind::pkUpdate || kind == ProcedureKind::pkDelete;
  if (const UndescribedColumn* rowVersion = RowVersionColumn(table); options.Concurrency && checked && rowVersion) {
    // The text can still be empty here: a delete by key only, on a table without key fields, has
    // declared nothing so far.
    if (!text.empty()) text += ",\r\n";
    // A row version is eight bytes; binary(8) takes what the select gave.
    text += "  " + texts.rowVersionParameter + " binary(8)";
  }
  return text;
}

namespace {

std::string KeyCondition(const TableDefinitions& table, const std::vector<std::string>& keyFields,
                         const ColumnTexts& texts) {
  if (keyFields.empty()) return " = @";
  std::string text;
  for (const std::string& name : keyFields) {
    if (!text.empty()) text += " and ";
    if (const TFieldDef* field = KeyFieldRecord(table, name)) {
      // Turns the pointer into a position, which holds only because KeyFieldRecord returns an
      // element of this same table's FieldDefs. The parameter then comes with any suffix it took,
      // as ParamList declares it.
      const auto i = static_cast<std::size_t>(field - table.FieldDefs.data());
      text += texts.columns[i];
      text += " = ";
      text += texts.parameters[i];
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
  return KeyCondition(table, keyFields, TextsOfColumns(table));
}

std::string WhereCondition(const TableDefinitions& table) { return WhereCondition(table, TextsOfColumns(table)); }

std::string WhereCondition(const TableDefinitions& table, const ColumnTexts& texts) {
  const TIndexDef* last = nullptr;
  // There is no early exit, so a later primary index replaces an earlier one.
  for (const TIndexDef& index : table.IndexDefs)
    if (index.Has(ixPrimary)) last = &index;
  return last ? KeyCondition(table, last->Fields, texts) : "<no primary key>";
}

}  // namespace quillet
