#include "generator/ProcedureScript.h"

#include "engine/TableEntry.h"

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
    "if object_id('dbo.InsCustomer') is not null",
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
    "if object_id('dbo.UpdCustomer') is not null",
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
    "if object_id('dbo.DelCustomer') is not null",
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

// The block of the table that entry names, as the catalog would give it:
// owner and table name apart.
std::string Block(const std::string& entry, TableDefinitions defs, const ProcedureOptions& options = {},
                  const std::string& group = "UserGroup") {
  TableEntryParts parts = ParseTableEntry(entry);
  defs.Owner = parts.owner.value_or("");
  defs.Table = parts.table;
  TextScript script;
  WriteProcedureBlock(script, defs, options, group);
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

TEST(ProcedureScript, ScopeIdentityChangesTheReturnOnlyWhileTheIdentityIsReturned) {
  struct Case {
    bool identity, scope;
    std::vector<std::string> lines;
  } cases[] = {
      {true, false, CustomerLines()},
      {true, true, Replaced(CustomerLines(), 15, 1, {"  return scope_identity()"})},
      {false, false, Replaced(CustomerLines(), 14, 2, {})},
      {false, true, Replaced(CustomerLines(), 14, 2, {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "identity " << c.identity << ", scope " << c.scope);
    ProcedureOptions options;
    options.IncludeIdentity = c.identity;
    options.ScopeIdentity = c.scope;
    EXPECT_EQ(Block("dbo.Customer", Customer(), options), Join(c.lines));
  }
}

// The select procedure follows the delete procedure's grant; everything
// before it is the block without the option.
TEST(ProcedureScript, SelectProcedureReadsARowByItsKey) {
  TableDefinitions orderLine;
  orderLine.FieldDefs = {Field("OrderID", TFieldType::ftInteger), Field("LineNo", TFieldType::ftSmallint),
                         Field("Qty", TFieldType::ftInteger)};
  orderLine.IndexDefs = {Index("PK", {"OrderID", "LineNo"}, ixPrimary)};
  TableDefinitions bargains;
  bargains.FieldDefs = {Field("ID", TFieldType::ftInteger), Field("Deal%", TFieldType::ftString, 20)};
  bargains.IndexDefs = {Index("PK", {"ID"}, ixPrimary | ixUnique)};
  TableDefinitions ect;  // "Sel" + "ect" is a reserved word
  ect.FieldDefs = {Field("id", TFieldType::ftInteger), Field("from", TFieldType::ftDate)};
  ect.IndexDefs = {Index("PK", {"id"}, ixPrimary)};
  ProcedureOptions wholeDelete;
  wholeDelete.DeleteByKeyOnly = false;
  ProcedureOptions keyOut;
  keyOut.KeyInParams = keyOut.KeyAsOutput = true;

  struct Case {
    const char* entry;
    TableDefinitions table;
    ProcedureOptions options;
    std::vector<std::string> select;
  } cases[] = {
      {"dbo.Customer", Customer(), {},
       {"", "if object_id('dbo.SelCustomer') is not null", "  drop procedure dbo.SelCustomer", "go", "",
        "create procedure SelCustomer", "  @CustID int", "as", "  select CustID, Name, Credit, Since",
        "    from Customer", "   where CustID = @CustID", "go", "", "grant execute on SelCustomer to UserGroup", "go"}},
      // The key fields alone, whatever the delete and insert options say.
      {"dbo.OrderLine", orderLine, wholeDelete,
       {"", "if object_id('dbo.SelOrderLine') is not null", "  drop procedure dbo.SelOrderLine", "go", "",
        "create procedure SelOrderLine", "  @OrderID int,", "  @LineNo smallint", "as",
        "  select OrderID, [LineNo], Qty", "    from OrderLine", "   where OrderID = @OrderID and [LineNo] = @LineNo",
        "go", "", "grant execute on SelOrderLine to UserGroup", "go"}},
      {"OrderLine", orderLine, keyOut,
       {"", "if object_id('dbo.SelOrderLine') is not null", "  drop procedure dbo.SelOrderLine", "go", "",
        "create procedure SelOrderLine", "  @OrderID int,", "  @LineNo smallint", "as",
        "  select OrderID, [LineNo], Qty", "    from OrderLine", "   where OrderID = @OrderID and [LineNo] = @LineNo",
        "go", "", "grant execute on SelOrderLine to UserGroup", "go"}},
      {"dbo.Customer", Customer(""), {},
       {"", "if object_id('dbo.SelCustomer') is not null", "  drop procedure dbo.SelCustomer", "go", "",
        "create procedure SelCustomer", "", "as", "  select CustID, Name, Credit, Since", "    from Customer",
        "   where <no primary key>", "go", "", "grant execute on SelCustomer to UserGroup", "go"}},
      {"dbo.Bob's Bargains", bargains, {},
       {"", "if object_id('dbo.[SelBob''s Bargains]') is not null", "  drop procedure dbo.[SelBob's Bargains]", "go",
        "", "create procedure [SelBob's Bargains]", "  @ID int", "as", "  select ID, [Deal%]",
        "    from [Bob's Bargains]", "   where ID = @ID", "go", "", "grant execute on [SelBob's Bargains] to UserGroup",
        "go"}},
      {"dbo.ect", ect, {},
       {"", "if object_id('dbo.[Select]') is not null", "  drop procedure dbo.[Select]", "go", "",
        "create procedure [Select]", "  @id int", "as", "  select id, [from]", "    from ect", "   where id = @id",
        "go", "", "grant execute on [Select] to UserGroup", "go"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ProcedureOptions withSelect = c.options;
    withSelect.IncludeSelect = true;
    EXPECT_EQ(Block(c.entry, c.table, withSelect), Block(c.entry, c.table, c.options) + Join(c.select));
  }
  ProcedureOptions select;
  select.IncludeSelect = true;
  EXPECT_EQ(Block("dbo.Customer", Customer(), select), Join(CustomerLines()) + Join(cases[0].select));
  EXPECT_EQ(CustomerLines().size() + cases[0].select.size(), 67u);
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
  t.IndexDefs = {Index("PK", {"A"}, ixPrimary)};
  const std::string block = Block("T", t, {}, "");
  EXPECT_NE(block.find("\r\ncreate procedure InsT\r\n\r\nas\r\n  insert into T ()\r\n  values ()\r\n"), std::string::npos);
  EXPECT_NE(block.find("\r\n     set \r\n"), std::string::npos);
  EXPECT_NE(block.find("\r\ngrant execute on DelT to \r\ngo\r\n"), std::string::npos);
}

// The procedures are named after the table the catalog gave, full stops
// and all: never after a piece of the entry text.
TEST(ProcedureScript, ATableNameWithAFullStopIsOneName) {
  TableDefinitions t = Customer();
  t.Owner = "";
  t.Table = "archive.Customer";
  TextScript script;
  WriteProcedureBlock(script, t, {}, "UserGroup");
  for (const char* line : {"create procedure [Insarchive.Customer]", "  insert into [archive.Customer] (Name, Credit, Since)",
                           "  delete [archive.Customer]", "grant execute on [Delarchive.Customer] to UserGroup"})
    EXPECT_NE(script.Text().find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
  EXPECT_EQ(script.Text().find("InsCustomer"), std::string::npos);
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
  WriteProcedureBlock(script, Customer(), {}, "UserGroup");
  WriteProcedureBlock(script, Customer(), {}, "UserGroup");
  EXPECT_EQ(script.Text(), Join(CustomerLines()) + Join(CustomerLines()));
  EXPECT_NE(script.Text().find("go\r\n\r\n/* Customer"), std::string::npos);
}

}  // namespace
}  // namespace quillet
