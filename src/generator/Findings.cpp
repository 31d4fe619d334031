/*
 * Checks one table's definitions for what the server would reject or change, and words each
 * problem as a finding. Names come first: when one cannot be written, FindProblems returns those
 * findings alone, and BlockIsWritten turns them into the decision to skip the block. Otherwise the
 * key, the procedure names and then the columns are checked, using the column texts from
 * TextsOfColumns. Clashes between tables need memory across a run, which RunProcedureNames keeps.
 * Names pass through VisibleText before they enter a message.
 */
#include "generator/Findings.h"

#include "common/Text.h"
#include "common/Unicode.h"
#include "common/VisibleText.h"
#include "generator/Lists.h"
#include "generator/Names.h"
#include "generator/ProcedureScript.h"
#include "generator/TypeText.h"

#include <algorithm>
#include <array>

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
  // A UTF-8 continuation byte has the top bits 10 and is not counted, so "é" (C3 A9) is two bytes
  // but one character.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The server's limit for the length of the field's parameter type when its
// length is beyond it; 0 otherwise. Decimal types have no length limit.
std::size_t ExceededLengthLimit(const TFieldDef& field, const ProcedureOptions& options) {
  if (options.ExactDecimals && HasDecimalPrecision(field)) return 0;
  // Every column of every table is looked at: the limits of the type names
  // are found once.
  static const std::array<std::size_t, kFieldTypeCount> limits = [] {
    // Indexed by the numeric value of TFieldType, so SqlTypeNames must stay in the enum's order.
    // The static is filled once even when two threads arrive here together.
    std::array<std::size_t, kFieldTypeCount> byType{};
    for (std::size_t i = 0; i < byType.size(); ++i) byType[i] = ServerLengthLimit(SqlTypeNames[i]);
    return byType;
  }();
  const std::size_t limit = limits[static_cast<std::size_t>(field.DataType)];
  // A limit of 0 means the type has none. A size equal to the limit still passes.
  return limit != 0 && field.Size > limit ? limit : 0;
}

// Starts with a space and a dash because it is appended straight to the end of a message.
const char* const kWillNotCompile = " \u2014 the procedures will not compile";

// Gives only the end of a sentence; the caller supplies the subject and "is" or "are". A length of
// 130 gives "130 characters long, more than the 128 the server accepts", then the warning about
// compiling.
std::string BeyondIdentifierLimit(std::size_t length) {
  return std::to_string(length) + " characters long, more than the " + std::to_string(kServerIdentifierLimit) +
         " the server accepts" + kWillNotCompile;
}

// What the classic decimal parameter type does to a decimal column's values,
// in words ("is passed as numeric(28,4): values are rounded to 4 decimal
// places"); what an exact declaration beyond the server's precision does;
// empty when the values pass whole.
std::string DecimalLoss(const TFieldDef& field, const ProcedureOptions& options) {
  if (!HasDecimalPrecision(field)) return {};
  const std::int32_t precision = field.DecimalPrecision, scale = field.DecimalScale;
  const std::string declared = DecimalTypeText(field);
  // An exact declaration keeps the column's own precision and scale, so nothing is rounded and
  // only the server's digit limit matters. This branch returns before the numeric(28,4) rules,
  // which belong to the classic type.
  if (options.ExactDecimals) {
    if (precision <= kServerDecimalPrecisionLimit) return {};
    return "has the type " + declared + ", more than the " + std::to_string(kServerDecimalPrecisionLimit) +
           " digits the server accepts" + kWillNotCompile;
  }
  if (field.DataType != TFieldType::ftFloat) return {};
  // numeric(28,4): 4 decimal places and 24 digits before the point.
  const bool rounded = scale > 4, overflows = precision - scale > 24;
  if (!rounded && !overflows) return {};
  std::string text = declared + " is passed as numeric(28,4): ";
  if (rounded) text += "values are rounded to 4 decimal places";
  if (rounded && overflows) text += ", and ";
  if (overflows) text += "values of more than 24 digits before the decimal point overflow";
  return text;
}

}  // namespace

std::vector<Finding> UnwritableNames(const std::string& entry, const TableDefinitions& table,
                                     const ProcedureOptions& options) {
  // Findings add up instead of stopping at the first: an empty table name and two unwritable
  // columns give three, so the user sees them together.
  std::vector<Finding> findings;
  const std::string shown = VisibleText(entry);
  const std::string& shortName = ShortTableName(table);
  if (shortName.empty())
    findings.push_back({FindingKind::UnwritableName, entry, "",
                        shown + ": its name is empty; its procedures are not written"});
  else if (HoldsControlCharacter(shortName))
    findings.push_back({FindingKind::UnwritableName, entry, "",
                        shown + ": its name holds " + FirstControlCharacterInWords(shortName) +
                            "; its procedures are not written"});
  // An empty owner is written as dbo; an owner with a line break would
  // break its line as a table name would.
  if (options.SchemaProcedures && HoldsControlCharacter(table.Owner))
    findings.push_back({FindingKind::UnwritableName, entry, "",
                        shown + ": its owner holds " + FirstControlCharacterInWords(table.Owner) +
                            "; its procedures are not written"});
  // Shared by the described columns and the row version column, so both are held to the same rule
  // and wording.
  const auto column = [&](const std::string& name) {
    if (name.empty())
      findings.push_back({FindingKind::UnwritableName, entry, name,
                          shown + ": it has a column whose name is empty (\"\"); its procedures are not written"});
    else if (HoldsControlCharacter(name))
      findings.push_back({FindingKind::UnwritableName, entry, name,
                          shown + ": its column " + VisibleText(name) + " holds " +
                              FirstControlCharacterInWords(name) + "; its procedures are not written"});
  };
  for (const TFieldDef& field : table.FieldDefs) column(field.Column);
  // The row version has no field record, so the loop above does not reach it; it matters only when
  // the concurrency check puts its name into the block.
  if (const UndescribedColumn* rowVersion = RowVersionColumn(table); options.Concurrency && rowVersion)
    column(rowVersion->Name);
  return findings;
}

bool BlockIsWritten(const std::vector<Finding>& findings) {
  // Just this one kind holds a block back. The other kinds are warnings about a block that is
  // written all the same.
  for (const Finding& finding : findings)
    if (finding.kind == FindingKind::UnwritableName) return false;
  return true;
}

std::vector<Finding> FindProblems(const std::string& entry, const TableDefinitions& table,
                                  const ProcedureOptions& options) {
  return FindProblems(entry, table, TextsOfColumns(table), options);
}

// texts must come from this same table and option-independent TextsOfColumns, since its parameters
// are read by the field's index in FieldDefs.
std::vector<Finding> FindProblems(const std::string& entry, const TableDefinitions& table,
                                  const ColumnTexts& texts, const ProcedureOptions& options) {
  // No option makes an unusable table usable; the select procedure only
  // joins those that need a key.
  const char* const keyed =
      options.IncludeSelect ? "the update, delete and select procedures" : "the update and delete procedures";
  std::vector<Finding> findings = UnwritableNames(entry, table, options);
  // The checks below describe procedures that would be written, which these names rule out.
  if (!findings.empty()) return findings;
  const std::string shown = VisibleText(entry);
  const auto add = [&](FindingKind kind, const std::string& column, const std::string& text) {
    findings.push_back({kind, entry, column, shown + ": " + text});
  };

  const TIndexDef* primary = nullptr;
  for (const TIndexDef& index : table.IndexDefs)
    if (index.Has(ixPrimary)) primary = &index;
  // The missing index is tested first, as the next branch reads through the pointer. A primary
  // index without fields is how an expression key shows itself here.
  if (!primary)
    add(FindingKind::NoPrimaryKey, "", std::string("no primary key \u2014 ") + keyed + " will not compile");
  else if (primary->Fields.empty())
    add(FindingKind::ExpressionKey, "",
        std::string("the primary key is an expression \u2014 ") + keyed + " will not compile");
  // This case has to come before the search: a list without entries holds no false either, and
  // would be reported as a table made up of keys.
  if (table.FieldDefs.empty())
    add(FindingKind::EveryColumnIsKey, "", "no column has a parameter type \u2014 the procedures will not compile");
  else if (std::ranges::find(texts.keys, false) == texts.keys.end())
    add(FindingKind::EveryColumnIsKey, "",
        "every column is a key \u2014 the insert and update procedures will not compile");
  // "Ins", "Upd", "Del" and "Sel" are all three characters long.
  const std::size_t procedureLength = 3 + Characters(ShortTableName(table));
  if (procedureLength > kServerIdentifierLimit)
    add(FindingKind::LongIdentifier, "", "its procedure names are " + BeyondIdentifierLimit(procedureLength));

  const std::vector<std::string>& parameters = texts.parameters;
  for (std::size_t i = 0; i < table.FieldDefs.size(); ++i) {
    const TFieldDef& field = table.FieldDefs[i];
    // Most columns have no finding: their texts are made only for one.
    const auto column = [&field] { return VisibleText(field.Column); };
    // Under ExactDecimals a field with a decimal precision is exempt, even when its DataType is
    // one of the unknown ones.
    if (IsUnknownType(field.DataType) && !(options.ExactDecimals && HasDecimalPrecision(field)))
      add(FindingKind::UnknownType, field.Name,
          "column " + column() + " renders as " + FieldTypeText(field) + ", which the server does not know");
    if (const std::size_t limit = ExceededLengthLimit(field, options))
      add(FindingKind::TypeTooLong, field.Name,
          "column " + column() + " has the type " + ParameterTypeText(field, options) + ", longer than the " +
              std::to_string(limit) + " the server accepts" + kWillNotCompile);
    if (std::string rounding = DecimalLoss(field, options); !rounding.empty())
      add(FindingKind::RoundedDecimal, field.Name, "column " + column() + " " + rounding);
    const std::string& parameter = parameters[i];
    const std::size_t nameLength = Characters(field.Column), parameterLength = Characters(parameter);
    // The parameter is tested only when the column's own name fits, so one column gives at most
    // one finding about identifier length, and it names the cause nearest the user.
    if (nameLength > kServerIdentifierLimit)
      add(FindingKind::LongIdentifier, field.Name,
          "the name of column " + column() + " is " + BeyondIdentifierLimit(nameLength));
    else if (parameterLength > kServerIdentifierLimit)
      add(FindingKind::LongIdentifier, field.Name,
          "the parameter " + VisibleText(parameter) + " of column " + column() + " is " +
              BeyondIdentifierLimit(parameterLength));
    // Without suffixes no parameter was changed to avoid a clash, so the comparison is spared. A
    // new check for all columns belongs above this line, or it would be skipped for most tables.
    if (!texts.suffixed) continue;
    // The name the column would get by itself is made again and compared with the one in use; a
    // difference means an earlier column already had it.
    if (const std::string made = ParameterName(field.Name); made != parameter)
      add(FindingKind::SharedParameter, field.Name,
          "column " + column() + " would share the parameter " + VisibleText(made) +
              " with an earlier column; it is passed as " + VisibleText(parameter));
  }
  // The row version the concurrency check compares is no longer left out:
  // the update and delete take it, the select gives it.
  const UndescribedColumn* checked = options.Concurrency ? RowVersionColumn(table) : nullptr;
  // Null without the concurrency option or without a row version column. Its length checks repeat
  // those of the loop above, which covers FieldDefs only.
  if (checked) {
    const std::string& parameter = texts.rowVersionParameter;
    const std::size_t nameLength = Characters(checked->Name), parameterLength = Characters(parameter);
    if (nameLength > kServerIdentifierLimit)
      add(FindingKind::LongIdentifier, checked->Name,
          "the name of column " + VisibleText(checked->Name) + " is " + BeyondIdentifierLimit(nameLength));
    else if (parameterLength > kServerIdentifierLimit)
      add(FindingKind::LongIdentifier, checked->Name,
          "the parameter " + VisibleText(parameter) + " of column " + VisibleText(checked->Name) + " is " +
              BeyondIdentifierLimit(parameterLength));
  }
  for (const UndescribedColumn& column : table.Undescribed) {
    // Compared by address, not by name, so RowVersionColumn has to point into table.Undescribed
    // and not at a copy.
    if (&column == checked) continue;
    add(FindingKind::UndescribedColumn, column.Name,
        "column " + VisibleText(column.Name) + " (" +
            (column.ServerType.empty() ? "unknown type" : VisibleText(column.ServerType)) +
            ") has no parameter type and is left out of the procedures");
  }
  return findings;
}

std::optional<Finding> RunProcedureNames::Add(const std::string& entry, const std::string& shortName,
                                              const std::string& owner) {
  // Without own schemas the schema part stays empty, so other.thing and public.thing share one key
  // and the second is reported. With them, the keys differ in their schema and both pass.
  std::string schema = inOwnSchema_ ? FoldText(ProcedureSchema(owner)) : std::string();
  // emplace leaves an existing entry as it is, so a third table of the same name is again reported
  // against the first, not the second.
  const auto [earlier, isNew] = owners_.emplace(std::pair(std::move(schema), FoldText(shortName)), entry);
  if (isNew) return std::nullopt;
  const std::string shown = VisibleText(shortName);
  const std::string names = withSelect_ ? "Ins" + shown + ", Upd" + shown + ", Del" + shown + " and Sel" + shown
                                        : "Ins" + shown + ", Upd" + shown + " and Del" + shown;
  return Finding{FindingKind::SameProcedureNames, entry, "",
                 VisibleText(entry) + ": its procedures " + names + " have the names of those of " +
                     VisibleText(earlier->second) + ", which running the script replaces"};
}

std::string AttentionText(std::size_t tables) {
  // Only 1 takes the singular; 0 gives "0 tables need attention".
  return std::to_string(tables) + (tables == 1 ? " table needs attention" : " tables need attention");
}

}  // namespace quillet
