// SCAFFOLD: replaced by the real driver.
#include "engine/OdbcDriver.h"
#include "common/Error.h"
namespace quillet {
std::vector<std::string> OdbcDataSourceNames() { return {}; }
std::unique_ptr<Connection> OpenOdbc(const AliasDefinition&, const std::string&, const std::string&) {
  throw Error("ODBC driver not built yet");
}
}  // namespace quillet
