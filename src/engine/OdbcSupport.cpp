/*
 * Wraps raw ODBC calls so that failures become exceptions and handles are freed by their owners,
 * and lets one thread cancel work running on another. Allocating a statement registers it under
 * its connection in a mutex-guarded map, and resetting its handle takes it out again. Interrupting
 * sets a flag in that map and cancels what is registered; the flag then refuses new statements
 * until the connection is resumed or freed. The reading helpers pass return codes through one
 * check, after picking out the end-of-data code, which is not a success code.
 */
#include "engine/OdbcSupport.h"

#include "common/Error.h"

#include <climits>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace quillet::odbc {
namespace {

// The statements in hand on each connection, and whether it is
// interrupted; what Interrupt on another thread cancels.
struct InHand {
  bool interrupted = false;
  std::set<SQLHANDLE> statements;
};
std::mutex inHandMutex;
std::map<SQLHANDLE, InHand> inHand;  // guarded by inHandMutex, by connection

}  // namespace

// Indexing the map creates the entry if there is none, so the interruption also holds on a
// connection that has no statement in hand yet.
void InterruptStatements(const Handle& connection) {
  const std::lock_guard lock(inHandMutex);
  InHand& hand = inHand[connection.get()];
  hand.interrupted = true;
  // Under the lock, so that none of them is freed meanwhile.
  for (SQLHANDLE statement : hand.statements) SQLCancel(statement);
}

void ResumeStatements(const Handle& connection) {
  const std::lock_guard lock(inHandMutex);
  if (auto found = inHand.find(connection.get()); found != inHand.end()) {
    found->second.interrupted = false;
    // An entry that is neither interrupted nor holding statements says nothing, so it is dropped;
    // Reset applies the same rule.
    if (found->second.statements.empty()) inHand.erase(found);
  }
}

void Handle::Reset() {
  if (handle_ == SQL_NULL_HANDLE) return;
  if (type_ == SQL_HANDLE_STMT) {
    const std::lock_guard lock(inHandMutex);
    if (auto found = inHand.find(parent_); found != inHand.end()) {
      found->second.statements.erase(handle_);
      if (found->second.statements.empty() && !found->second.interrupted) inHand.erase(found);
    }
    // Freed while the lock is still held: otherwise InterruptStatements could pass a handle to
    // SQLCancel just as it is being freed.
    SQLFreeHandle(type_, handle_);
    handle_ = SQL_NULL_HANDLE;
    return;
  }
  if (type_ == SQL_HANDLE_DBC) {
    const std::lock_guard lock(inHandMutex);
    // Drops any interrupted flag too, so a later connection given the same handle value does not
    // start out interrupted.
    inHand.erase(handle_);
  }
  if (type_ == SQL_HANDLE_DBC) SQLDisconnect(handle_);  // fails harmlessly when not connected
  SQLFreeHandle(type_, handle_);
  handle_ = SQL_NULL_HANDLE;
}

Handle NewEnvironment() {
  SQLHANDLE env = SQL_NULL_HANDLE;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    throw Error("Cannot start the ODBC driver manager");
  // Owned before the version is set, so a failing Check frees the environment as it throws.
  Handle handle(SQL_HANDLE_ENV, env);
  Check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), handle,
        "SQLSetEnvAttr");
  return handle;
}

Handle NewHandle(SQLSMALLINT type, const Handle& parent) {
  SQLHANDLE child = SQL_NULL_HANDLE;
  Check(SQLAllocHandle(type, parent.get(), &child), parent, "SQLAllocHandle");
  if (type != SQL_HANDLE_STMT) return Handle(type, child);
  const std::lock_guard lock(inHandMutex);
  InHand& hand = inHand[parent.get()];
  // Flag test and registration share one lock: an interrupt on another thread either finds this
  // statement in the set or has already set the flag seen here. No Handle owns the child yet, so
  // it is freed by hand before the throw.
  if (hand.interrupted) {
    SQLFreeHandle(type, child);
    throw Error("Operation canceled");
  }
  hand.statements.insert(child);
  return Handle(type, child, parent.get());
}

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string messages;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::vector<SQLCHAR> text(1024);
    SQLRETURN rc = SQLGetDiagRec(type, handle, record, state, &native, text.data(),
                                 static_cast<SQLSMALLINT>(text.size()), &length);
    // The length excludes the terminating zero, so a 3000-byte message is cut at 1023 bytes and
    // the same record is read again into 3001.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
      text.resize(static_cast<std::size_t>(length) + 1);
      rc = SQLGetDiagRec(type, handle, record, state, &native, text.data(),
                         static_cast<SQLSMALLINT>(text.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    std::string message(reinterpret_cast<const char*>(text.data()));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    if (message.empty()) continue;
    if (!messages.empty()) messages += '\n';
    messages += message;
  }
  return messages;
}

std::string FirstState(SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLCHAR text[8];
  SQLSMALLINT length = 0;
  // A message too long for the small buffer still counts as success, and the state is filled in
  // whole.
  if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length))) return "";
  return reinterpret_cast<const char*>(state);
}

void Check(SQLRETURN rc, const Handle& handle, std::string_view what) {
  if (SQL_SUCCEEDED(rc)) return;
  // An invalid handle has no diagnostic records to ask for, so the fallback text is used.
  std::string message = rc == SQL_INVALID_HANDLE ? std::string() : Diagnostics(handle.type(), handle.get());
  if (message.empty()) message = std::string(what) + " failed";
  throw Error(message);
}

SQLSMALLINT Length(const std::string& s) {
  // ODBC takes these lengths as a signed 16-bit number; a longer string would wrap in the cast.
  if (s.size() > SHRT_MAX) throw Error("Name too long: " + s.substr(0, 64) + "...");
  return static_cast<SQLSMALLINT>(s.size());
}

std::optional<std::string> GetText(const Handle& statement, SQLUSMALLINT column) {
  std::string value;
  char buffer[512];
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(statement.get(), column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;  // every part read
    Check(rc, statement, "SQLGetData");
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    // The indicator gives the bytes left before this call. A 1200-byte value reports 1200, 689 and
    // 178: two parts of 511 bytes are appended, then the last 178, which fit.
    if (rc == SQL_SUCCESS || (indicator != SQL_NO_TOTAL && indicator < static_cast<SQLLEN>(sizeof buffer))) {
      value.append(buffer, static_cast<std::size_t>(indicator));
      break;
    }
    // A part: the buffer is full but for its terminating zero.
    value.append(buffer, sizeof buffer - 1);
  }
  return value;
}

std::optional<long long> GetInteger(const Handle& statement, SQLUSMALLINT column) {
  SQLBIGINT value = 0;
  SQLLEN indicator = 0;
  Check(SQLGetData(statement.get(), column, SQL_C_SBIGINT, &value, sizeof value, &indicator), statement,
        "SQLGetData");
  if (indicator == SQL_NULL_DATA) return std::nullopt;
  return static_cast<long long>(value);
}

bool Fetch(const Handle& statement) {
  SQLRETURN rc = SQLFetch(statement.get());
  // Tested before Check, which would throw at the ordinary end of the rows.
  if (rc == SQL_NO_DATA) return false;
  Check(rc, statement, "SQLFetch");
  return true;
}

}  // namespace quillet::odbc
