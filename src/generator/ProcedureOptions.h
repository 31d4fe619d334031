// The generation options, passed explicitly to every builder.
#pragma once

#include <cstdint>

namespace quillet {

// How a block makes each procedure exist with its new text.
enum class ScriptStyle : std::uint8_t {
  Classic = 0,          // drop when it exists, then create: every grant but the script's own is lost
  CreateOrAlter = 1,    // "create or alter procedure" (SQL Server 2016 SP1 and later): grants kept
  CreateThenAlter = 2,  // a stub created when missing, then "alter procedure" (any version): grants kept
};

struct ProcedureOptions {
  bool IncludeIdentity = true;    // "return @@identity" after the insert
  bool KeyInParams = false;       // the insert declares the key fields too
  bool KeyAsOutput = false;       // ... each marked OUTPUT
  bool DeleteByKeyOnly = true;    // the delete declares only the key fields
  bool IncludeSelect = false;     // a fourth procedure reads a row by its key
  bool ScopeIdentity = false;     // the insert returns scope_identity() instead
  bool ExactDecimals = false;     // decimals declared with the column's precision
  ScriptStyle Style = ScriptStyle::Classic;
  bool SchemaProcedures = false;  // procedures in the table's own schema, not dbo
  bool NoCount = false;           // "set nocount on;" opens every procedure body
  bool Concurrency = false;       // update and delete check the row version they were given
};

}  // namespace quillet
