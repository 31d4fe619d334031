// Reading a catalog query's result set in blocks of rows: far fewer calls
// through the driver manager than one SQLGetData a value, which is what
// makes a bulk catalog read cheap on the client.
#pragma once

#include "common/Error.h"
#include "engine/OdbcSupport.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillet::odbc {

// Reads a result set in blocks of rows into bound buffers: far fewer calls
// through the driver manager than one SQLGetData a value.
class BlockReader {
 public:
  // One width a column: 0 for an integer, else the text buffer's size.
  BlockReader(const Handle& statement, std::vector<std::size_t> widths) : statement_(statement), widths_(std::move(widths)) {
    Check(SQLSetStmtAttr(statement_.get(), SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
          statement_, "SQLSetStmtAttr");
    Check(SQLSetStmtAttr(statement_.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRows), 0),
          statement_, "SQLSetStmtAttr");
    Check(SQLSetStmtAttr(statement_.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0), statement_, "SQLSetStmtAttr");
    Check(SQLSetStmtAttr(statement_.get(), SQL_ATTR_ROW_STATUS_PTR, status_, 0), statement_, "SQLSetStmtAttr");
    columns_.resize(widths_.size());
    for (std::size_t c = 0; c < widths_.size(); ++c) {
      Column& column = columns_[c];
      column.indicators.resize(kRows);
      const auto number = static_cast<SQLUSMALLINT>(c + 1);
      if (widths_[c] == 0) {
        column.integers.resize(kRows);
        Check(SQLBindCol(statement_.get(), number, SQL_C_SBIGINT, column.integers.data(), sizeof(SQLBIGINT),
                         column.indicators.data()),
              statement_, "SQLBindCol");
      } else {
        column.text.resize(kRows * widths_[c]);
        Check(SQLBindCol(statement_.get(), number, SQL_C_CHAR, column.text.data(), static_cast<SQLLEN>(widths_[c]),
                         column.indicators.data()),
              statement_, "SQLBindCol");
      }
    }
  }

  // Advances to the next row; false at the end. Throws Error when a row
  // cannot be read.
  bool Next() {
    if (++row_ < fetched_) return true;
    if (done_) return false;
    SQLRETURN rc = SQLFetch(statement_.get());
    if (rc == SQL_NO_DATA) {
      done_ = true;
      return false;
    }
    Check(rc, statement_, "SQLFetch");
    row_ = 0;
    if (fetched_ == 0) return false;
    for (SQLULEN r = 0; r < fetched_; ++r)
      if (status_[r] != SQL_ROW_SUCCESS && status_[r] != SQL_ROW_SUCCESS_WITH_INFO)
        throw Error("A catalog row could not be read");
    return true;
  }

  // Column c (0-based) of the current row as text; nothing for NULL. Throws
  // Error when the value did not fit its buffer.
  std::optional<std::string> Text(std::size_t c) const {
    const Column& column = columns_[c];
    const SQLLEN length = column.indicators[row_];
    if (length == SQL_NULL_DATA) return std::nullopt;
    if (length < 0 || static_cast<std::size_t>(length) >= widths_[c]) throw Error("A catalog value is too long");
    return std::string(column.text.data() + row_ * widths_[c], static_cast<std::size_t>(length));
  }

  // Column c (0-based) of the current row as an integer; nothing for NULL.
  std::optional<long long> Integer(std::size_t c) const {
    const Column& column = columns_[c];
    if (column.indicators[row_] == SQL_NULL_DATA) return std::nullopt;
    return static_cast<long long>(column.integers[row_]);
  }

 private:
  static constexpr SQLULEN kRows = 512;
  struct Column {
    std::vector<char> text;
    std::vector<SQLBIGINT> integers;
    std::vector<SQLLEN> indicators;
  };
  const Handle& statement_;
  std::vector<std::size_t> widths_;
  std::vector<Column> columns_;
  SQLULEN fetched_ = 0;
  SQLULEN row_ = 0;
  SQLUSMALLINT status_[kRows] = {};
  bool done_ = false;
};

// Whether the integer column holds a non-zero value; NULL reads as false.
inline bool Flag(const BlockReader& reader, std::size_t column) { return reader.Integer(column).value_or(0) != 0; }

}  // namespace quillet::odbc
