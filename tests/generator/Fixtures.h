// Small tables defined in memory, shared by the generator tests.
#pragma once

#include "catalog/Definitions.h"

#include <string>
#include <vector>

namespace quillet::fixtures {

inline TFieldDef Field(std::string name, TFieldType type, std::uint16_t size = 0, std::int32_t precision = 0) {
  TFieldDef field;
  field.Name = std::move(name);
  field.DataType = type;
  field.Size = size;
  field.Precision = precision;
  field.Column = field.Name;
  return field;
}

inline TIndexDef Index(std::string name, std::vector<std::string> fields, TIndexOptions options) {
  return {std::move(name), std::move(fields), "", options};
}

// dbo.Customer: CustID int, Name varchar(40), Credit float, Since datetime;
// keyed on CustID unless another key is given ("" for none).
inline TableDefinitions Customer(const std::string& key = "CustID") {
  TableDefinitions table;
  table.Owner = "dbo";
  table.Table = "Customer";
  table.FieldDefs = {Field("CustID", TFieldType::ftInteger), Field("Name", TFieldType::ftString, 40),
                     Field("Credit", TFieldType::ftFloat), Field("Since", TFieldType::ftDateTime)};
  if (!key.empty()) table.IndexDefs = {Index("PK_Customer", {key}, ixPrimary | ixUnique)};
  return table;
}

}  // namespace quillet::fixtures
