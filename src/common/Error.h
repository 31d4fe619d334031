// The program's one error type. Its message is exactly what the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace quillet {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An error about one table, or one column of it. The message stays exactly
// the one the window shows; the table list entry and the column's name are
// kept beside it for a report that has no table to point at.
class TableError : public Error {
 public:
  TableError(const std::string& message, std::string table, std::string column = {})
      : Error(message), table_(std::move(table)), column_(std::move(column)) {}
  const std::string& Table() const { return table_; }
  const std::string& Column() const { return column_; }  // empty when about the whole table

 private:
  std::string table_, column_;
};

// The silent abort: an error that no report shows (the user cancelled logon).
class Abort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace quillet
