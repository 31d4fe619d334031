#include "generator/Names.h"

namespace quillet {

std::string SqlIdentifier(std::string_view name) { return std::string(name); }

std::string ParameterName(std::string_view column) { return "@" + std::string(column); }

std::string ProcedureIdentifier(std::string_view prefix, std::string_view shortTableName) {
  return SqlIdentifier(std::string(prefix) + std::string(shortTableName));
}

std::string ProcedureNameLiteral(std::string_view procedureIdentifier) { return std::string(procedureIdentifier); }

std::string CommentText(std::string_view shortTableName) { return std::string(shortTableName); }

}  // namespace quillet
