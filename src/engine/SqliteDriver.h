// The embedded SQLite driver.
#pragma once

#include "engine/Engine.h"

namespace quillet {

// Opens the alias's database file read-only; never creates it. User name and
// password do not apply. Throws Error when the file is missing or no database.
std::unique_ptr<Connection> OpenSqlite(const AliasDefinition& alias);

}  // namespace quillet
