#include "generator/ProcedureScript.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using fixtures::Customer;
using fixtures::Field;
using fixtures::Index;

// The Customer block with default options and group "UserGroup", one line per
// element; every line ends with CR LF in the script.
const char* const kCustomerBlock[] = {
    "",
    "/* Customer procedures */",
    "",
    "if object_id('dbo.InsCustomer') <> NULL",
    "  drop procedure dbo.InsCustomer",
    "go",
    "",
    "create procedure InsCustomer",
    "  @Name varchar(40),",
    "  @Credit numeric(28,4),",
    "  @Since datetime",
    "as",
    "  insert into Customer (Name, Credit, Since)",
    "  values (@Name, @Credit, @Since)",
    "",
    "  return @@identity",
    "go",
    "",
    "grant execute on InsCustomer to UserGroup",
    "go",
    "",
    "if object_id('dbo.UpdCustomer') <> NULL",
    "  drop procedure dbo.UpdCustomer",
    "go",
    "",
    "create procedure UpdCustomer",
    "  @CustID int,",
    "  @Name varchar(40),",
    "  @Credit numeric(28,4),",
    "  @Since datetime",
    "as",
    "  update Customer",
    "     set Name = @Name, Credit = @Credit, Since = @Since",
    "   where CustID = @CustID",
    "go",
    "",
    "grant execute on UpdCustomer to UserGroup",
    "go",
    "",
    "if object_id('dbo.DelCustomer') <> NULL",
    "  drop procedure dbo.DelCustomer",
    "go",
    "",
    "create procedure DelCustomer",
    "  @CustID int",
    "as",
    "  delete Customer",
    "   where CustID = @CustID",
    "go",
    "",
    "grant execute on DelCustomer to UserGroup",
    "go",
};

std::vector<std::string> CustomerLines() { return {std::begin(kCustomerBlock), std::end(kCustomerBlock)}; }

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Block(const std::string& table, const TableDefinitions& defs, const ProcedureOptions& options = {},
                  const std::string& group = "UserGroup") {
  TextScript script;
  WriteProcedureBlock(script, table, defs, options, group);
  return script.Text();
}

// Replaces the line at index `at` (counted in the default block) by others.
std::vector<std::string> Replaced(std::vector<std::string> lines, std::size_t at, std::size_t count,
                                  std::vector<std::string> by) {
  lines.erase(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + count));
  lines.insert(lines.begin() + static_cast<long>(at), by.begin(), by.end());
  return lines;
}

TEST(ProcedureScript, WorkedExampleByteForByte) {
  const std::string block = Block("dbo.Customer", Customer());
  EXPECT_EQ(block, Join(CustomerLines()));
  EXPECT_EQ(CustomerLines().size(), 52u);
  EXPECT_EQ(Block("Customer", Customer()), block);
}

TEST(ProcedureScript, EachOptionChangesOnlyItsLines) {
  ProcedureOptions noIdentity;
  noIdentity.IncludeIdentity = false;
  EXPECT_EQ(Block("dbo.Customer", Customer(), noIdentity), Join(Replaced(CustomerLines(), 14, 2, {})));

  ProcedureOptions keyIn;
  keyIn.KeyInParams = true;
  EXPECT_EQ(Block("dbo.Customer", Customer(), keyIn), Join(Replaced(CustomerLines(), 8, 0, {"  @CustID int,"})));

  ProcedureOptions keyOut = keyIn;
  keyOut.KeyAsOutput = true;
  EXPECT_EQ(Block("dbo.Customer", Customer(), keyOut),
            Join(Replaced(CustomerLines(), 8, 0, {"  @CustID int OUTPUT,"})));

  ProcedureOptions outOnly;
  outOnly.KeyAsOutput = true;
  EXPECT_EQ(Block("dbo.Customer", Customer(), outOnly), Join(CustomerLines()));

  ProcedureOptions wholeDelete;
  wholeDelete.DeleteByKeyOnly = false;
  EXPECT_EQ(Block("dbo.Customer", Customer(), wholeDelete),
            Join(Replaced(CustomerLines(), 44, 1,
                          {"  @CustID int,", "  @Name varchar(40),", "  @Credit numeric(28,4),", "  @Since datetime"})));
}

TEST(ProcedureScript, TableWithoutPrimaryKey) {
  std::vector<std::string> lines = CustomerLines();
  lines = Replaced(lines, 47, 1, {"   where <no primary key>"});
  lines = Replaced(lines, 44, 1, {""});
  lines = Replaced(lines, 33, 1, {"   where <no primary key>"});
  lines = Replaced(lines, 32, 1, {"     set CustID = @CustID, Name = @Name, Credit = @Credit, Since = @Since"});
  lines = Replaced(lines, 12, 2,
                   {"  insert into Customer (CustID, Name, Credit, Since)", "  values (@CustID, @Name, @Credit, @Since)"});
  lines = Replaced(lines, 8, 0, {"  @CustID int,"});
  EXPECT_EQ(Block("dbo.Customer", Customer("")), Join(lines));
}

TEST(ProcedureScript, AllKeyTableAndEmptyGroupLeaveTheirBlanks) {
  TableDefinitions t;
  t.FieldDefs = {Field("A", TFieldType::ftInteger)};
  t.IndexDefs = {Index("PK", "A", ixPrimary)};
  const std::string block = Block("T", t, {}, "");
  EXPECT_NE(block.find("\r\ncreate procedure InsT\r\n\r\nas\r\n  insert into T ()\r\n  values ()\r\n"), std::string::npos);
  EXPECT_NE(block.find("\r\n     set \r\n"), std::string::npos);
  EXPECT_NE(block.find("\r\ngrant execute on DelT to \r\ngo\r\n"), std::string::npos);
}

TEST(ProcedureScript, ShortNameDropsOnlyUpToTheFirstDot) {
  EXPECT_EQ(ShortTableName("dbo.Customer"), "Customer");
  EXPECT_EQ(ShortTableName("Customer"), "Customer");
  EXPECT_EQ(ShortTableName("a.b.c"), "b.c");
  EXPECT_EQ(ShortTableName(".x"), "x");
}

TEST(ProcedureScript, FormattedLinesCopyArgumentsUnchanged) {
  TextScript script;
  script.AddFormattedLine("grant %s to %s", {"a%sb", "50%"});
  script.AddFormattedLine("%s", {"  x,\r\n  y"});
  script.AddBlankLine();
  EXPECT_EQ(script.Text(), "grant a%sb to 50%\r\n  x,\r\n  y\r\n\r\n");
}

TEST(ProcedureScript, SecondBlockFollowsTheFirstsLastGo) {
  TextScript script;
  WriteProcedureBlock(script, "dbo.Customer", Customer(), {}, "UserGroup");
  WriteProcedureBlock(script, "dbo.Customer", Customer(), {}, "UserGroup");
  EXPECT_EQ(script.Text(), Join(CustomerLines()) + Join(CustomerLines()));
  EXPECT_NE(script.Text().find("go\r\n\r\n/* Customer"), std::string::npos);
}

}  // namespace
}  // namespace quillet
