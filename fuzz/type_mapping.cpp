// Fuzz target: the drivers' type-name parser and the catalog rules after it.
// The input gives the BCD setting, then up to eight columns (flags, ODBC
// data type, column size and decimal digits of several widths, name,
// declared type of any bytes), then a primary index over some of them.
//
// MapServerColumn must keep the column's name and declared type, give length
// 2 exactly to 16-bit kinds, and not depend on ASCII letter case or on blanks
// around the declared type. LoadDefinitions of the descriptions must succeed
// or throw quillet::Error, nothing else; when it succeeds every column is a
// field record or an undescribed column, in order, and every record renders
// a type text.
#include "FuzzSupport.h"

#include "catalog/DefinitionRules.h"
#include "common/Error.h"
#include "engine/TypeMapping.h"
#include "generator/TypeText.h"

using namespace quillet;
using namespace quillet::fuzz;

namespace {

std::string FlipCase(std::string_view text) {
  std::string flipped(text);
  for (char& c : flipped) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return flipped;
}

// A number whose width the flags choose, so that small sizes and the
// extremes of every ODBC integer type both come up.
long long Number(Input& input, unsigned width) {
  switch (width & 3u) {
    case 0: return input.Byte();
    case 1: return static_cast<std::int16_t>(input.U16());
    case 2: return static_cast<std::int32_t>(input.U32());
    default: return static_cast<long long>(input.U64());
  }
}

// The concise data types drivers report (SQL Server's own included), or
// any other 16-bit value.
int OdbcDataType(Input& input) {
  static constexpr int kKnown[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 91, 92, 93, -1, -2, -3,
                                   -4, -5, -6, -7, -8, -9, -10, -11, -150, -151, -152, -153, -154, -155, 0};
  const std::uint8_t pick = input.Byte();
  if (pick < 0x80) return kKnown[pick % std::size(kKnown)];
  return static_cast<std::int16_t>(input.U16());
}

bool SameMapping(const ColumnDescription& a, const ColumnDescription& b) {
  return a.kind == b.kind && a.subKind == b.subKind && a.units1 == b.units1 && a.units2 == b.units2 &&
         a.length == b.length;
}

std::string Describe(const ServerColumn& column) {
  return "type '" + column.typeName + "' odbc " + (column.odbcDataType ? std::to_string(*column.odbcDataType) : "-") +
         " size " + std::to_string(column.columnSize) + " digits " + std::to_string(column.decimalDigits);
}

ColumnDescription MapAndCheck(const ServerColumn& column, bool enableBCD) {
  const ColumnDescription d = MapServerColumn(column, enableBCD);
  Check(d.name == column.name, "the description renames the column", Describe(column));
  Check(d.serverType == (d.rowVersion ? column.typeName + ", filled by the server" : column.typeName),
        "the description loses the declared type", Describe(column));
  Check(!d.rowVersion || d.kind == ColumnKind::Other, "a row version got a kind that takes values", Describe(column));
  const bool sixteenBit = d.kind == ColumnKind::Int16 || d.kind == ColumnKind::UInt16;
  Check((d.length == 2) == sixteenBit, "the length does not follow the kind", Describe(column));

  ServerColumn variant = column;
  variant.typeName = FlipCase(column.typeName);
  Check(SameMapping(MapServerColumn(variant, enableBCD), d), "the mapping depends on letter case", Describe(column));
  variant.typeName = " \t" + column.typeName + "  ";
  Check(SameMapping(MapServerColumn(variant, enableBCD), d), "the mapping depends on blanks around the type",
        Describe(column));
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const bool enableBCD = input.Bool();
  TableDescription table;
  while (!input.Empty() && table.columns.size() < 8) {
    const std::uint8_t flags = input.Byte();
    ServerColumn column;
    if (flags & 1) column.odbcDataType = OdbcDataType(input);
    column.sqliteAffinity = flags & 2;
    column.columnSize = Number(input, flags >> 2);
    column.decimalDigits = Number(input, flags >> 4);
    column.name = input.String(16);
    column.typeName = input.String(80);
    table.columns.push_back(MapAndCheck(column, enableBCD));
  }
  // A primary index over some columns, by position; a position past the
  // last column names a key column the table does not have.
  const std::uint8_t keys = input.Byte();
  if (keys != 0) {
    IndexDescription primary;
    primary.name = "PK";
    primary.primary = primary.unique = true;
    for (unsigned bit = 0; bit < 8; ++bit)
      if (keys & (1u << bit)) primary.keys.push_back({static_cast<int>(bit + 1), "Key" + std::to_string(bit)});
    table.indexes.push_back(primary);
  }

  TableDefinitions definitions;
  try {
    definitions = LoadDefinitions(table);
  } catch (const Error&) {
    return 0;  // "Invalid field size" and its kin are the user's message
  }
  Check(definitions.FieldDefs.size() + definitions.Undescribed.size() == table.columns.size(),
        "a column is neither a field record nor undescribed");
  std::size_t field = 0, undescribed = 0;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (field < definitions.FieldDefs.size() && definitions.FieldDefs[field].FieldNo == static_cast<int>(i + 1)) {
      const TFieldDef& def = definitions.FieldDefs[field++];
      Check(table.columns[i].kind != ColumnKind::Other, "a column of no known kind got a field record",
            table.columns[i].serverType);
      Check(static_cast<int>(def.DataType) < kFieldTypeCount, "a field record has no type text");
      Check(!FieldTypeText(def).empty(), "a field record renders an empty type text");
    } else {
      Check(undescribed < definitions.Undescribed.size() &&
                definitions.Undescribed[undescribed++].Name == table.columns[i].name,
            "the undescribed columns are out of order");
    }
  }
  return 0;
}
