// The records of one table's definitions: field records, index records and
// the field-type enumeration the generator reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

// Ordinals are fixed: the type-text table is indexed by them.
enum class TFieldType : std::uint8_t {
  ftUnknown = 0,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  // Types of newer servers that none of the above renders without loss.
  ftWideString,
  ftLargeint,
  ftGuid,
  ftWideMemo,
};
inline constexpr int kFieldTypeCount = 27;

struct TFieldDef {
  std::string Name;       // unique within the table, letter case aside
  TFieldType DataType = TFieldType::ftUnknown;
  std::uint16_t Size = 0;
  std::int32_t Precision = 0;
  int FieldNo = 0;        // 1-based position among the server's columns
  bool Required = false;
  // The column's own name as the server has it: what statements name. Name
  // may differ from it where two columns differ only in letter case.
  std::string Column;
  // A decimal column's declared precision and scale, whatever DataType
  // became; 0 and 0 for every other column and where the server gave none.
  std::int32_t DecimalPrecision = 0;
  std::int32_t DecimalScale = 0;
};

enum TIndexOption : std::uint8_t {
  ixPrimary = 1u << 0,
  ixUnique = 1u << 1,
  ixDescending = 1u << 2,
  ixCaseInsensitive = 1u << 3,
  ixExpression = 1u << 4,
};
using TIndexOptions = std::uint8_t;

struct TIndexDef {
  std::string Name;
  // The key fields' names in key order; none for an expression index. A
  // list, never a joined text: a name may hold any character, ";" too.
  std::vector<std::string> Fields;
  std::string Expression;  // the key expression of an expression index
  TIndexOptions Options = 0;

  bool Has(TIndexOption option) const { return (Options & option) != 0; }
};

// The key fields as one text, "OrderID;LineNo", for messages and displays
// only: nothing may split it again.
inline std::string FieldsText(const TIndexDef& index) {
  std::string text;
  for (const std::string& field : index.Fields) {
    if (!text.empty()) text += ';';
    text += field;
  }
  return text;
}

using TFieldDefs = std::vector<TFieldDef>;
using TIndexDefs = std::vector<TIndexDef>;

// A column that got no field record because its type has no field type.
struct UndescribedColumn {
  std::string Name;
  std::string ServerType;
  bool RowVersion = false;  // a row version the server stamps on every change
};

// One table's loaded definitions, fields first, in the server's order.
struct TableDefinitions {
  TFieldDefs FieldDefs;
  TIndexDefs IndexDefs;
  std::vector<UndescribedColumn> Undescribed;  // left out of every procedure
  // The table's owner and name as the server has them, apart; the owner is
  // empty where the server has none (SQLite).
  std::string Owner;
  std::string Table;
};

}  // namespace quillet
