// The reserved keywords of Transact-SQL, which a name may only take in
// square brackets.
#pragma once

#include <string_view>

namespace quillet {

// Whether word is a reserved keyword of Transact-SQL, ASCII letter case
// ignored ("lineno" and "LineNo" are both reserved). Only whole words match.
bool IsReservedWord(std::string_view word);

}  // namespace quillet
