/*
 * Checks how a name from the catalog is written in SQL: bare or bracketed as an identifier, as a
 * parameter, inside a comment, inside a string literal and as the grantee of a grant. Tables of
 * cases feed the name functions first, one row per name with the exact text expected. Later tests
 * push awkward names through the column and parameter lists and through a whole procedure block,
 * where the same name has to be written differently from one position to the next. The tests share
 * constant data only, so they can run in any order.
 */
#include "generator/Names.h"

#include "generator/Lists.h"
#include "generator/ProcedureScript.h"
#include "generator/ReservedWords.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using fixtures::Field;
using fixtures::Index;

// The two strings sit on either side of the length limit: 128 bytes can still be plain, 129 bytes
// need brackets. Both must stay above kNames, which copies them: objects at namespace scope in one
// file are initialized in the order they are defined.
const std::string k128(128, 'a');
const std::string k129(129, 'a');

// One catalog name and how each writing of it comes out.
struct NameCase {
  std::string name;
  // True when the name can stand without brackets. In the table a plain name equals its
  // identifier, and a name that is not plain is bracketed; the empty name is the exception, not
  // plain and yet left empty.
  bool plain;
  std::string identifier;  // in an identifier position
  // Each character that cannot stay becomes one "_", counted by character and not by byte: the two
  // bytes of a no-break space give the single "_" in "@c_d". Reserved words need no change here,
  // because the "@" already sets them apart.
  std::string parameter;   // the column's parameter
  std::string comment;     // inside the table's comment line
};

// Some literals are split, as in "\x9f" "e", because a hex escape takes in every hex digit that
// follows it; joined up, the "e" would become part of the escape. Keep the split when adding a
// name whose next letter is a to f or a digit.
const NameCase kNames[] = {
    {"CustID", true, "CustID", "@CustID", "CustID"},
    {"_x", true, "_x", "@_x", "_x"},
    {"a@b#c$d9", true, "a@b#c$d9", "@a@b#c$d9", "a@b#c$d9"},
    {"LINENO", false, "[LINENO]", "@LINENO", "LINENO"},
    {"LineNo", false, "[LineNo]", "@LineNo", "LineNo"},
    {"select", false, "[select]", "@select", "select"},
    {"Order", false, "[Order]", "@Order", "Order"},
    {"identity_insert", false, "[identity_insert]", "@identity_insert", "identity_insert"},
    {"SELECTED", true, "SELECTED", "@SELECTED", "SELECTED"},
    {"Order Details", false, "[Order Details]", "@Order_Details", "Order Details"},
    {"Bob's Bargains", false, "[Bob's Bargains]", "@Bob_s_Bargains", "Bob's Bargains"},
    {"a]b", false, "[a]]b]", "@a_b", "a]b"},
    {"]", false, "[]]]", "@_", "]"},
    {"[x]", false, "[[x]]]", "@_x_", "[x]"},
    {"Deal%", false, "[Deal%]", "@Deal_", "Deal%"},
    {"Unit.Price", false, "[Unit.Price]", "@Unit_Price", "Unit.Price"},
    {"a*/b", false, "[a*/b]", "@a__b", "a* /b"},
    {"**/*/", false, "[**/*/]", "@_____", "** / * /"},
    {"x/*y", false, "[x/*y]", "@x__y", "x/ *y"},
    {"Stra\xc3\x9f" "e", false, "[Stra\xc3\x9f" "e]", "@Stra\xc3\x9f" "e", "Stra\xc3\x9f" "e"},
    {"caf\xe9", false, "[caf\xe9]", "@caf_", "caf\xe9"},  // a byte that is no UTF-8
    // White space and format characters of every script become "_";
    // letters and digits of every script stay.
    {"c\xc2\xa0" "d", false, "[c\xc2\xa0" "d]", "@c_d", "c\xc2\xa0" "d"},
    {"e\xe3\x80\x80" "f", false, "[e\xe3\x80\x80" "f]", "@e_f", "e\xe3\x80\x80" "f"},
    {"g\xe2\x80\x8bh", false, "[g\xe2\x80\x8bh]", "@g_h", "g\xe2\x80\x8bh"},
    {"i\xc2\xadj", false, "[i\xc2\xadj]", "@i_j", "i\xc2\xadj"},        // soft hyphen
    {"k\xe2\x80\x94l", false, "[k\xe2\x80\x94l]", "@k_l", "k\xe2\x80\x94l"},  // em dash
    {"\xe9\xa1\xa7\xe5\xae\xa2", false, "[\xe9\xa1\xa7\xe5\xae\xa2]", "@\xe9\xa1\xa7\xe5\xae\xa2", "\xe9\xa1\xa7\xe5\xae\xa2"},
    {"\xd9\xa3x\xe0\xa4\x95\xe0\xa4\xbf", false, "[\xd9\xa3x\xe0\xa4\x95\xe0\xa4\xbf]",
     "@\xd9\xa3x\xe0\xa4\x95\xe0\xa4\xbf", "\xd9\xa3x\xe0\xa4\x95\xe0\xa4\xbf"},  // Arabic digit, Devanagari mark
    {"", false, "", "@", ""},
    {k128, true, k128, "@" + k128, k128},
    {k129, false, "[" + k129 + "]", "@" + k129, k129},
    {"1st", false, "[1st]", "@1st", "1st"},
    {"@x", false, "[@x]", "@@x", "@x"},
    {"#tmp", false, "[#tmp]", "@#tmp", "#tmp"},
    {"$x", false, "[$x]", "@$x", "$x"},
    {"a\tb\"c-d", false, "[a\tb\"c-d]", "@a_b_c_d", "a\tb\"c-d"},
};

TEST(Names, EachNameInEachPosition) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE("name \"" + c.name + "\"");
    EXPECT_EQ(IsPlainName(c.name), c.plain);
    EXPECT_EQ(SqlIdentifier(c.name), c.identifier);
    EXPECT_EQ(ParameterName(c.name), c.parameter);
    EXPECT_EQ(CommentText(c.name), c.comment);
  }
}

// Near misses matter as much as hits: one letter too few or too many, a trailing space, a leading
// digit or underscore. The longest word listed is also tried with an "S" added. "GO" is expected
// to be unreserved, since it separates batches for the client tools and is not a word of the
// language.
TEST(Names, ReservedWordsMatchWholeWordsInAnyCase) {
  struct Case {
    const char* word;
    bool reserved;
  } cases[] = {
      {"ADD", true},         {"add", true},           {"WriteText", true},   {"SEMANTICSIMILARITYDETAILSTABLE", true},
      {"IDENTITYCOL", true}, {"IDENTITY_INSERT", true}, {"TRY_CONVERT", true}, {"AD", false},
      {"ADDS", false},       {"WRITETEXTS", false},   {"", false},           {"GO", false},
      {"Name", false},       {"LINENO ", false},      {"\xc4" "DD", false},   {"use", true},
      {"VIEW", true},        {"Zone", false},         {"_SELECT", false},    {"1ADD", false},
      {"SEMANTICSIMILARITYDETAILSTABLES", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsReservedWord(c.word), c.reserved) << c.word;
}

// The prefix and the table name are joined first and quoted afterwards, so the result depends on
// the joined name: "Order" loses its need for brackets as "InsOrder" would, while "ert" gains one
// as "Insert". The literal is then made from the finished identifier by doubling each "'".
TEST(Names, ProcedureNameIsQuotedAsOneName) {
  struct Case {
    // Each row gives the table's name before the prefix, the reverse of the argument order of
    // ProcedureIdentifier.
    const char* shortName;
    const char* prefix;
    std::string identifier;
    std::string literal;  // inside object_id('dbo.%s')
  } cases[] = {
      {"Customer", "Ins", "InsCustomer", "InsCustomer"},
      {"Order", "Upd", "UpdOrder", "UpdOrder"},  // reserved alone, plain with its prefix
      {"1st", "Del", "Del1st", "Del1st"},
      {"ert", "Ins", "[Insert]", "[Insert]"},  // the joined name is reserved
      {"ate", "Upd", "[Update]", "[Update]"},
      {"Bob's Bargains", "Ins", "[InsBob's Bargains]", "[InsBob''s Bargains]"},
      {"a]b", "Del", "[Dela]]b]", "[Dela]]b]"},
      {"'", "Upd", "[Upd']", "[Upd'']"},
      {"", "Ins", "Ins", "Ins"},
      {"Bob's Bargains", "Sel", "[SelBob's Bargains]", "[SelBob''s Bargains]"},
      {"ect", "Sel", "[Select]", "[Select]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + c.shortName);
    const std::string identifier = ProcedureIdentifier(c.prefix, c.shortName);
    EXPECT_EQ(identifier, c.identifier);
    EXPECT_EQ(ProcedureNameLiteral(identifier), c.literal);
  }
  // 3 + 125 bytes is the longest plain procedure name.
  EXPECT_EQ(ProcedureIdentifier("Ins", std::string(125, 'x')), "Ins" + std::string(125, 'x'));
  // One byte more makes 3 + 126 = 129. The limit is measured on the joined name, so brackets
  // appear although the table name alone is within it.
  EXPECT_EQ(ProcedureIdentifier("Ins", std::string(126, 'x')), "[Ins" + std::string(126, 'x') + "]");
}

// The four columns need different treatment in one statement. "LineNo" is bracketed as a column
// but not as a parameter, and "a]b" is written [a]]b] on the left of an assignment and @a_b on the
// right.
TEST(Names, ListsQuoteEachColumnAndKeyPiece) {
  TableDefinitions t;
  t.FieldDefs = {Field("OrderID", TFieldType::ftInteger), Field("LineNo", TFieldType::ftInteger),
                 Field("Unit Price", TFieldType::ftCurrency), Field("a]b", TFieldType::ftString, 5)};
  t.IndexDefs = {Index("PK", {"OrderID", "LineNo"}, ixPrimary)};
  EXPECT_EQ(ColumnList(t), "[Unit Price], [a]]b]");
  EXPECT_EQ(ValueList(t), "@Unit_Price, @a_b");
  EXPECT_EQ(SetList(t), "[Unit Price] = @Unit_Price, [a]]b] = @a_b");
  EXPECT_EQ(SelectList(t), "OrderID, [LineNo], [Unit Price], [a]]b]");
  EXPECT_EQ(WhereCondition(t), "OrderID = @OrderID and [LineNo] = @LineNo");
  EXPECT_EQ(ParamList(t, ProcedureKind::pkDelete, ProcedureOptions{}), "  @OrderID int,\r\n  @LineNo int");
}

// The apostrophe in the table name is doubled only inside the object_id literal and stays single
// in the drop, create, statement and grant lines. The parameter @Deal_ must be spelt alike where
// it is declared and where it is used. ID is missing from the insert because key fields are left
// out by default.
TEST(Names, WholeBlockForAQuotedTable) {
  TableDefinitions t;
  t.FieldDefs = {Field("ID", TFieldType::ftInteger), Field("Deal%", TFieldType::ftString, 20)};
  t.Owner = "dbo";
  t.Table = "Bob's Bargains";
  t.IndexDefs = {Index("PK", {"ID"}, ixPrimary | ixUnique)};
  TextScript script;
  WriteProcedureBlock(script, t, ProcedureOptions{}, "UserGroup");
  const char* const expected =
      "\r\n"
      "/* Bob's Bargains procedures */\r\n"
      "\r\n"
      "if object_id('dbo.[InsBob''s Bargains]') is not null\r\n"
      "  drop procedure dbo.[InsBob's Bargains]\r\n"
      "go\r\n"
      "\r\n"
      "create procedure [InsBob's Bargains]\r\n"
      "  @Deal_ varchar(20)\r\n"
      "as\r\n"
      "  insert into [Bob's Bargains] ([Deal%])\r\n"
      "  values (@Deal_)\r\n"
      "\r\n"
      "  return @@identity\r\n"
      "go\r\n"
      "\r\n"
      "grant execute on [InsBob's Bargains] to UserGroup\r\n"
      "go\r\n"
      "\r\n"
      "if object_id('dbo.[UpdBob''s Bargains]') is not null\r\n"
      "  drop procedure dbo.[UpdBob's Bargains]\r\n"
      "go\r\n"
      "\r\n"
      "create procedure [UpdBob's Bargains]\r\n"
      "  @ID int,\r\n"
      "  @Deal_ varchar(20)\r\n"
      "as\r\n"
      "  update [Bob's Bargains]\r\n"
      "     set [Deal%] = @Deal_\r\n"
      "   where ID = @ID\r\n"
      "go\r\n"
      "\r\n"
      "grant execute on [UpdBob's Bargains] to UserGroup\r\n"
      "go\r\n"
      "\r\n"
      "if object_id('dbo.[DelBob''s Bargains]') is not null\r\n"
      "  drop procedure dbo.[DelBob's Bargains]\r\n"
      "go\r\n"
      "\r\n"
      "create procedure [DelBob's Bargains]\r\n"
      "  @ID int\r\n"
      "as\r\n"
      "  delete [Bob's Bargains]\r\n"
      "   where ID = @ID\r\n"
      "go\r\n"
      "\r\n"
      "grant execute on [DelBob's Bargains] to UserGroup\r\n"
      "go\r\n";
  EXPECT_EQ(script.Text(), expected);
}

// GroupNameProblem gives an empty text for a group that can be used. Only those groups go on to
// Grantee and to a written block; for a refused one the message alone is checked.
TEST(Names, GroupNamesAreQuotedAsOtherNamesAndRefusedWhenTheyWouldBreakTheLine) {
  const struct {
    std::string group;
    std::string grantee;  // empty: refused
    std::string problem;
  } cases[] = {
      {"UserGroup", "UserGroup", ""},
      {"CORP\\Clerks", "[CORP\\Clerks]", ""},
      {"Sales Staff; public", "[Sales Staff; public]", ""},
      {"select", "[select]", ""},
      {"a]b", "[a]]b]", ""},
      {"", "", "The group name is empty"},
      {"Clerks\ngo", "", "The group name holds a line break"},
      {"x\x01", "", "The group name holds the control character \\x01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    EXPECT_EQ(GroupNameProblem(c.group), c.problem);
    if (c.grantee.empty()) continue;
    EXPECT_EQ(Grantee(c.group), c.grantee);
    TableDefinitions t;
    t.Table = "T";
    t.FieldDefs = {Field("A", TFieldType::ftInteger)};
    TextScript script;
    WriteProcedureBlock(script, t, ProcedureOptions{}, c.group);
    // The line ends on both sides make the match cover the whole grant line, so nothing may follow
    // the grantee. "Sales Staff; public" therefore has to stay one bracketed name.
    EXPECT_NE(script.Text().find("\r\ngrant execute on InsT to " + c.grantee + "\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace quillet
