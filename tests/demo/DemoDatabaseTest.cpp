// The demo database the build makes, opened through the alias file the build
// writes, gives the records each of its tables is there to show.
#include "catalog/Catalog.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quillet {
namespace {

using T = TFieldType;

// Lines of text let whole lists be compared at once, so a missing, extra or misplaced field or
// index fails as surely as a wrong one.
struct ExpectedTable {
  std::vector<std::string> fields;   // "Name type size"
  std::vector<std::string> indexes;  // "Fields options", in the database's order
};

// The type is written as its enum number, which is what a failure prints. A field given no size
// here is expected to report 0: Name, a string of 40, ends in 40, while Credit, a float, ends in
// 0.
std::string FieldLine(const std::string& name, T type, int size = 0) {
  return name + " " + std::to_string(static_cast<int>(type)) + " " + std::to_string(size);
}

// The options are the number of the combined flags, so an index with one flag too few or too many
// gives a different line.
std::string IndexLine(const std::string& fields, TIndexOptions options) {
  return fields + " " + std::to_string(static_cast<int>(options));
}

TEST(DemoDatabase, TheDemoAliasOpensTheBundledDatabase) {
  const Engine engine(QUILLET_DEMO_ALIASES);
  std::vector<std::string> aliases;
  GetAliasNames(engine, aliases);
  // Asserted, not merely expected, because front() on an empty vector is undefined.
  ASSERT_FALSE(aliases.empty());
  EXPECT_EQ(aliases.front(), "Demo");

  const std::unique_ptr<Connection> connection = engine.Connect("Demo", "", "");
  std::vector<std::string> tables;
  // The comparison takes in the order of the names, which is not alphabetical: Orders comes before
  // OrderLine.
  GetTableNames(*connection, "*.*", true, false, tables);
  EXPECT_EQ(tables, (std::vector<std::string>{"Customer", "Orders", "OrderLine", "Product", "Category",
                                              "ProductCategory", "AuditLog", "Document"}));

  // A primary key must carry both flags; the plain index on Orders.CustID is expected with 0, and
  // the one on Product.Code with ixUnique alone.
  const TIndexOptions pk = ixPrimary | ixUnique;
  // The map is walked by table name, so the tables load in another order than they are listed;
  // each load stands on its own. AuditLog has an empty index list, which checks that a table
  // without a key reports none.
  const std::map<std::string, ExpectedTable> expected = {
      {"Customer",
       {{FieldLine("CustID", T::ftInteger), FieldLine("Name", T::ftString, 40), FieldLine("Credit", T::ftFloat),
         FieldLine("Since", T::ftDateTime)},
        {IndexLine("CustID", pk)}}},
      {"Orders",
       {{FieldLine("OrderID", T::ftInteger), FieldLine("CustID", T::ftInteger), FieldLine("OrderDate", T::ftDate),
         FieldLine("Total", T::ftFloat), FieldLine("Note", T::ftMemo)},
        {IndexLine("OrderID", pk), IndexLine("CustID", 0)}}},
      {"OrderLine",
       {{FieldLine("OrderID", T::ftInteger), FieldLine("LineNo", T::ftSmallint), FieldLine("ProductID", T::ftInteger),
         FieldLine("Quantity", T::ftInteger), FieldLine("Price", T::ftCurrency)},
        {IndexLine("OrderID;LineNo", pk)}}},
      {"Product",
       {{FieldLine("ProductID", T::ftInteger), FieldLine("Code", T::ftString, 8),
         FieldLine("Description", T::ftWideString, 100), FieldLine("ListPrice", T::ftFloat),
         FieldLine("Available", T::ftBoolean), FieldLine("Checksum", T::ftVarBytes, 32),
         FieldLine("Picture", T::ftBlob)},
        {IndexLine("ProductID", pk), IndexLine("Code", ixUnique)}}},
      {"Category", {{FieldLine("CategoryID", T::ftInteger), FieldLine("Name", T::ftString, 30)}, {IndexLine("CategoryID", pk)}}},
      {"ProductCategory",
       {{FieldLine("ProductID", T::ftInteger), FieldLine("CategoryID", T::ftInteger)},
        {IndexLine("ProductID;CategoryID", pk)}}},
      {"AuditLog",
       {{FieldLine("LoggedAt", T::ftDateTime), FieldLine("UserName", T::ftString, 30),
         FieldLine("Action", T::ftString, 200), FieldLine("Detail", T::ftMemo)},
        {}}},
      {"Document", {{FieldLine("DocID", T::ftInteger), FieldLine("Title", T::ftString, 80)}, {IndexLine("DocID", pk)}}},
  };
  for (const auto& [name, want] : expected) {
    SCOPED_TRACE(name);
    const TableDefinitions table = LoadTable(*connection, name);
    std::vector<std::string> fields, indexes;
    for (const TFieldDef& f : table.FieldDefs) fields.push_back(FieldLine(f.Name, f.DataType, f.Size));
    // FieldsText joins the fields of a composite index with semicolons, as in OrderID;LineNo, so
    // the order of the key's columns is checked too.
    for (const TIndexDef& i : table.IndexDefs) indexes.push_back(IndexLine(FieldsText(i), i.Options));
    EXPECT_EQ(fields, want.fields);
    EXPECT_EQ(indexes, want.indexes);
  }
}

}  // namespace
}  // namespace quillet
