// SCAFFOLD: replaced by the real driver.
#include "engine/SqliteDriver.h"
#include "common/Error.h"
namespace quillet {
std::unique_ptr<Connection> OpenSqlite(const AliasDefinition&) { throw Error("SQLite driver not built yet"); }
}  // namespace quillet
