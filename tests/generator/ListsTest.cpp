#include "generator/Lists.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using fixtures::Customer;
using fixtures::Field;
using fixtures::Index;

TEST(NameInList, ComparesWholePiecesIgnoringAsciiCase) {
  struct Case {
    const char* name;
    const char* list;
    bool in;
  } cases[] = {
      {"id", "ID", true},         {"ID", "ID;", true},          {"Code", "CODEX", false},
      {"NAME", "CustID; Name", false}, {"Name", "CustID;Name", true}, {"b", "a;;b", true},
      {"", "a;", false},          {"", "", true},               {"x", "", false},
      {"\xe9", "\xc9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NameInList(c.name, c.list), c.in) << c.name << " in " << c.list;
}

TEST(Lists, CustomerWithItsKey) {
  const TableDefinitions t = Customer();
  EXPECT_EQ(ColumnList(t), "Name, Credit, Since");
  EXPECT_EQ(ValueList(t), "@Name, @Credit, @Since");
  EXPECT_EQ(SetList(t), "Name = @Name, Credit = @Credit, Since = @Since");
  EXPECT_EQ(SelectList(t), "CustID, Name, Credit, Since");
  EXPECT_EQ(WhereCondition(t), "CustID = @CustID");
}

TEST(Lists, ParameterListsUnderEachOption) {
  const TableDefinitions t = Customer();
  const std::string nonKey = "  @Name varchar(40),\r\n  @Credit numeric(28,4),\r\n  @Since datetime";
  const std::string all = "  @CustID int,\r\n" + nonKey;
  ProcedureOptions defaults;
  EXPECT_EQ(ParamList(t, ProcedureKind::pkInsert, defaults), nonKey);
  EXPECT_EQ(ParamList(t, ProcedureKind::pkUpdate, defaults), all);
  EXPECT_EQ(ParamList(t, ProcedureKind::pkDelete, defaults), "  @CustID int");

  ProcedureOptions keyIn = defaults;
  keyIn.KeyInParams = true;
  EXPECT_EQ(ParamList(t, ProcedureKind::pkInsert, keyIn), all);
  ProcedureOptions keyOut = keyIn;
  keyOut.KeyAsOutput = true;
  EXPECT_EQ(ParamList(t, ProcedureKind::pkInsert, keyOut), "  @CustID int OUTPUT,\r\n" + nonKey);
  EXPECT_EQ(ParamList(t, ProcedureKind::pkUpdate, keyOut), all);
  ProcedureOptions outOnly = defaults;
  outOnly.KeyAsOutput = true;
  EXPECT_EQ(ParamList(t, ProcedureKind::pkInsert, outOnly), nonKey);
  ProcedureOptions wholeDelete = defaults;
  wholeDelete.DeleteByKeyOnly = false;
  EXPECT_EQ(ParamList(t, ProcedureKind::pkDelete, wholeDelete), all);

  // The select procedure takes the key alone under every option, never OUTPUT.
  for (const ProcedureOptions& options : {defaults, keyIn, keyOut, outOnly, wholeDelete})
    EXPECT_EQ(ParamList(t, ProcedureKind::pkSelect, options), "  @CustID int");
}

TEST(Lists, TableWithoutPrimaryKey) {
  TableDefinitions t = Customer("");
  t.IndexDefs = {Index("ByName", "Name", ixUnique)};  // not primary: no key fields
  ProcedureOptions o;
  o.KeyInParams = o.KeyAsOutput = true;
  EXPECT_EQ(ColumnList(t), "CustID, Name, Credit, Since");
  EXPECT_EQ(ParamList(t, ProcedureKind::pkInsert, o).find("OUTPUT"), std::string::npos);
  EXPECT_EQ(ParamList(t, ProcedureKind::pkDelete, ProcedureOptions{}), "");
  EXPECT_EQ(ParamList(t, ProcedureKind::pkSelect, o), "");
  EXPECT_EQ(SelectList(t), "CustID, Name, Credit, Since");
  EXPECT_EQ(WhereCondition(t), "<no primary key>");
}

TEST(Lists, AllKeyTableHasEmptyStatementLists) {
  TableDefinitions t;
  t.FieldDefs = {Field("A", TFieldType::ftInteger), Field("B", TFieldType::ftInteger)};
  t.IndexDefs = {Index("PK", "A;B", ixPrimary)};
  EXPECT_EQ(ColumnList(t), "");
  EXPECT_EQ(ValueList(t), "");
  EXPECT_EQ(SetList(t), "");
  EXPECT_EQ(ParamList(t, ProcedureKind::pkInsert, ProcedureOptions{}), "");
  EXPECT_EQ(SelectList(t), "A, B");
  EXPECT_EQ(ParamList(t, ProcedureKind::pkSelect, ProcedureOptions{}), "  @A int,\r\n  @B int");
  EXPECT_EQ(WhereCondition(t), "A = @A and B = @B");
}

TEST(Lists, KeyNamesKeepTheIndexSpellingAndTheLastPrimaryIndexWins) {
  TableDefinitions t = Customer("CUSTID");
  EXPECT_TRUE(IsKeyField(t, "CustID"));
  EXPECT_EQ(WhereCondition(t), "CUSTID = @CUSTID");
  EXPECT_EQ(ParamList(t, ProcedureKind::pkDelete, ProcedureOptions{}), "  @CustID int");

  t.IndexDefs.push_back(Index("PK2", "Name;Since", ixPrimary));
  EXPECT_TRUE(IsKeyField(t, "CustID"));
  EXPECT_TRUE(IsKeyField(t, "Since"));
  EXPECT_EQ(ColumnList(t), "Credit");
  EXPECT_EQ(WhereCondition(t), "Name = @Name and Since = @Since");
}

TEST(Lists, ExpressionPrimaryIndexMakesNoKeyFieldAndAnEmptyTerm) {
  TableDefinitions t = Customer("");
  t.IndexDefs = {TIndexDef{"PK", "", "upper(Name)", ixPrimary | ixExpression}};
  EXPECT_FALSE(IsKeyField(t, "CustID"));
  EXPECT_EQ(WhereCondition(t), " = @");
  EXPECT_EQ(KeyCondition("A;;B"), "A = @A and  = @ and B = @B");
}

}  // namespace
}  // namespace quillet
