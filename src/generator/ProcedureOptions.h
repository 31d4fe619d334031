// The generation options, passed explicitly to every builder.
#pragma once

namespace quillet {

struct ProcedureOptions {
  bool IncludeIdentity = true;    // "return @@identity" after the insert
  bool KeyInParams = false;       // the insert declares the key fields too
  bool KeyAsOutput = false;       // ... each marked OUTPUT
  bool DeleteByKeyOnly = true;    // the delete declares only the key fields
  bool IncludeSelect = false;     // a fourth procedure reads a row by its key
  bool ScopeIdentity = false;     // the insert returns scope_identity() instead
  bool ExactDecimals = false;     // decimals declared with the column's precision
};

}  // namespace quillet
