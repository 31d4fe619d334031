#include "generator/Lists.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using fixtures::Customer;
using fixtures::Field;
using fixtures::Index;

TEST(NameInList, ComparesWholeNamesIgnoringAsciiCase) {
  struct Case {
    const char* name;
    std::vector<std::string> list;
    bool in;
  } cases[] = {
      {"id", {"ID"}, true},          {"Code", {"CODEX"}, false},      {"NAME", {"CustID", " Name"}, false},
      {"Name", {"CustID", "Name"}, true}, {"", {"a"}, false},           {"", {""}, true},
      {"x", {}, false},              {"\xe9", {"\xc9"}, false},
      // A name holding ";" is one name: neither of its halves is in the list.
      {"a;b", {"a;b"}, true},        {"a", {"a;b"}, false},           {"b", {"a;b"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(NameInList(c.name, c.list), c.in) << c.name;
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
  t.IndexDefs = {Index("ByName", {"Name"}, ixUnique)};  // not primary: no key fields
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
  t.IndexDefs = {Index("PK", {"A", "B"}, ixPrimary)};
  EXPECT_EQ(ColumnList(t), "");
  EXPECT_EQ(ValueList(t), "");
  EXPECT_EQ(SetList(t), "");
  EXPECT_EQ(ParamList(t, ProcedureKind::pkInsert, ProcedureOptions{}), "");
  EXPECT_EQ(SelectList(t), "A, B");
  EXPECT_EQ(ParamList(t, ProcedureKind::pkSelect, ProcedureOptions{}), "  @A int,\r\n  @B int");
  EXPECT_EQ(WhereCondition(t), "A = @A and B = @B");
}

TEST(Lists, KeyNamesNameTheirFieldsAndTheLastPrimaryIndexWins) {
  // A key named in other letter case stands for its field: the condition
  // names the field's column and the parameter the procedure declares.
  TableDefinitions t = Customer("CUSTID");
  EXPECT_TRUE(IsKeyField(t, "CustID"));
  EXPECT_EQ(WhereCondition(t), "CustID = @CustID");
  EXPECT_EQ(ParamList(t, ProcedureKind::pkDelete, ProcedureOptions{}), "  @CustID int");

  t.IndexDefs.push_back(Index("PK2", {"Name", "Since"}, ixPrimary));
  EXPECT_TRUE(IsKeyField(t, "CustID"));
  EXPECT_TRUE(IsKeyField(t, "Since"));
  EXPECT_EQ(ColumnList(t), "Credit");
  EXPECT_EQ(WhereCondition(t), "Name = @Name and Since = @Since");
}

TEST(Lists, ExpressionPrimaryIndexMakesNoKeyFieldAndAnEmptyTerm) {
  TableDefinitions t = Customer("");
  t.IndexDefs = {TIndexDef{"PK", {}, "upper(Name)", ixPrimary | ixExpression}};
  EXPECT_FALSE(IsKeyField(t, "CustID"));
  EXPECT_EQ(WhereCondition(t), " = @");
}

// Statements name the server's columns; parameters come from the field
// records' names, one of its own for each field.
TEST(Lists, ColumnsByTheirOwnNamesAndParametersOfTheirOwn) {
  TableDefinitions t;
  t.Table = "cases";
  const auto field = [](std::string name, std::string column) {
    TFieldDef f = Field(std::move(name), TFieldType::ftInteger);
    f.Column = std::move(column);
    return f;
  };
  // As the catalog names "a", "A", "Ab", "aB" and a key "a;b".
  t.FieldDefs = {field("a;b", "a;b"), field("a", "a"), field("A_1", "A"), field("Ab", "Ab"), field("aB_1", "aB"),
                 field("a b", "a b"), field("a_b", "a_b")};
  t.IndexDefs = {Index("PK", {"a;b"}, ixPrimary)};
  EXPECT_EQ(ParameterNames(t), (std::vector<std::string>{"@a_b", "@a", "@A_1", "@Ab", "@aB_1", "@a_b_1", "@a_b_2"}));
  EXPECT_EQ(ColumnList(t), "a, A, Ab, aB, [a b], a_b");
  EXPECT_EQ(ValueList(t), "@a, @A_1, @Ab, @aB_1, @a_b_1, @a_b_2");
  EXPECT_EQ(SetList(t), "a = @a, A = @A_1, Ab = @Ab, aB = @aB_1, [a b] = @a_b_1, a_b = @a_b_2");
  EXPECT_EQ(WhereCondition(t), "[a;b] = @a_b");
  EXPECT_EQ(ParamList(t, ProcedureKind::pkDelete, ProcedureOptions{}), "  @a_b int");
  // A key that names no field stands for its column and parameter alike.
  EXPECT_EQ(KeyCondition(t, {"gone", "a b"}), "gone = @gone and [a b] = @a_b_1");

  // Names alike only once folded beyond ASCII: the Kelvin sign folds to "k",
  // the long s to "s", each like a plain ASCII name of another column.
  t.FieldDefs = {field("k", "k"), field("\xE2\x84\xAA", "\xE2\x84\xAA"), field("\xC5\xBF", "\xC5\xBF"),
                 field("S", "S")};
  t.IndexDefs = {};
  EXPECT_EQ(ParameterNames(t),
            (std::vector<std::string>{"@k", "@\xE2\x84\xAA_1", "@\xC5\xBF", "@S_1"}));
}

TEST(Lists, DecimalsDeclaredExactlyWhenAsked) {
  TableDefinitions t = Customer();
  t.FieldDefs[2].DecimalPrecision = 38;
  t.FieldDefs[2].DecimalScale = 10;
  ProcedureOptions exact;
  exact.ExactDecimals = true;
  EXPECT_EQ(ParamList(t, ProcedureKind::pkInsert, ProcedureOptions{}),
            "  @Name varchar(40),\r\n  @Credit numeric(28,4),\r\n  @Since datetime");
  EXPECT_EQ(ParamList(t, ProcedureKind::pkInsert, exact),
            "  @Name varchar(40),\r\n  @Credit numeric(38,10),\r\n  @Since datetime");
  // A float column has no declared precision: it keeps the classic type.
  t.FieldDefs[2].DecimalPrecision = 0;
  EXPECT_EQ(ParamList(t, ProcedureKind::pkInsert, exact),
            "  @Name varchar(40),\r\n  @Credit numeric(28,4),\r\n  @Since datetime");
}

}  // namespace
}  // namespace quillet
