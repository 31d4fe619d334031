#include "engine/OdbcDriver.h"

#include "common/Error.h"
#include "engine/OdbcConnection.h"
#include "engine/TableEntry.h"
#include "engine/PostgresCatalog.h"
#include "engine/SqlServerCatalog.h"

#include <string_view>
#include <utility>

namespace quillet {
namespace odbc {
namespace {

constexpr SQLULEN kLoginTimeoutSeconds = 15;
constexpr SQLULEN kRequestTimeoutSeconds = 60;

// A connection-string value in braces, every "}" doubled.
std::string Braced(const std::string& value) {
  std::string braced = "{";
  for (char c : value) {
    braced += c;
    if (c == '}') braced += '}';
  }
  return braced + "}";
}

// A user name as a connection-string value: braced only when it needs to
// be, since some drivers (psqlODBC) take braces around UID literally.
std::string UserValue(const std::string& user) {
  const bool plain = user.find_first_of("[]{}(),;?*=!@") == std::string::npos && user.front() != ' ' &&
                     user.back() != ' ';
  return plain ? user : Braced(user);
}

std::optional<std::string> CurrentCatalog(const Handle& connection) {
  char name[512] = {};
  SQLINTEGER length = 0;
  if (!SQL_SUCCEEDED(SQLGetConnectAttr(connection.get(), SQL_ATTR_CURRENT_CATALOG, name, sizeof name, &length)))
    return std::nullopt;
  return std::string(name);
}

// The DBMS name the driver reports, or empty.
std::string DbmsName(const Handle& connection) {
  char dbms[128] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(connection.get(), SQL_DBMS_NAME, dbms, sizeof dbms, &length))) return {};
  return dbms;
}

// The database file of a SQLite database reached through ODBC, as the
// driver names the database it opened; empty for any other server.
std::string SqliteDatabaseFile(const Handle& connection, const std::string& dbms) {
  char name[4096] = {};
  SQLSMALLINT length = 0;
  if (dbms != "SQLite") return {};
  if (!SQL_SUCCEEDED(SQLGetInfo(connection.get(), SQL_DATABASE_NAME, name, sizeof name, &length))) return {};
  return name;
}

// The first line of a driver's message.
std::string FirstLine(const std::string& message) { return message.substr(0, message.find('\n')); }

}  // namespace

OdbcConnection::OdbcConnection(Handle environment, Handle connection, bool enableBCD)
    : environment_(std::move(environment)), connection_(std::move(connection)), enableBCD_(enableBCD) {
  names_ = ProbeNameArguments(connection_);
  const std::string dbms = DbmsName(connection_);
  bulk_ = BulkCatalogFor(dbms);
  currentCatalog_ = CurrentCatalog(connection_);
  databaseFile_ = SqliteDatabaseFile(connection_, dbms);
}

std::vector<std::string> OdbcConnection::TableNames(bool systemTables) {
  Handle statement = NewHandle(SQL_HANDLE_STMT, connection_);
  // Null arguments mean "every catalog, schema and table" only when they are
  // patterns, not identifiers.
  SQLSetStmtAttr(statement.get(), SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_FALSE), 0);
  const std::string types = systemTables ? "TABLE,SYSTEM TABLE" : "TABLE";
  Check(SQLTables(statement.get(), nullptr, 0, nullptr, 0, nullptr, 0, Text(types), Length(types)), statement,
        "SQLTables");
  std::vector<std::string> entries;
  while (Fetch(statement)) {
    TableIdentity identity;
    identity.catalog = GetText(statement, 1);
    identity.schema = GetText(statement, 2);
    identity.table = GetText(statement, 3).value_or("");
    const std::string schema = identity.schema.value_or("");
    std::string entry =
        TableEntryText(schema.empty() ? std::nullopt : std::optional<std::string>(schema), identity.table);
    listed_.insert_or_assign(entry, std::move(identity));
    entries.push_back(std::move(entry));
  }
  return entries;
}

TableIdentity OdbcConnection::IdentityOf(const std::string& entry) const {
  if (auto listed = listed_.find(entry); listed != listed_.end()) return listed->second;
  TableEntryParts parts = ParseTableEntry(entry);
  TableIdentity identity;
  identity.schema = std::move(parts.owner);
  identity.table = std::move(parts.table);
  return identity;
}

CatalogRows OdbcConnection::ReadRows(const std::string& entry, TableIdentity* read) {
  const TableIdentity identity = IdentityOf(entry);
  if (read) *read = identity;
  try {
    return ReadCatalogRows(connection_, names_, identity, entry, IsPostgres());
  } catch (const Error&) {
    // A server without schemas may have tables whose names hold a ".": an
    // unlisted entry that named no table when split may name one whole.
    if (!identity.schema || listed_.count(entry) != 0) throw;
    TableIdentity whole;
    whole.table = entry;
    try {
      CatalogRows rows = ReadCatalogRows(connection_, names_, whole, entry, IsPostgres());
      if (read) *read = whole;
      return rows;
    } catch (const Error&) {
    }
    throw;
  }
}

const CatalogRows* OdbcConnection::PrefetchedRows(const std::string& entry) const {
  auto found = prefetched_.find(entry);
  return found == prefetched_.end() ? nullptr : &found->second;
}

TableDescription OdbcConnection::DescribeTable(const std::string& entry) {
  // A prefetched table is served once: a later request reads afresh.
  TableIdentity identity;
  TableDescription description;
  if (auto found = prefetched_.find(entry); found != prefetched_.end()) {
    CatalogRows rows = std::move(found->second);
    prefetched_.erase(found);
    identity = IdentityOf(entry);
    description = DescribeRows(rows, enableBCD_);
  } else {
    description = DescribeRows(ReadRows(entry, &identity), enableBCD_);
  }
  description.owner = identity.schema.value_or("");
  description.table = identity.table;
  return description;
}

BulkRead ReadInBulk(const Handle& connection, BulkCatalog catalog, const NameArguments& names,
                    const std::vector<std::pair<std::string, TableIdentity>>& entries) {
  BulkRead read;
  if (catalog == BulkCatalog::None || entries.empty()) return read;
  std::vector<TableIdentity> identities;
  for (const auto& [entry, identity] : entries) identities.push_back(identity);
  std::map<std::pair<std::string, std::string>, CatalogRows> rows;
  try {
    rows = catalog == BulkCatalog::SqlServer ? ReadSqlServerCatalog(connection, identities)
                                             : ReadPostgresCatalog(connection, names, identities);
  } catch (const std::exception& error) {
    // Every table is then read on its own and reports its own error.
    if (catalog == BulkCatalog::SqlServer)
      read.note = "The server's catalog views could not be read in bulk (" + FirstLine(error.what()) +
                  "); each table is read on its own, which takes longer.";
    return read;
  }
  for (const auto& [entry, identity] : entries)
    if (auto found = rows.find({identity.schema.value_or(""), identity.table}); found != rows.end())
      read.rows.insert_or_assign(entry, found->second);
  return read;
}

void OdbcConnection::Prefetch(const std::vector<std::string>& entries) {
  prefetched_.clear();
  if (bulk_ == BulkCatalog::None) return;
  std::vector<std::pair<std::string, TableIdentity>> wanted;
  try {
    for (const std::string& entry : entries) {
      TableIdentity identity = IdentityOf(entry);
      // The bulk read sees the current database only, and a table without
      // a schema is found by the driver's own rules.
      if (!identity.schema || (identity.catalog && identity.catalog != currentCatalog_)) continue;
      wanted.emplace_back(entry, std::move(identity));
    }
  } catch (const std::exception&) {
    return;  // an entry that cannot be read as a name: every table is read alone
  }
  BulkRead read = ReadInBulk(connection_, bulk_, names_, wanted);
  prefetched_ = std::move(read.rows);
  if (!read.note.empty() && !noted_) {
    note_ = std::move(read.note);
    noted_ = true;
  }
}

std::string OdbcConnection::TakeNote() { return std::exchange(note_, std::string()); }

}  // namespace odbc

std::vector<std::string> OdbcDataSourceNames() {
  odbc::Handle environment = odbc::NewEnvironment();
  std::vector<std::string> names;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLCHAR name[512];
    SQLCHAR description[512];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLRETURN rc = SQLDataSources(environment.get(), direction, name, sizeof name, &nameLength, description,
                                  sizeof description, &descriptionLength);
    if (rc == SQL_NO_DATA) break;
    odbc::Check(rc, environment, "SQLDataSources");
    names.emplace_back(reinterpret_cast<const char*>(name));
    direction = SQL_FETCH_NEXT;
  }
  return names;
}

std::unique_ptr<Connection> OpenOdbc(const AliasDefinition& alias, const std::string& user,
                                     const std::string& password) {
  odbc::Handle environment = odbc::NewEnvironment();
  odbc::Handle connection = odbc::NewHandle(SQL_HANDLE_DBC, environment);
  // Timeouts a driver does not know are no reason to refuse the connection.
  SQLSetConnectAttr(connection.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(odbc::kLoginTimeoutSeconds), 0);
  SQLSetConnectAttr(connection.get(), SQL_ATTR_CONNECTION_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(odbc::kRequestTimeoutSeconds), 0);

  SQLRETURN rc;
  if (!alias.dsn.empty()) {
    const std::optional<std::string> uid = user.empty() ? std::nullopt : std::optional<std::string>(user);
    const std::optional<std::string> pwd = password.empty() ? std::nullopt : std::optional<std::string>(password);
    rc = SQLConnect(connection.get(), odbc::Text(alias.dsn), odbc::Length(alias.dsn), odbc::OptionalText(uid),
                    odbc::OptionalLength(uid), odbc::OptionalText(pwd), odbc::OptionalLength(pwd));
  } else {
    std::string text = alias.connectionString;
    while (!text.empty() && (text.back() == ' ' || text.back() == ';')) text.pop_back();
    if (!user.empty()) text += ";UID=" + odbc::UserValue(user);
    if (!password.empty()) text += ";PWD=" + odbc::Braced(password);
    if (!text.empty() && text.front() == ';') text.erase(0, 1);
    SQLCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    rc = SQLDriverConnect(connection.get(), nullptr, odbc::Text(text), odbc::Length(text), completed,
                          sizeof completed, &completedLength, SQL_DRIVER_NOPROMPT);
  }
  if (!SQL_SUCCEEDED(rc)) {
    // The driver's words unchanged: the password went to it only as the logon
    // argument or a braced value, never into anything its messages quote.
    std::string message = odbc::Diagnostics(SQL_HANDLE_DBC, connection.get());
    if (message.empty()) message = "Cannot connect to " + alias.name;
    throw Error(message);
  }
  return std::make_unique<odbc::OdbcConnection>(std::move(environment), std::move(connection), alias.enableBCD);
}

}  // namespace quillet
