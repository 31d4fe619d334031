/*
 * Turns the description of a table into field and index records, and lists the columns that got no
 * field. Each column passes through MapKind for its type and size, SizeFits for the limits and
 * UniqueFieldName for its name. Field records must be built before index records, because an index
 * key finds its name through the FieldNo of a finished field. A column without a mapping still
 * uses up its number, and LoadDefinitions reads the gaps in FieldNo to fill Undescribed.
 */
#include "catalog/DefinitionRules.h"

#include "common/Error.h"
#include "common/Text.h"

#include <cstdlib>
#include <optional>

namespace quillet {
namespace {

bool HasFieldNamed(const TFieldDefs& fields, std::string_view name) {
  for (const TFieldDef& field : fields)
    if (EqualIgnoringAsciiCase(field.Name, name)) return true;
  return false;
}

// The first free name among N, N_1, N_2, ...
std::string UniqueFieldName(const TFieldDefs& fields, const std::string& name) {
  if (!HasFieldNamed(fields, name)) return name;
  // Only earlier records are compared, so the first holder keeps its name. With columns Id, id and
  // ID_1, the second becomes id_1, and the third then clashes with that and becomes ID_1_1.
  for (int i = 1;; ++i) {
    std::string candidate = name + "_" + std::to_string(i);
    if (!HasFieldNamed(fields, candidate)) return candidate;
  }
}

struct TypeAndSize {
  TFieldType type;
  long long size;  // before the range check
};

TFieldType BlobType(ColumnSubKind subKind) {
  switch (subKind) {
    case ColumnSubKind::Memo: return TFieldType::ftMemo;
    case ColumnSubKind::Graphic: return TFieldType::ftGraphic;
    case ColumnSubKind::FmtMemo: return TFieldType::ftFmtMemo;
    case ColumnSubKind::ParadoxOle: return TFieldType::ftParadoxOle;
    case ColumnSubKind::DBaseOle: return TFieldType::ftDBaseOle;
    case ColumnSubKind::TypedBinary: return TFieldType::ftTypedBinary;
    case ColumnSubKind::WideMemo: return TFieldType::ftWideMemo;
    default: return TFieldType::ftBlob;
  }
}

// The record type and size a column's kind gives, or nothing when the column
// gets no record.
std::optional<TypeAndSize> MapKind(const ColumnDescription& c) {
  using K = ColumnKind;
  using T = TFieldType;
  switch (c.kind) {
    case K::String:
      // A length of zero leaves the column without a record. Were it passed on, SizeFits would
      // refuse it and the whole load would throw, as happens for Bytes and VarBytes of length
      // zero.
      if (c.units1 == 0) return std::nullopt;
      return TypeAndSize{T::ftString, c.units1};
    case K::WideString:
      if (c.units1 == 0) return std::nullopt;
      return TypeAndSize{T::ftWideString, c.units1};
    case K::Date: return TypeAndSize{T::ftDate, 0};
    case K::Time: return TypeAndSize{T::ftTime, 0};
    case K::Timestamp: return TypeAndSize{T::ftDateTime, 0};
    case K::Blob: return TypeAndSize{BlobType(c.subKind), c.units1};
    case K::Boolean: return TypeAndSize{T::ftBoolean, 0};
    case K::Int16:
      if (c.length != 2) return std::nullopt;
      return TypeAndSize{T::ftSmallint, 0};
    case K::UInt16:
      if (c.length != 2) return std::nullopt;
      return TypeAndSize{T::ftWord, 0};
    case K::Int32:
      return TypeAndSize{c.subKind == ColumnSubKind::AutoInc ? T::ftAutoInc : T::ftInteger, 0};
    case K::UInt32: return TypeAndSize{T::ftInteger, 0};
    case K::Int64: return TypeAndSize{T::ftLargeint, 0};
    case K::Float:
      return TypeAndSize{c.subKind == ColumnSubKind::Money ? T::ftCurrency : T::ftFloat, 0};
    // The sign of units2 is dropped, so -4 and 4 both give size 4; units1 becomes Precision in
    // LoadFieldDefs.
    case K::BCD: return TypeAndSize{T::ftBCD, std::llabs(c.units2)};
    case K::Bytes: return TypeAndSize{T::ftBytes, c.units1};
    case K::VarBytes: return TypeAndSize{T::ftVarBytes, c.units1};
    case K::Guid: return TypeAndSize{T::ftGuid, 0};
    case K::Other: return std::nullopt;
  }
  return std::nullopt;
}

bool SizeFits(TFieldType type, long long size) {
  using T = TFieldType;
  // A size the 16-bit record cannot hold is refused, never wrapped: a
  // wrapped length would render a plainly wrong type.
  if (size < 0 || size > 65535) return false;
  switch (type) {
    case T::ftString:
    case T::ftWideString: return size >= 1 && size <= 8192;
    case T::ftBytes:
    case T::ftVarBytes: return size >= 1;
    case T::ftBCD: return size <= 32;
    case T::ftBlob:
    case T::ftMemo:
    case T::ftGraphic:
    case T::ftFmtMemo:
    case T::ftParadoxOle:
    case T::ftDBaseOle:
    case T::ftTypedBinary:
    case T::ftWideMemo: return true;
    // Types outside the list carry no size, so anything but the 0 that MapKind gives them is
    // refused.
    default: return size == 0;
  }
}

}  // namespace

TFieldDefs LoadFieldDefs(const TableDescription& table) {
  TFieldDefs fields;
  fields.reserve(table.columns.size());
  int position = 0;
  for (const ColumnDescription& column : table.columns) {
    ++position;  // a skipped column still takes its position
    std::optional<TypeAndSize> mapped = MapKind(column);
    if (!mapped) continue;
    if (!SizeFits(mapped->type, mapped->size)) throw TableError("Invalid field size", "", column.name);
    TFieldDef field;
    field.Name = UniqueFieldName(fields, column.name);
    field.DataType = mapped->type;
    // Nothing is lost in the cast, as SizeFits has already refused sizes outside 0 to 65535.
    field.Size = static_cast<std::uint16_t>(mapped->size);
    field.Precision = mapped->type == TFieldType::ftBCD ? static_cast<std::int32_t>(column.units1) : 0;
    field.FieldNo = position;
    field.Column = column.name;
    field.DecimalPrecision = static_cast<std::int32_t>(column.decimalPrecision);
    field.DecimalScale = static_cast<std::int32_t>(column.decimalScale);
    fields.push_back(std::move(field));
  }
  return fields;
}

TIndexDefs LoadIndexDefs(const TableDescription& table, const TFieldDefs& fields) {
  TIndexDefs indexes;
  indexes.reserve(table.indexes.size());
  for (const IndexDescription& index : table.indexes) {
    TIndexDef def;
    def.Name = index.name;
    // The flags are separate bits: a primary, unique index gets 1 | 2 = 3. The cast is there
    // because | yields an int.
    def.Options = static_cast<TIndexOptions>((index.primary ? ixPrimary : 0) | (index.unique ? ixUnique : 0) |
                                             (index.descending ? ixDescending : 0) |
                                             (index.caseInsensitive ? ixCaseInsensitive : 0) |
                                             (index.expression ? ixExpression : 0));
    if (index.expression) {
      def.Expression = index.keyExpression;
    } else {
      for (const IndexKeyColumn& key : index.keys) {
        // The description's own name is the fallback for a key whose column got no field record.
        // Otherwise the field's name wins, so a key on a column renamed to id_1 is stored as id_1.
        const std::string* name = &key.name;
        for (const TFieldDef& field : fields)
          if (field.FieldNo == key.position) {
            name = &field.Name;
            break;
          }
        def.Fields.push_back(*name);
      }
    }
    // Runs before the push, so the new record is not compared with itself. PK_A and pk_a count as
    // the same name.
    for (const TIndexDef& earlier : indexes)
      if (EqualIgnoringAsciiCase(earlier.Name, def.Name))
        throw TableError("Duplicate index name '" + def.Name + "'", "");
    indexes.push_back(std::move(def));
  }
  return indexes;
}

TableDefinitions LoadDefinitions(const TableDescription& table) {
  TableDefinitions definitions;
  definitions.Owner = table.owner;
  definitions.Table = table.table;
  definitions.FieldDefs = LoadFieldDefs(table);
  definitions.IndexDefs = LoadIndexDefs(table, definitions.FieldDefs);
  // Field numbers ascend with the columns, so one pass finds the skipped ones.
  auto field = definitions.FieldDefs.begin();
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    // FieldNo starts at 1 and i at 0, hence i + 1. If column 2 of 3 was skipped, the records hold
    // 1 and 3: at i = 1 the iterator shows 3, not 2, so the column goes to Undescribed and the
    // iterator waits to match at i = 2.
    if (field != definitions.FieldDefs.end() && field->FieldNo == static_cast<int>(i + 1)) {
      ++field;
      continue;
    }
    definitions.Undescribed.push_back(
        {table.columns[i].name, table.columns[i].serverType, table.columns[i].rowVersion});
  }
  return definitions;
}

}  // namespace quillet
