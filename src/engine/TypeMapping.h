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
};

ColumnDescription MapServerColumn(const ServerColumn& column, bool enableBCD);

}  // namespace quillet
