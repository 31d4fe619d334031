// How catalog names are written into the script.
#pragma once

#include <string>
#include <string_view>

namespace quillet {

// A name as it stands in an identifier position of a statement.
std::string SqlIdentifier(std::string_view name);

// The parameter that carries a column's value: "@" and the column's name.
std::string ParameterName(std::string_view column);

// A procedure's name ("Ins", "Upd" or "Del" and the short table name) as it
// stands in the drop, create and grant lines.
std::string ProcedureIdentifier(std::string_view prefix, std::string_view shortTableName);

// A procedure identifier as it stands inside the object_id('dbo.%s') literal.
std::string ProcedureNameLiteral(std::string_view procedureIdentifier);

// A short table name as it stands inside the "/* %s procedures */" comment.
std::string CommentText(std::string_view shortTableName);

}  // namespace quillet
