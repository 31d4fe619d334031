// How a server's column type becomes a column description: on the declared
// type name first, then on the ODBC concise data type, then (SQLite) on the
// declared type's affinity.
#pragma once

#include "engine/Description.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// A server column as a catalog reports it.
struct ServerColumn {
  std::string name;
  std::string typeName;              // declared type / ODBC TYPE_NAME, as reported
  std::optional<int> odbcDataType;   // ODBC concise DATA_TYPE, when known
  long long columnSize = 0;          // ODBC COLUMN_SIZE, when known
  long long decimalDigits = 0;       // ODBC DECIMAL_DIGITS, when known
  bool sqliteAffinity = false;       // fall back on SQLite's affinity rules
  // How the server makes the column's value when no insert or update may
  // give it one: "generated" (a generated column), "generated always as
  // identity"; empty for a column that takes values, and wherever the
  // catalog cannot tell.
  std::string generation;
};

// The description of one server column: kind, sub-kind, units and length as
// the catalog's rules expect them, with the reported type name kept for
// messages. Decimal columns are floating point unless enableBCD is set. A
// type no rule knows gives kind Other (the column gets no field record).
ColumnDescription MapServerColumn(const ServerColumn& column, bool enableBCD);

}  // namespace quillet
