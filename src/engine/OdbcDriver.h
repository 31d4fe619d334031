// The ODBC driver, over the unixODBC driver manager.
#pragma once

#include "engine/Engine.h"

#include <string>
#include <vector>

namespace quillet {

// The data source names the driver manager knows, user and system, in its order.
std::vector<std::string> OdbcDataSourceNames();

// Connects to the alias's DSN (credentials through SQLConnect) or connection
// string (credentials appended as braced UID and PWD values). An empty user
// name or password is left out.
std::unique_ptr<Connection> OpenOdbc(const AliasDefinition& alias, const std::string& user,
                                     const std::string& password);

}  // namespace quillet
