#include "engine/SqliteDriver.h"

#include "engine/TableEntry.h"

#include "common/Error.h"
#include "engine/SqliteHandle.h"
#include "engine/SqliteIndexSql.h"
#include "engine/TypeMapping.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace quillet {
namespace {

using sqlite::DatabaseHandle;
using sqlite::StatementHandle;
using sqlite::Text;

// SQLite compares names with ASCII case folding only.
std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

bool IsSystemTable(std::string_view name) { return name.size() >= 7 && FoldCase(name.substr(0, 7)) == "sqlite_"; }

// The name of the index described for a rowid-alias key, which SQLite keeps
// in no index. Names beginning "sqlite_" are reserved to SQLite, so no index
// a user made can carry it.
constexpr std::string_view kRowidIndexName = "sqlite_rowid";

// How many prefetched tables are read under one lock. Taking and releasing
// the lock costs as much as reading a table; a bounded batch keeps each read
// as fresh as a one-table read to within a few milliseconds.
constexpr std::size_t kReadAhead = 100;

// A read transaction around one catalog read, so that the schema version and
// every pragma see the same database. Ended on every path.
class ReadTransaction {
 public:
  ReadTransaction(sqlite3* db, sqlite3_stmt* begin, sqlite3_stmt* rollback) : db_(db), rollback_(rollback) {
    sqlite3_step(begin);  // a deferred BEGIN takes no lock and cannot be busy
    sqlite3_reset(begin);
  }
  ~ReadTransaction() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_step(rollback_);
    sqlite3_reset(rollback_);
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  sqlite3* db_;
  sqlite3_stmt* rollback_;
};

class SqliteConnection final : public Connection {
 public:
  SqliteConnection(const AliasDefinition& alias, int busyTimeoutMs);

  std::vector<std::string> TableNames(bool systemTables) override;
  TableDescription DescribeTable(const std::string& entry) override;
  void Prefetch(const std::vector<std::string>& entries) override;
  std::string DatabaseFile() const override;
  void Interrupt() override;
  void Resume() override;

 private:
  // Waits for another connection's lock in short steps, so that an
  // interrupt is seen within one of them; gives up after the busy time-out.
  static int WaitWhileBusy(void* connection, int calls);
  struct TableInfo {
    std::string name;
    // An index row in the schema, or a WITHOUT ROWID table (whose primary
    // index has no row). A table without either has no index to read.
    bool mayHaveIndexes = false;
    // A table a virtual table keeps its data in (fts5's "docs_data", rtree's
    // "geo_node"): SQLite's own, listed with the system tables.
    bool shadow = false;
  };

  [[noreturn]] void Fail(const std::string& context) const;
  StatementHandle Prepare(const std::string& sql, const std::string& context, unsigned flags = 0) const;
  bool Step(sqlite3_stmt* statement, const std::string& context) const;
  void Refresh(const std::string& context);
  const TableInfo* Find(std::string_view name) const;
  const TableInfo* Resolve(const std::string& entry) const;
  void ReadColumns(const TableInfo& table, TableDescription& description, std::vector<int>& positionOfCid,
                   std::vector<std::pair<long long, int>>& keyPositions, const std::string& context) const;
  void ReadIndexes(const TableInfo& table, TableDescription& description, const std::vector<int>& positionOfCid,
                   const std::string& context) const;
  std::string IndexExpression(const std::string& index, const std::string& context) const;
  TableDescription Read(const std::string& entry) const;
  void ReadAhead();
  void DropPrefetch();

  // A prefetched table's description, or the error its read gave.
  struct Prefetched {
    TableDescription description;
    std::optional<Error> error;
  };

  std::string path_;
  bool enableBCD_;
  int busyTimeoutMs_;
  std::chrono::steady_clock::time_point busySince_;  // of the wait in hand
  std::atomic<bool> interrupted_{false};
  DatabaseHandle db_;
  StatementHandle begin_, rollback_, schemaVersion_, indexSql_;
  long long version_ = -1;
  std::vector<std::string> order_;                     // table names in the schema's order
  std::unordered_map<std::string, TableInfo> tables_;  // by folded name
  std::unordered_map<std::string, std::string> listed_;  // entry text -> table name
  std::vector<std::string> pending_;  // the entries announced by Prefetch
  std::size_t next_ = 0;              // the first of them not yet described
  std::deque<Prefetched> ready_;      // read ahead for pending_[next_] on
};

std::string SqliteConnection::DatabaseFile() const {
  // SQLite's own record of the file it opened: absolute, whatever path_ was.
  const char* file = sqlite3_db_filename(db_.get(), "main");
  return file && *file ? std::string(file) : path_;
}

SqliteConnection::SqliteConnection(const AliasDefinition& alias, int busyTimeoutMs)
    : path_(alias.database), enableBCD_(alias.enableBCD), busyTimeoutMs_(busyTimeoutMs) {
  const std::string context = "Cannot open database file " + path_;
  // A relative name is made explicit so that SQLite never reads it as a
  // "file:" URI, which could ask for the file to be created.
  const std::string filename = !path_.empty() && path_.front() == '/' ? path_ : "./" + path_;
  // Only a regular file is a database: SQLite would wait forever opening a
  // pipe, and read a device such as /dev/zero as an empty database. What is
  // checked here is what SQLite opens next; a file swapped in between is
  // the one race left.
  struct stat info;
  if (::stat(filename.c_str(), &info) != 0) {
    if (errno == ENOENT) throw Error("Database file not found: " + path_);
  } else if (S_ISDIR(info.st_mode)) {
    throw Error(context + ": it is a directory");
  } else if (!S_ISREG(info.st_mode)) {
    throw Error(context + ": it is not a regular file");
  }
  sqlite3* raw = nullptr;
  // One thread reads on the connection, so SQLite need not lock its own
  // mutexes; sqlite3_interrupt, the one call from another thread, takes none.
  const int rc = sqlite3_open_v2(filename.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    if (!db_) throw Error(context + ": " + sqlite3_errstr(rc));
    Fail(context);
  }
  sqlite3_busy_handler(db_.get(), &SqliteConnection::WaitWhileBusy, this);
  begin_ = Prepare("BEGIN", context, SQLITE_PREPARE_PERSISTENT);
  rollback_ = Prepare("ROLLBACK", context, SQLITE_PREPARE_PERSISTENT);
  schemaVersion_ = Prepare("PRAGMA main.schema_version", context, SQLITE_PREPARE_PERSISTENT);
  // SQLite opens lazily: reading the schema now is what finds a file that is
  // no database, or a damaged one.
  ReadTransaction transaction(db_.get(), begin_.get(), rollback_.get());
  Refresh(context);
  indexSql_ = Prepare("SELECT sql FROM main.sqlite_schema WHERE type = 'index' AND name = ?1", context,
                      SQLITE_PREPARE_PERSISTENT);
}

int SqliteConnection::WaitWhileBusy(void* connection, int calls) {
  auto* self = static_cast<SqliteConnection*>(connection);
  const auto now = std::chrono::steady_clock::now();
  if (calls == 0) self->busySince_ = now;
  if (self->interrupted_) return 0;
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - self->busySince_).count();
  if (waited >= self->busyTimeoutMs_) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(5, self->busyTimeoutMs_ - waited)));
  return 1;
}

void SqliteConnection::Interrupt() {
  interrupted_ = true;
  // Ends a statement that is running; one about to start sees the flag.
  sqlite3_interrupt(db_.get());
}

void SqliteConnection::Resume() { interrupted_ = false; }

void SqliteConnection::Fail(const std::string& context) const { throw Error(context + ": " + sqlite3_errmsg(db_.get())); }

StatementHandle SqliteConnection::Prepare(const std::string& sql, const std::string& context, unsigned flags) const {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()), flags, &raw, nullptr);
  StatementHandle statement(raw);
  if (rc != SQLITE_OK) Fail(context);
  return statement;
}

// True for a row, false when done.
bool SqliteConnection::Step(sqlite3_stmt* statement, const std::string& context) const {
  // SQLite forgets an interrupt that came while no statement ran.
  if (interrupted_) {
    sqlite3_reset(statement);
    throw Error(context + ": interrupted");
  }
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3_reset(statement);
  Fail(context);
}

// Rereads the table list from the schema when the schema has changed since
// it was last read; the schema version moves with every change.
void SqliteConnection::Refresh(const std::string& context) {
  sqlite3_reset(schemaVersion_.get());
  const long long version = Step(schemaVersion_.get(), context) ? sqlite3_column_int64(schemaVersion_.get(), 0) : 0;
  sqlite3_reset(schemaVersion_.get());
  if (version == version_) return;

  std::vector<std::string> order;
  std::unordered_map<std::string, TableInfo> tables;
  std::vector<std::string> indexed;
  bool virtualTables = false;
  StatementHandle rows = Prepare("SELECT type, name, tbl_name, sql FROM main.sqlite_schema", context);
  while (Step(rows.get(), context)) {
    const std::string type = Text(rows.get(), 0);
    if (type == "index") {
      indexed.push_back(FoldCase(Text(rows.get(), 2)));
    } else if (type == "table") {
      TableInfo info;
      info.name = Text(rows.get(), 1);
      const std::string sql = FoldCase(Text(rows.get(), 3));
      info.mayHaveIndexes = sql.find("without") != std::string::npos;
      virtualTables = virtualTables || sql.starts_with("create virtual table");
      order.push_back(info.name);
      tables.emplace(FoldCase(info.name), std::move(info));
    }
  }
  rows.reset();
  for (const std::string& table : indexed)
    if (const auto found = tables.find(table); found != tables.end()) found->second.mayHaveIndexes = true;
  // Only a virtual table has shadow tables, and only SQLite's table list
  // knows which they are (by the module's own rule). A module this SQLite
  // lacks makes the list fail: its tables are then listed as they are.
  if (virtualTables) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "PRAGMA main.table_list", -1, &raw, nullptr) == SQLITE_OK) {
      StatementHandle list(raw);
      // Columns: schema, name, type, ncol, wr, strict.
      while (sqlite3_step(list.get()) == SQLITE_ROW)
        if (Text(list.get(), 0) == "main" && Text(list.get(), 2) == "shadow")
          if (const auto found = tables.find(FoldCase(Text(list.get(), 1))); found != tables.end())
            found->second.shadow = true;
    }
  }
  order_ = std::move(order);
  tables_ = std::move(tables);
  version_ = version;
}

const SqliteConnection::TableInfo* SqliteConnection::Find(std::string_view name) const {
  const auto found = tables_.find(FoldCase(name));
  return found == tables_.end() ? nullptr : &found->second;
}

const SqliteConnection::TableInfo* SqliteConnection::Resolve(const std::string& entry) const {
  // A listed entry names its table exactly; a name from elsewhere may be the
  // table's whole name, or an entry text with an owner (SQLite has none) or
  // quotes to read.
  if (const auto listed = listed_.find(entry); listed != listed_.end()) return Find(listed->second);
  if (const TableInfo* table = Find(entry)) return table;
  const TableEntryParts parts = ParseTableEntry(entry);
  if (parts.table == entry) return nullptr;
  return Find(parts.table);
}

std::vector<std::string> SqliteConnection::TableNames(bool systemTables) {
  DropPrefetch();
  const std::string context = "Cannot read the tables of " + path_;
  ReadTransaction transaction(db_.get(), begin_.get(), rollback_.get());
  Refresh(context);
  std::vector<std::string> names;
  names.reserve(order_.size());
  for (const std::string& name : order_) {
    if (!systemTables && (IsSystemTable(name) || Find(name)->shadow)) continue;
    std::string text = TableEntryText(std::nullopt, name);
    listed_.insert_or_assign(text, name);
    names.push_back(std::move(text));
  }
  return names;
}

void SqliteConnection::ReadColumns(const TableInfo& table, TableDescription& description,
                                   std::vector<int>& positionOfCid, std::vector<std::pair<long long, int>>& keyPositions,
                                   const std::string& context) const {
  StatementHandle rows = Prepare("PRAGMA main.table_xinfo(" + QuoteSqliteIdentifier(table.name) + ")", context);
  // Columns: cid, name, type, notnull, dflt_value, pk, hidden.
  while (Step(rows.get(), context)) {
    ServerColumn server;
    server.name = Text(rows.get(), 1);
    server.typeName = Text(rows.get(), 2);
    server.sqliteAffinity = true;
    ColumnDescription column = MapServerColumn(server, enableBCD_);
    if (const int hidden = sqlite3_column_int(rows.get(), 6); hidden != 0) {
      // Generated columns and a virtual table's hidden columns take no
      // value from an insert or an update: they keep their position but
      // get no field.
      column.kind = ColumnKind::Other;
      column.subKind = ColumnSubKind::None;
      column.units1 = column.units2 = 0;
      column.length = 0;
      column.serverType = (server.typeName.empty() ? "" : server.typeName + ", ") +
                          (hidden == 1 ? "hidden" : "generated");
    }
    description.columns.push_back(std::move(column));
    const int position = static_cast<int>(description.columns.size());
    const int cid = sqlite3_column_int(rows.get(), 0);
    if (cid >= 0) {
      if (static_cast<std::size_t>(cid) >= positionOfCid.size()) positionOfCid.resize(static_cast<std::size_t>(cid) + 1, 0);
      positionOfCid[static_cast<std::size_t>(cid)] = position;
    }
    if (const long long pk = sqlite3_column_int64(rows.get(), 5); pk > 0) keyPositions.emplace_back(pk, position);
  }
}

std::string SqliteConnection::IndexExpression(const std::string& index, const std::string& context) const {
  sqlite3_stmt* statement = indexSql_.get();
  sqlite3_reset(statement);
  sqlite3_bind_text(statement, 1, index.data(), static_cast<int>(index.size()), SQLITE_TRANSIENT);
  std::string key;
  if (Step(statement, context)) key = IndexKeyText(Text(statement, 0));
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return key;
}

void SqliteConnection::ReadIndexes(const TableInfo& table, TableDescription& description,
                                   const std::vector<int>& positionOfCid, const std::string& context) const {
  StatementHandle list = Prepare("PRAGMA main.index_list(" + QuoteSqliteIdentifier(table.name) + ")", context);
  // Columns: seq, name, unique, origin, partial.
  while (Step(list.get(), context)) {
    IndexDescription index;
    index.name = Text(list.get(), 1);
    index.unique = sqlite3_column_int(list.get(), 2) != 0;
    index.primary = Text(list.get(), 3) == "pk";
    description.indexes.push_back(std::move(index));
  }
  list.reset();
  for (IndexDescription& index : description.indexes) {
    StatementHandle keys = Prepare("PRAGMA main.index_xinfo(" + QuoteSqliteIdentifier(index.name) + ")", context);
    // Columns: seqno, cid, name, desc, coll, key.
    while (Step(keys.get(), context)) {
      if (sqlite3_column_int(keys.get(), 5) == 0) continue;  // the row's locator, not the key
      const int cid = sqlite3_column_int(keys.get(), 1);
      if (sqlite3_column_int(keys.get(), 3) != 0) index.descending = true;
      const auto* collation = reinterpret_cast<const char*>(sqlite3_column_text(keys.get(), 4));
      if (collation && sqlite3_stricmp(collation, "NOCASE") == 0) index.caseInsensitive = true;
      if (cid < 0 || static_cast<std::size_t>(cid) >= positionOfCid.size()) {
        index.expression = true;
        continue;
      }
      index.keys.push_back({positionOfCid[static_cast<std::size_t>(cid)], Text(keys.get(), 2)});
    }
    if (index.expression) index.keyExpression = IndexExpression(index.name, context);
  }
}

// One table's description, within a read transaction whose schema has been
// refreshed.
TableDescription SqliteConnection::Read(const std::string& entry) const {
  const std::string context = "Cannot read table " + entry;
  const TableInfo* table = Resolve(entry);
  if (!table) throw Error("Table does not exist: " + entry);

  TableDescription description;
  description.table = table->name;
  std::vector<int> positionOfCid;
  std::vector<std::pair<long long, int>> keyPositions;  // (rank in the primary key, position)
  ReadColumns(*table, description, positionOfCid, keyPositions, context);
  if (description.columns.empty()) throw Error("Table does not exist: " + entry);
  if (table->mayHaveIndexes) ReadIndexes(*table, description, positionOfCid, context);

  // A primary key with no index of its own is the rowid: describe it as the
  // primary index it acts as.
  const bool hasPrimary = std::any_of(description.indexes.begin(), description.indexes.end(),
                                      [](const IndexDescription& index) { return index.primary; });
  if (!keyPositions.empty() && !hasPrimary) {
    std::sort(keyPositions.begin(), keyPositions.end());
    IndexDescription rowid;
    rowid.name = kRowidIndexName;
    rowid.primary = true;
    rowid.unique = true;
    for (const auto& [rank, position] : keyPositions)
      rowid.keys.push_back({position, description.columns[static_cast<std::size_t>(position - 1)].name});
    description.indexes.insert(description.indexes.begin(), std::move(rowid));
  }
  return description;
}

TableDescription SqliteConnection::DescribeTable(const std::string& entry) {
  if (next_ < pending_.size() && pending_[next_] == entry) {
    if (ready_.empty()) ReadAhead();
    ++next_;
    if (!ready_.empty()) {
      Prefetched table = std::move(ready_.front());
      ready_.pop_front();
      if (table.error) throw *table.error;
      return std::move(table.description);
    }
  } else {
    DropPrefetch();  // the calls left the announced order: read as asked
  }
  ReadTransaction transaction(db_.get(), begin_.get(), rollback_.get());
  Refresh("Cannot read table " + entry);
  return Read(entry);
}

void SqliteConnection::Prefetch(const std::vector<std::string>& entries) {
  DropPrefetch();
  try {
    pending_ = entries;
  } catch (...) {
    DropPrefetch();  // only a hint: without it every table is read alone
  }
}

// Reads the next batch of announced tables under one lock, each exactly as
// a one-table read would, its error kept for the moment it is asked for. When
// the database cannot be read now nothing is read ahead, and the one-table
// read reports why.
void SqliteConnection::ReadAhead() {
  try {
    ReadTransaction transaction(db_.get(), begin_.get(), rollback_.get());
    Refresh("Cannot read table " + pending_[next_]);
    const std::size_t end = std::min(pending_.size(), next_ + kReadAhead);
    for (std::size_t i = next_; i < end; ++i) {
      try {
        ready_.push_back({Read(pending_[i]), std::nullopt});
      } catch (const Error& e) {
        ready_.push_back({{}, e});
      }
    }
  } catch (const Error&) {
    ready_.clear();
  }
}

void SqliteConnection::DropPrefetch() {
  pending_.clear();
  next_ = 0;
  ready_.clear();
}

}  // namespace

std::string QuoteSqliteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::unique_ptr<Connection> OpenSqlite(const AliasDefinition& alias) { return OpenSqlite(alias, kSqliteBusyTimeoutMs); }

std::unique_ptr<Connection> OpenSqlite(const AliasDefinition& alias, int busyTimeoutMs) {
  return std::make_unique<SqliteConnection>(alias, busyTimeoutMs);
}

}  // namespace quillet
