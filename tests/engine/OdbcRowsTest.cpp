// How the ODBC driver turns catalog rows into a table description: indexes
// grouped from SQLStatistics rows and the primary index found from
// SQLPrimaryKeys. No server needed.
#include "engine/OdbcCatalog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

namespace quillet {
namespace {

using odbc::CatalogRows;
using odbc::PrimaryKeyRow;
using odbc::StatisticsRow;

// The columns differ in name alone, so the expected index texts depend only on where a column
// stands in the table.
ServerColumn Column(const std::string& name) {
  ServerColumn column;
  column.name = name;
  column.typeName = "int4";
  column.odbcDataType = 4;
  column.columnSize = 10;
  return column;
}

// One line an index: name, flags, and the key positions:names.
std::vector<std::string> Indexes(const TableDescription& table) {
  // The order of indexes and of keys is kept, since the cases check both. For example "pk P U
  // 3:OrderID 4:LineNo" is a primary, unique index on the third and fourth columns; position 0
  // marks a key that is no column.
  std::vector<std::string> lines;
  for (const IndexDescription& i : table.indexes) {
    std::ostringstream out;
    out << i.name << (i.primary ? " P" : "") << (i.unique ? " U" : "") << (i.descending ? " D" : "")
        << (i.expression ? " E(" + i.keyExpression + ")" : "");
    for (const IndexKeyColumn& k : i.keys) out << " " << k.position << ":" << k.name;
    lines.push_back(out.str());
  }
  return lines;
}

struct Case {
  std::string what;
  // A row reads index name, non-unique flag, ordinal, column, direction: {"ix_b", true, 2, "ID",
  // "A"} makes ID the second, ascending key of an index that is not unique.
  std::vector<StatisticsRow> statistics;
  // A row reads column, place in the key, key name. The rows may come in any order, as the place
  // decides.
  std::vector<PrimaryKeyRow> primaryKey;
  std::vector<std::string> expected;
};

// GoogleTest finds this by its name and argument type and shows the description for a failed case;
// without it the bytes of the struct would be printed.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// A case's test name: the words of what it shows run together, each
// capitalised ("no index, no key" is NoIndexNoKey).
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  // GoogleTest accepts only letters, digits and underscores in these names and wants each one
  // unique, so two descriptions must not differ in punctuation or spacing alone.
  std::string name;
  bool wordStart = true;
  for (const char c : info.param.what) {
    if (c == '\'') continue;  // "key's" is one word
    // The cast is needed because isalnum is undefined for a negative char. A run of separators
    // such as ", " only sets the flag again, so it starts one new word.
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    wordStart = false;
  }
  return name;
}

class OdbcRowsTest : public ::testing::TestWithParam<Case> {};

TEST_P(OdbcRowsTest, DescribesTheIndexes) {
  CatalogRows rows;
  // The positions in the expected texts follow from this order: ID is 1, Name 2, OrderID 3 and
  // LineNo 4. Changing it means changing the cases.
  rows.columns = {Column("ID"), Column("Name"), Column("OrderID"), Column("LineNo")};
  rows.statistics = GetParam().statistics;
  rows.primaryKey = GetParam().primaryKey;
  EXPECT_EQ(Indexes(odbc::DescribeRows(rows, false)), GetParam().expected);
}

// Together the cases fix how the primary index is found: by the key's name, then as a unique index
// with the key's columns in key order, then with the same columns in another order, and failing
// that as an index made from the key alone and put first. In the last case neither index is
// unique, so one is made. Its name cannot be PRIMARY, which "primary" takes whatever the case, nor
// PRIMARY_1, so it becomes PRIMARY_2.
INSTANTIATE_TEST_SUITE_P(
    Cases, OdbcRowsTest,
    ::testing::Values(
        Case{"no index, no key", {}, {}, {}},
        Case{"key columns out of order are put in ordinal order, groups keep their first appearance",
             {{"ix_b", true, 2, "ID", "A"}, {"ix_a", false, 1, "Name", "A"}, {"ix_b", true, 1, "LineNo", "A"}},
             {},
             {"ix_b 4:LineNo 1:ID", "ix_a U 2:Name"}},
        Case{"one descending column makes the index descending",
             {{"ix", true, 1, "ID", "A"}, {"ix", true, 2, "Name", "D"}},
             {},
             {"ix D 1:ID 2:Name"}},
        Case{"a key that is no column makes an expression index",
             {{"ix", true, 1, "lower(\"Name\")", "A"}, {"ix", true, 2, "ID", "A"}},
             {},
             {"ix E(lower(\"Name\");ID) 0:lower(\"Name\") 1:ID"}},
        Case{"the primary index is the one named by the key",
             {{"pk", false, 1, "OrderID", "A"}, {"pk", false, 2, "LineNo", "A"}, {"other", false, 1, "ID", "A"}},
             {{"LineNo", 2, "pk"}, {"OrderID", 1, "pk"}},
             {"pk P U 3:OrderID 4:LineNo", "other U 1:ID"}},
        Case{"without a usable name, the unique index with the key's columns in key order",
             {{"wrong_order", false, 1, "LineNo", "A"}, {"wrong_order", false, 2, "OrderID", "A"},
              {"not_unique", true, 1, "OrderID", "A"}, {"not_unique", true, 2, "LineNo", "A"},
              {"right", false, 1, "OrderID", "A"}, {"right", false, 2, "LineNo", "A"}},
             {{"OrderID", 1, ""}, {"LineNo", 2, ""}},
             {"wrong_order U 4:LineNo 3:OrderID", "not_unique 3:OrderID 4:LineNo", "right P U 3:OrderID 4:LineNo"}},
        Case{"a key numbered in column order still finds the unique index on its columns",
             {{"ix_name", true, 1, "Name", "A"}, {"autoindex", false, 1, "OrderID", "A"},
              {"autoindex", false, 2, "LineNo", "A"}},
             {{"LineNo", 1, ""}, {"OrderID", 2, ""}},
             {"ix_name 2:Name", "autoindex P U 3:OrderID 4:LineNo"}},
        Case{"a key name no index has falls back on the columns",
             {{"ix_id", false, 1, "ID", "A"}},
             {{"ID", 1, "PK__Customer__1234"}},
             {"ix_id P U 1:ID"}},
        Case{"a key with no index of its own is described from the key alone, first",
             {{"ix_name", true, 1, "Name", "A"}},
             {{"ID", 1, "PK_Customer"}},
             {"PK_Customer P U 1:ID", "ix_name 2:Name"}},
        Case{"an unnamed key alone takes a name no index has, whatever its case",
             {{"primary", true, 1, "Name", "A"}, {"PRIMARY_1", true, 1, "ID", "A"}},
             {{"ID", 1, ""}, {"Name", 2, ""}},
             {"PRIMARY_2 P U 1:ID 2:Name", "primary 2:Name", "PRIMARY_1 1:ID"}}),
    CaseName);

TEST(OdbcRowsColumns, ColumnsKeepTheirOrderAndGoThroughTheTypeMapping) {
  CatalogRows rows;
  ServerColumn text;
  text.name = "Note";
  text.typeName = "varchar";
  text.odbcDataType = 12;
  text.columnSize = 40;
  rows.columns = {Column("ID"), text};
  const TableDescription table = odbc::DescribeRows(rows, false);
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[0].name, "ID");
  EXPECT_EQ(table.columns[1].name, "Note");
  // The expected values come from the mapping function itself, so this test checks that the
  // mapping is applied to each column and stays valid if the mapping's results change.
  const ColumnDescription mapped = MapServerColumn(text, false);
  EXPECT_EQ(table.columns[1].kind, mapped.kind);
  EXPECT_EQ(table.columns[1].units1, mapped.units1);
}

}  // namespace
}  // namespace quillet
