// Small helpers over the ODBC call interface: owned handles, diagnostics
// turned into errors, and column values read as text or integers.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillet::odbc {

// One ODBC handle, freed with its owner. Move-only.
class Handle {
 public:
  Handle() = default;
  Handle(SQLSMALLINT type, SQLHANDLE handle, SQLHANDLE parent = nullptr)
      : type_(type), handle_(handle), parent_(parent) {}
  Handle(Handle&& other) noexcept
      : type_(other.type_), handle_(std::exchange(other.handle_, nullptr)), parent_(other.parent_) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Reset();
      type_ = other.type_;
      handle_ = std::exchange(other.handle_, nullptr);
      parent_ = other.parent_;
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Reset(); }

  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }
  void Reset();

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = nullptr;
  SQLHANDLE parent_ = nullptr;  // a statement's connection
};

// An environment set to ODBC 3 behaviour. Throws Error when the driver
// manager cannot make one.
Handle NewEnvironment();

// A new handle of the given type under parent; throws Error with the
// parent's diagnostics when allocation fails. A statement is one in hand on
// its connection until it is freed; on a connection interrupted and not
// resumed, making one throws Error.
Handle NewHandle(SQLSMALLINT type, const Handle& parent);

// From any thread: cancels (SQLCancel) every statement in hand on the
// connection, and makes new ones fail, until ResumeStatements.
void InterruptStatements(const Handle& connection);
void ResumeStatements(const Handle& connection);

// The message texts of every diagnostic record of the handle, one a line;
// empty when there are none.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle);

// The SQLSTATE of the handle's first diagnostic record, or "" when none.
std::string FirstState(SQLSMALLINT type, SQLHANDLE handle);

// Throws Error with the handle's diagnostics (or, when the driver gave
// none, with "<what> failed") unless rc reports success.
void Check(SQLRETURN rc, const Handle& handle, std::string_view what);

// Text as an ODBC string argument: a pointer and a length, or the null
// pointer with length 0 for an absent argument.
inline SQLCHAR* Text(const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); }
inline SQLCHAR* OptionalText(const std::optional<std::string>& s) { return s ? Text(*s) : nullptr; }
SQLSMALLINT Length(const std::string& s);
inline SQLSMALLINT OptionalLength(const std::optional<std::string>& s) { return s ? Length(*s) : 0; }

// The value of column (1-based) of the current row as text; nothing for NULL.
// Reads values of any length. Throws Error on failure.
std::optional<std::string> GetText(const Handle& statement, SQLUSMALLINT column);

// The value of column of the current row as an integer; nothing for NULL.
std::optional<long long> GetInteger(const Handle& statement, SQLUSMALLINT column);

// Advances to the next row: true when there is one, false at the end.
// Throws Error on failure.
bool Fetch(const Handle& statement);

}  // namespace quillet::odbc
