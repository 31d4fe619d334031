/*
 * Compares the generated stored procedure scripts with expected text, down to spaces and line
 * ends. The worked example for the Customer table is held as a list of lines, and many tests
 * derive their expectation from it by replacing lines at known positions. Block generates the
 * actual text from a table entry, definitions, options and a group, and Join turns expected lines
 * into the same form. Further tests cover the select procedure, the script styles, schema names,
 * the nocount line and the row version check, and the last ones exercise the script buffer itself.
 */
#include "generator/ProcedureScript.h"

#include "engine/TableEntry.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Gives each caller a fresh copy, so a test can edit the lines freely. The positions used with
// Replaced count from 0: the insert's parameters are at 8 to 10, its return at 15, the update's
// set at 32 and the delete's parameter at 44.
std::vector<std::string> CustomerLines() { return {std::begin(kCustomerBlock), std::end(kCustomerBlock)}; }

// Every line gets its CR LF, the last one too, and no lines give an empty text. Two joined lists
// can therefore be put one after the other with "+" and read as one script.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The block of the table that entry names, as the catalog would give it:
// owner and table name apart.
std::string Block(const std::string& entry, TableDefinitions defs, const ProcedureOptions& options = {},
                  const std::string& group = "UserGroup") {
  // The entry decides the owner and the table name, overwriting whatever the definitions carried;
  // defs is a copy, so the caller's table keeps its own. An entry without an owner, such as
  // "Customer", leaves the owner empty, even though the Customer fixture sets "dbo".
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
  // Removes count lines and then puts the new ones in the same place. A count of 0 only inserts,
  // and an empty list only removes. The position is worked out again for the insert because erase
  // invalidates iterators from that point on. The range from at to at + count must lie within the
  // lines.
  lines.erase(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + count));
  lines.insert(lines.begin() + static_cast<long>(at), by.begin(), by.end());
  return lines;
}

// The base for the other tests: if the expected lines change, the positions passed to Replaced
// elsewhere must change with them. The count of 52 catches a line added or lost in the list.
TEST(ProcedureScript, WorkedExampleByteForByte) {
  const std::string block = Block("dbo.Customer", Customer());
  EXPECT_EQ(block, Join(CustomerLines()));
  EXPECT_EQ(CustomerLines().size(), 52u);
  // In the classic style with default options the owner does not appear in a block, so an entry
  // without one gives the same text.
  EXPECT_EQ(Block("Customer", Customer()), block);
}

// Each option is compared with the whole default block after a small edit, so a change that leaks
// into another procedure fails as well.
TEST(ProcedureScript, EachOptionChangesOnlyItsLines) {
  ProcedureOptions noIdentity;
  noIdentity.IncludeIdentity = false;
  EXPECT_EQ(Block("dbo.Customer", Customer(), noIdentity), Join(Replaced(CustomerLines(), 14, 2, {})));

  ProcedureOptions keyIn;
  keyIn.KeyInParams = true;
  // A count of 0 inserts the key in front of @Name and leaves the other parameters in place. The
  // insert statement itself still leaves CustID out.
  EXPECT_EQ(Block("dbo.Customer", Customer(), keyIn), Join(Replaced(CustomerLines(), 8, 0, {"  @CustID int,"})));

  ProcedureOptions keyOut = keyIn;
  keyOut.KeyAsOutput = true;
  EXPECT_EQ(Block("dbo.Customer", Customer(), keyOut),
            Join(Replaced(CustomerLines(), 8, 0, {"  @CustID int OUTPUT,"})));

  ProcedureOptions outOnly;
  outOnly.KeyAsOutput = true;
  // KeyAsOutput only marks a key parameter that the insert already declares. Without KeyInParams
  // there is none to mark, and the block stays at its default.
  EXPECT_EQ(Block("dbo.Customer", Customer(), outOnly), Join(CustomerLines()));

  ProcedureOptions wholeDelete;
  wholeDelete.DeleteByKeyOnly = false;
  // Only the parameter line at 44 grows, into four lines. The delete's where clause still uses the
  // key alone.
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
  // A key of two fields, one of them the reserved word LineNo, shows the condition joined with
  // "and" and brackets used for the column but not for its parameter.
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
  // These options change the insert's key parameter to OUTPUT. The expected select for this table
  // is the same as under wholeDelete, which shows that neither option reaches it.
  keyOut.KeyInParams = keyOut.KeyAsOutput = true;

  struct Case {
    const char* entry;
    TableDefinitions table;
    ProcedureOptions options;
    // Only the lines the option adds, starting with the blank line that separates them from the
    // delete's grant.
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
    // The block without the option serves as the expected beginning, so each row needs to spell
    // out nothing but the select procedure. This also proves that the option leaves the first
    // three procedures as they were.
    EXPECT_EQ(Block(c.entry, c.table, withSelect), Block(c.entry, c.table, c.options) + Join(c.select));
  }
  ProcedureOptions select;
  select.IncludeSelect = true;
  // The loop compares two generated blocks with each other; here the beginning is the fixed worked
  // example instead. The sizes add up as 52 + 15 = 67 lines.
  EXPECT_EQ(Block("dbo.Customer", Customer(), select), Join(CustomerLines()) + Join(cases[0].select));
  EXPECT_EQ(CustomerLines().size() + cases[0].select.size(), 67u);
}

// With no key, CustID is an ordinary column: the insert takes it and the update sets it. The
// delete is left with no parameters, which shows as an empty line, and both conditions hold the
// placeholder text.
TEST(ProcedureScript, TableWithoutPrimaryKey) {
  std::vector<std::string> lines = CustomerLines();
  // The edits run from the end of the block to its start, at 47, 44, 33, 32, 12 and 8. Line counts
  // may change at one position without moving those still to come; the insertion at 8 would shift
  // all the others if it came first.
  lines = Replaced(lines, 47, 1, {"   where <no primary key>"});
  lines = Replaced(lines, 44, 1, {""});
  lines = Replaced(lines, 33, 1, {"   where <no primary key>"});
  lines = Replaced(lines, 32, 1, {"     set CustID = @CustID, Name = @Name, Credit = @Credit, Since = @Since"});
  lines = Replaced(lines, 12, 2,
                   {"  insert into Customer (CustID, Name, Credit, Since)", "  values (@CustID, @Name, @Credit, @Since)"});
  // Only the insert needs the extra parameter line. The update declares CustID by default, as its
  // key, so its parameters are the same with or without one.
  lines = Replaced(lines, 8, 0, {"  @CustID int,"});
  EXPECT_EQ(Block("dbo.Customer", Customer("")), Join(lines));
}

// The table's single column is its key, so there is nothing to insert or set. The lists come out
// empty while the text around them stays: "()" after the table and after values, a blank line for
// the parameters, and "set " with its trailing space.
TEST(ProcedureScript, AllKeyTableAndEmptyGroupLeaveTheirBlanks) {
  TableDefinitions t;
  t.FieldDefs = {Field("A", TFieldType::ftInteger)};
  t.IndexDefs = {Index("PK", {"A"}, ixPrimary)};
  const std::string block = Block("T", t, {}, "");
  EXPECT_NE(block.find("\r\ncreate procedure InsT\r\n\r\nas\r\n  insert into T ()\r\n  values ()\r\n"), std::string::npos);
  EXPECT_NE(block.find("\r\n     set \r\n"), std::string::npos);
  // An empty group is written as it is, leaving "to " with nothing after it. WriteProcedureBlock
  // puts no message of its own in the script.
  EXPECT_NE(block.find("\r\ngrant execute on DelT to \r\ngo\r\n"), std::string::npos);
}

// The procedures are named after the table the catalog gave, full stops
// and all: never after a piece of the entry text.
TEST(ProcedureScript, ATableNameWithAFullStopIsOneName) {
  // The definitions are filled in directly rather than through Block, which would parse an entry
  // text and take the full stop as the mark between owner and table.
  TableDefinitions t = Customer();
  t.Owner = "";
  t.Table = "archive.Customer";
  TextScript script;
  WriteProcedureBlock(script, t, {}, "UserGroup");
  for (const char* line : {"create procedure [Insarchive.Customer]", "  insert into [archive.Customer] (Name, Credit, Since)",
                           "  delete [archive.Customer]", "grant execute on [Delarchive.Customer] to UserGroup"})
    EXPECT_NE(script.Text().find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
  // The name after the full stop must not be used alone, neither for a procedure nor in any other
  // line.
  EXPECT_EQ(script.Text().find("InsCustomer"), std::string::npos);
}

// The worked example in the two styles that keep a procedure's grants: the
// statements stay, only the lines that make each procedure exist change.
TEST(ProcedureScript, WorkedExampleInTheStylesThatKeepGrants) {
  // Turns the classic lines into the lines of another style, one procedure at a time. Each pass
  // looks its lines up by text and not by position, because the earlier passes have already
  // shortened the list.
  const auto styled = [](std::vector<std::string> lines, ScriptStyle style) {
    for (const char* prefix : {"Ins", "Upd", "Del"}) {
      const std::string name = std::string(prefix) + "Customer";
      const auto test = std::find(lines.begin(), lines.end(), "if object_id('dbo." + name + "') is not null");
      const std::size_t at = static_cast<std::size_t>(test - lines.begin());
      // The five lines replaced run from the existence test through the drop, "go" and blank line
      // to the create line. CreateOrAlter puts one line in their place and CreateThenAlter four;
      // the parameters and body that follow are untouched.
      lines = style == ScriptStyle::CreateOrAlter
                  ? Replaced(lines, at, 5, {"create or alter procedure dbo." + name})
                  : Replaced(lines, at, 5,
                             {"if object_id(N'dbo." + name + "', N'P') is null exec(N'create procedure dbo." + name +
                                  " as return 0')",
                              "go", "", "alter procedure dbo." + name});
      *std::find(lines.begin(), lines.end(), "grant execute on " + name + " to UserGroup") =
          "grant execute on dbo." + name + " to UserGroup";
    }
    return lines;
  };
  ProcedureOptions alter;
  alter.Style = ScriptStyle::CreateOrAlter;
  const std::string createOrAlter = Block("dbo.Customer", Customer(), alter);
  EXPECT_EQ(createOrAlter, Join(styled(CustomerLines(), ScriptStyle::CreateOrAlter)));
  // Dropping a procedure also drops the permissions granted on it, so a style that keeps grants
  // must contain no drop. CreateOrAlter needs no existence test either.
  EXPECT_EQ(createOrAlter.find("drop procedure"), std::string::npos);
  EXPECT_EQ(createOrAlter.find("object_id"), std::string::npos);
  // A result of 0 means that the block begins with this text, so the comment line and the first
  // header are checked against literal text and not only through styled.
  EXPECT_EQ(createOrAlter.find("\r\n/* Customer procedures */\r\n\r\ncreate or alter procedure dbo.InsCustomer\r\n"
                               "  @Name varchar(40),\r\n"),
            0u);

  ProcedureOptions stub;
  stub.Style = ScriptStyle::CreateThenAlter;
  const std::string createThenAlter = Block("dbo.Customer", Customer(), stub);
  EXPECT_EQ(createThenAlter, Join(styled(CustomerLines(), ScriptStyle::CreateThenAlter)));
  // The stub is created inside exec because create procedure must be the first statement of its
  // batch and cannot follow an if. The "go" after it lets alter procedure open a batch of its own.
  // The N'P' argument limits the test to procedures.
  EXPECT_NE(createThenAlter.find("\r\nif object_id(N'dbo.UpdCustomer', N'P') is null exec(N'create procedure "
                                 "dbo.UpdCustomer as return 0')\r\ngo\r\n\r\nalter procedure dbo.UpdCustomer\r\n"
                                 "  @CustID int,\r\n"),
            std::string::npos);
  EXPECT_EQ(createThenAlter.find("drop procedure"), std::string::npos);
}

// Each style, with procedures in dbo or in the table's own schema, names one
// procedure the same way in every line that names it: the existence test,
// the drop or the stub, the create or alter, and the grant. Names with "'"
// and "]" stay whole inside brackets and inside string literals.
TEST(ProcedureScript, EveryStyleNamesOneProcedureInEveryLine) {
  TableDefinitions bargains;
  bargains.FieldDefs = {Field("ID", TFieldType::ftInteger), Field("Deal%", TFieldType::ftString, 20)};
  bargains.IndexDefs = {Index("PK", {"ID"}, ixPrimary | ixUnique)};
  struct Case {
    const char* entry;
    TableDefinitions table;
    ScriptStyle style;
    // When true, procedures go into the table's own schema and both parts are bracketed even if
    // plain: [Sales].[InsCustomer]. When false they belong to dbo, with brackets only where a name
    // needs them; the classic style then writes the name without "dbo." in its create and grant
    // lines, the other styles write it in full.
    bool schema;
    std::vector<std::string> head;  // the insert procedure's lines up to its first parameter
    std::string grant;
  } cases[] = {
      {"Sales.Customer", Customer(), ScriptStyle::Classic, true,
       {"if object_id('[Sales].[InsCustomer]') is not null", "  drop procedure [Sales].[InsCustomer]", "go", "",
        "create procedure [Sales].[InsCustomer]"},
       "grant execute on [Sales].[InsCustomer] to UserGroup"},
      // No owner, as on SQLite: dbo.
      {"Customer", Customer(), ScriptStyle::Classic, true,
       {"if object_id('[dbo].[InsCustomer]') is not null", "  drop procedure [dbo].[InsCustomer]", "go", "",
        "create procedure [dbo].[InsCustomer]"},
       "grant execute on [dbo].[InsCustomer] to UserGroup"},
      {"Sales.Customer", Customer(), ScriptStyle::Classic, false,
       {"if object_id('dbo.InsCustomer') is not null", "  drop procedure dbo.InsCustomer", "go", "",
        "create procedure InsCustomer"},
       "grant execute on InsCustomer to UserGroup"},
      {"Sales.Customer", Customer(), ScriptStyle::CreateOrAlter, true,
       {"create or alter procedure [Sales].[InsCustomer]"}, "grant execute on [Sales].[InsCustomer] to UserGroup"},
      {"Sales.Customer", Customer(), ScriptStyle::CreateThenAlter, true,
       {"if object_id(N'[Sales].[InsCustomer]', N'P') is null exec(N'create procedure [Sales].[InsCustomer] as "
        "return 0')",
        "go", "", "alter procedure [Sales].[InsCustomer]"},
       "grant execute on [Sales].[InsCustomer] to UserGroup"},
      {"dbo.Bob's Bargains", bargains, ScriptStyle::CreateOrAlter, false,
       {"create or alter procedure dbo.[InsBob's Bargains]"}, "grant execute on dbo.[InsBob's Bargains] to UserGroup"},
      {"dbo.Bob's Bargains", bargains, ScriptStyle::CreateThenAlter, false,
       {"if object_id(N'dbo.[InsBob''s Bargains]', N'P') is null exec(N'create procedure dbo.[InsBob''s Bargains] "
        "as return 0')",
        "go", "", "alter procedure dbo.[InsBob's Bargains]"},
       "grant execute on dbo.[InsBob's Bargains] to UserGroup"},
      {"\"O'Brien]\".\"a]b\"", bargains, ScriptStyle::CreateThenAlter, true,
       {"if object_id(N'[O''Brien]]].[Insa]]b]', N'P') is null exec(N'create procedure [O''Brien]]].[Insa]]b] as "
        "return 0')",
        "go", "", "alter procedure [O'Brien]]].[Insa]]b]"},
       "grant execute on [O'Brien]]].[Insa]]b] to UserGroup"},
      {"\"O'Brien]\".\"a]b\"", bargains, ScriptStyle::Classic, true,
       {"if object_id('[O''Brien]]].[Insa]]b]') is not null", "  drop procedure [O'Brien]]].[Insa]]b]", "go", "",
        "create procedure [O'Brien]]].[Insa]]b]"},
       "grant execute on [O'Brien]]].[Insa]]b] to UserGroup"},
  };
  // Each row lists the insert procedure only, and the lines of the other two are derived from it.
  // The quoted entry gives the owner O'Brien] and the table a]b: each "]" is doubled inside
  // brackets, and the "'" is doubled as well inside a literal.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.entry << " style " << static_cast<int>(c.style) << " schema " << c.schema);
    ProcedureOptions options;
    options.Style = c.style;
    options.SchemaProcedures = c.schema;
    const std::string block = Block(c.entry, c.table, options);
    // Each of the three procedures opens and is granted the same way.
    for (const char* prefix : {"Ins", "Upd", "Del"}) {
      SCOPED_TRACE(prefix);
      // Swaps each "Ins" for the prefix, so head and grant also serve for the update and delete.
      // The search goes on 3 characters further, past the text just written; without that the
      // prefix "Ins" would be found again forever. The rows must not use "Ins" in any other sense,
      // or that would be renamed too.
      const auto renamed = [prefix](std::string text) {
        for (std::size_t at = text.find("Ins"); at != std::string::npos; at = text.find("Ins", at + 3))
          text.replace(at, 3, prefix);
        return text;
      };
      // The text must start after a blank line and run straight into the first parameter, so no
      // extra line can stand between the header and the parameters. Every table used here has a
      // key, which gives the delete a parameter to match.
      EXPECT_NE(block.find("\r\n\r\n" + renamed(Join(c.head)) + "  @"), std::string::npos) << block;
      // The grant has to be a batch of its own, with "go" before and after it.
      EXPECT_NE(block.find("\r\ngo\r\n\r\n" + renamed(c.grant) + "\r\ngo\r\n"), std::string::npos) << block;
    }
    EXPECT_EQ(block.find("drop procedure") != std::string::npos, c.style == ScriptStyle::Classic);
  }
}

// "set nocount on;" is the first statement of every procedure body, in
// every style; nothing else changes.
TEST(ProcedureScript, NoCountOpensEveryProcedureBody) {
  for (const ScriptStyle style : {ScriptStyle::Classic, ScriptStyle::CreateOrAlter, ScriptStyle::CreateThenAlter}) {
    for (const bool select : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "style " << static_cast<int>(style) << " select " << select);
      ProcedureOptions options;
      options.Style = style;
      options.IncludeSelect = select;
      // The expected text starts as the block without NoCount and gets the line inserted below, so
      // the comparison covers everything else in the block too.
      std::string expected = Block("dbo.Customer", Customer(), options);
      std::size_t bodies = 0;
      // A body starts after a line holding only "as". The stub of CreateThenAlter has its "as
      // return 0" within a longer line and is not matched, so it gets no nocount line.
      for (std::size_t at = expected.find("\r\nas\r\n"); at != std::string::npos;
           at = expected.find("\r\nas\r\n", at + 1)) {
        // The mark "\r\nas\r\n" is 6 characters long, so the new line goes in right after it.
        // Searching on from at + 1 skips the mark just handled.
        expected.insert(at + 6, "  set nocount on;\r\n");
        ++bodies;
      }
      // Guards the loop itself: if the mark were not found, expected would stay unchanged and the
      // reason for the failure would be hard to see. There is one body for each of insert, update
      // and delete, and one more with the select.
      EXPECT_EQ(bodies, select ? 4u : 3u);
      options.NoCount = true;
      EXPECT_EQ(Block("dbo.Customer", Customer(), options), expected);
    }
  }
}

// The update and delete of a table with a row version take it and fail when
// it moved on; the select gives it. A table without one is unchanged.
TEST(ProcedureScript, ConcurrencyCheckUsesTheRowVersion) {
  // Adds two columns that have no field record. Note comes first and is not marked as a row
  // version, so the right column has to be picked by its mark and not by its position; Note must
  // not turn up in any expected line.
  const auto versioned = [](TableDefinitions table, std::string column) {
    table.Undescribed.push_back({"Note", "xml", false});
    table.Undescribed.push_back({std::move(column), "timestamp, filled by the server", true});
    return table;
  };
  TableDefinitions orderLine;
  // This column's parameter is @Row_Ver, the very name the row version Row_Ver would get. The row
  // version therefore takes @Row_Ver_1, and the condition must use that name.
  orderLine.FieldDefs = {Field("OrderID", TFieldType::ftInteger), Field("LineNo", TFieldType::ftSmallint),
                         Field("Row Ver", TFieldType::ftInteger)};
  orderLine.IndexDefs = {Index("PK", {"OrderID", "LineNo"}, ixPrimary)};
  // The check has to come directly after the update or delete, because the next statement would
  // reset @@rowcount. A count of 0 means that no row had both the key and the version passed in.
  // "set nocount on" comes earlier and does not stop the count from being kept.
  const char* const kThrow =
      "  if @@rowcount = 0 throw 50001, N'The row was changed or deleted since it was read.', 1;";
  struct Case {
    const char* entry;
    TableDefinitions table;
    ProcedureOptions options;
    // The insert has no list here, since it is expected to be the same with and without the check
    // and is compared separately. The select returns the row version but does not take it as a
    // parameter.
    std::vector<std::string> update, remove, select;  // the procedures from their parameters to "go"
  } cases[] = {
      {"dbo.Customer", versioned(Customer(), "RowVer"), {},
       {"  @CustID int,", "  @Name varchar(40),", "  @Credit numeric(28,4),", "  @Since datetime,", "  @RowVer binary(8)",
        "as", "  update Customer", "     set Name = @Name, Credit = @Credit, Since = @Since",
        "   where CustID = @CustID and RowVer = @RowVer", kThrow, "go"},
       {"  @CustID int,", "  @RowVer binary(8)", "as", "  delete Customer", "   where CustID = @CustID and RowVer = @RowVer",
        kThrow, "go"},
       {"  @CustID int", "as", "  select CustID, Name, Credit, Since, RowVer", "    from Customer",
        "   where CustID = @CustID", "go"}},
      // A composite key, a row version whose parameter a column has taken
      // already, and nocount: the check follows the change.
      {"dbo.OrderLine", versioned(orderLine, "Row_Ver"), {},
       {"  @OrderID int,", "  @LineNo smallint,", "  @Row_Ver int,", "  @Row_Ver_1 binary(8)", "as",
        "  set nocount on;", "  update OrderLine", "     set [Row Ver] = @Row_Ver",
        "   where OrderID = @OrderID and [LineNo] = @LineNo and Row_Ver = @Row_Ver_1", kThrow, "go"},
       {"  @OrderID int,", "  @LineNo smallint,", "  @Row_Ver_1 binary(8)", "as", "  set nocount on;",
        "  delete OrderLine", "   where OrderID = @OrderID and [LineNo] = @LineNo and Row_Ver = @Row_Ver_1", kThrow,
        "go"},
       {"  @OrderID int,", "  @LineNo smallint", "as", "  set nocount on;", "  select OrderID, [LineNo], [Row Ver], Row_Ver",
        "    from OrderLine", "   where OrderID = @OrderID and [LineNo] = @LineNo", "go"}},
      // A name that needs brackets; the delete declares every column.
      {"dbo.Customer", versioned(Customer(), "row version"), {},
       {"  @CustID int,", "  @Name varchar(40),", "  @Credit numeric(28,4),", "  @Since datetime,",
        "  @row_version binary(8)", "as", "  update Customer", "     set Name = @Name, Credit = @Credit, Since = @Since",
        "   where CustID = @CustID and [row version] = @row_version", kThrow, "go"},
       {"  @CustID int,", "  @Name varchar(40),", "  @Credit numeric(28,4),", "  @Since datetime,",
        "  @row_version binary(8)", "as", "  delete Customer", "   where CustID = @CustID and [row version] = @row_version",
        kThrow, "go"},
       {"  @CustID int", "as", "  select CustID, Name, Credit, Since, [row version]", "    from Customer",
        "   where CustID = @CustID", "go"}},
  };
  // Options that differ from the defaults are set after the table is built. The second row then
  // expects the nocount line ahead of each statement, and the third a delete that declares every
  // column before the row version.
  cases[1].options.NoCount = true;
  cases[2].options.DeleteByKeyOnly = false;
  // The rows are not const, because the loop below sets the style, the select and the check in
  // each row's own options, on top of what the row came with.
  for (Case& c : cases) {
    SCOPED_TRACE(c.entry + std::string(" ") + c.table.Undescribed.back().Name);
    for (const ScriptStyle style : {ScriptStyle::Classic, ScriptStyle::CreateOrAlter, ScriptStyle::CreateThenAlter}) {
      SCOPED_TRACE(static_cast<int>(style));
      c.options.Style = style;
      c.options.IncludeSelect = true;
      c.options.Concurrency = true;
      const std::string block = Block(c.entry, c.table, c.options);
      for (const auto* procedure : {&c.update, &c.remove, &c.select})
        EXPECT_NE(block.find("\r\n" + Join(*procedure)), std::string::npos) << Join(*procedure) << block;
      // The insert is as it was; without the check no procedure takes the
      // row version or checks the row count.
      c.options.Concurrency = false;
      // The same table and options with the check turned off. The type binary(8) appears in these
      // tables only for the row version, so its absence shows that no procedure declares that
      // parameter.
      const std::string unchecked = Block(c.entry, c.table, c.options);
      EXPECT_EQ(unchecked.find("binary(8)"), std::string::npos);
      EXPECT_EQ(unchecked.find("@@rowcount"), std::string::npos);
      // The text up to the first "Upd" holds the heading and the whole insert procedure. The match
      // respects case, so words such as "update" do not end it early.
      EXPECT_EQ(block.substr(0, block.find("Upd")), unchecked.substr(0, unchecked.find("Upd")));
    }
  }
  // A table without a row version is unchanged by the check.
  ProcedureOptions checked;
  // The select is switched on in both blocks so that all four procedures are compared. The table
  // still has the column Note without a field record, which by itself must not bring in the check.
  checked.Concurrency = checked.IncludeSelect = true;
  ProcedureOptions unchecked = checked;
  unchecked.Concurrency = false;
  TableDefinitions other = Customer();
  other.Undescribed.push_back({"Note", "xml", false});
  EXPECT_EQ(Block("dbo.Customer", other, checked), Block("dbo.Customer", other, unchecked));
}

// Arguments are put in once and not scanned again: the "%s" inside "a%sb" stays, and "50%" goes to
// the second place. An argument may hold line breaks of its own, as a parameter list does, and the
// call adds just one CR LF at the end. The blank line is a further CR LF.
TEST(ProcedureScript, FormattedLinesCopyArgumentsUnchanged) {
  TextScript script;
  script.AddFormattedLine("grant %s to %s", {"a%sb", "50%"});
  script.AddFormattedLine("%s", {"  x,\r\n  y"});
  script.AddBlankLine();
  EXPECT_EQ(script.Text(), "grant a%sb to 50%\r\n  x,\r\n  y\r\n\r\n");
}

// A script collects blocks one after another without a separator from the caller. The blank line
// between them is the first line of each block, which is why a block on its own also starts with
// one.
TEST(ProcedureScript, SecondBlockFollowsTheFirstsLastGo) {
  TextScript script;
  WriteProcedureBlock(script, Customer(), {}, "UserGroup");
  WriteProcedureBlock(script, Customer(), {}, "UserGroup");
  EXPECT_EQ(script.Text(), Join(CustomerLines()) + Join(CustomerLines()));
  EXPECT_NE(script.Text().find("go\r\n\r\n/* Customer"), std::string::npos);
}

}  // namespace
}  // namespace quillet
