// The embedded SQLite driver.
#pragma once

#include "engine/Engine.h"

#include <string>
#include <string_view>

namespace quillet {

// How long a catalog read waits for another connection's write lock before
// it fails with "database is locked".
inline constexpr int kSqliteBusyTimeoutMs = 5000;

// Opens the alias's database file read-only; never creates it. User name and
// password do not apply. The whole schema is read at once, so a missing
// file, a file that is no database and a damaged one all throw Error here,
// naming the file; so does a name that leads to no regular file (a pipe, a
// device). Table list entries are the tables' names alone, system tables
// being those whose names begin with "sqlite_" and the shadow tables that
// virtual tables keep their data in. An entry that was
// listed names exactly that table; any other entry names the table of that
// whole name, else (an "owner.table" entry) the table named after its first
// ".". A busy database is waited for busyTimeoutMs, then reported; Interrupt
// ends the wait, or a running statement, at once. Tables announced by
// Prefetch are read in batches, each batch under one lock.
std::unique_ptr<Connection> OpenSqlite(const AliasDefinition& alias);
std::unique_ptr<Connection> OpenSqlite(const AliasDefinition& alias, int busyTimeoutMs);

// A name as a SQLite identifier: in double quotes, inner quotes doubled.
// Safe for any text, since PRAGMA arguments cannot be bound.
std::string QuoteSqliteIdentifier(std::string_view name);

}  // namespace quillet
