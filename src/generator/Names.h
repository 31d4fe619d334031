// How catalog names are written into the script. A catalog may hold names
// that Transact-SQL only accepts in square brackets (blanks, reserved words,
// non-ASCII letters); these functions make every name the script writes
// either plain or properly delimited.
#pragma once

#include <string>
#include <string_view>

namespace quillet {

// Whether name may stand in a statement without brackets: an ASCII letter or
// "_" first, then only ASCII letters, digits, "_", "@", "#" and "$", at most
// 128 bytes, and not a reserved keyword in any letter case. The empty name is
// not plain.
bool IsPlainName(std::string_view name);

// A name as it stands in an identifier position of a statement: unchanged
// when plain or empty, otherwise in square brackets with each "]" doubled.
std::string SqlIdentifier(std::string_view name);

// The parameter that carries a column's value: "@" and the column's name with
// every character other than a letter, a mark or a decimal digit of any
// script, "_", "@", "#" and "$" replaced by "_": white space of every kind,
// format characters (a zero-width space), punctuation, symbols, control
// characters and bytes that are no UTF-8.
std::string ParameterName(std::string_view column);

// The user group of the grant lines as it stands after "to": unchanged when
// plain, otherwise in square brackets with each "]" doubled ([CORP\Clerks]).
std::string Grantee(std::string_view group);

// Why group cannot name the grantee: "The group name is empty" or "The group
// name holds a line break" (the control character in words); empty when it
// can. A control character would put text of its own on a line of the
// script.
std::string GroupNameProblem(std::string_view group);

// A procedure's name ("Ins", "Upd", "Del" or "Sel" and the short table
// name) as it stands in the drop, create and grant lines: the whole name as
// one identifier.
std::string ProcedureIdentifier(std::string_view prefix, std::string_view shortTableName);

// A name in square brackets with each "]" doubled, whether it needs them or
// not: each part of a procedure name in the table's own schema, as the
// server's own scripts write such names.
std::string BracketedName(std::string_view name);

// The schema of the procedures that go to their table's own schema: the
// table's owner, or dbo where the server has no owners (SQLite).
std::string_view ProcedureSchema(std::string_view owner);

// A procedure's name with its schema, as the existence test, the drop and
// every line of the newer styles name it: "[Sales].[InsCustomer]" in the
// table's own schema (inOwnSchema), else "dbo." and ProcedureIdentifier.
std::string QualifiedProcedureName(std::string_view prefix, std::string_view shortTableName, std::string_view owner,
                                   bool inOwnSchema);

// A procedure name, or a statement that names one, as it stands inside a
// string literal ('...' or N'...'): each "'" doubled.
std::string ProcedureNameLiteral(std::string_view procedureIdentifier);

// A short table name as it stands inside the "/* %s procedures */" comment:
// each "*/" and "/*" written with a blank between, so that the name can
// neither end the comment nor open a nested one.
std::string CommentText(std::string_view shortTableName);

}  // namespace quillet
