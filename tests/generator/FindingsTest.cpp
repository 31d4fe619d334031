#include "generator/Findings.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using fixtures::Customer;
using fixtures::Field;
using fixtures::Index;
using K = FindingKind;

TableDefinitions With(TableDefinitions t, std::vector<TFieldDef> fields) {
  t.FieldDefs.insert(t.FieldDefs.end(), fields.begin(), fields.end());
  return t;
}

TEST(Findings, EachKindAndACleanTable) {
  TableDefinitions allKey;
  allKey.FieldDefs = {Field("PlaylistId", TFieldType::ftInteger), Field("TrackId", TFieldType::ftInteger)};
  allKey.IndexDefs = {Index("PK", "PlaylistId;TrackId", ixPrimary)};
  TableDefinitions expression = Customer("");
  expression.IndexDefs = {TIndexDef{"PK", "", "upper(Name)", ixPrimary | ixExpression}};
  TableDefinitions undescribed = Customer();
  undescribed.Undescribed = {{"Body", "xml"}};
  TableDefinitions empty;
  empty.Undescribed = {{"Shape", "geography"}};

  struct Case {
    const char* entry;
    TableDefinitions table;
    std::vector<K> kinds;
    std::vector<std::string> messages;
    bool select = false;  // the select procedure is written too
  } cases[] = {
      {"dbo.Customer", Customer(), {}, {}},
      {"dbo.Audit", Customer(""), {K::NoPrimaryKey},
       {"dbo.Audit: no primary key \u2014 the update and delete procedures will not compile"}},
      {"PlaylistTrack", allKey, {K::EveryColumnIsKey},
       {"PlaylistTrack: every column is a key \u2014 the insert and update procedures will not compile"}},
      {"T", expression, {K::ExpressionKey},
       {"T: the primary key is an expression \u2014 the update and delete procedures will not compile"}},
      {"dbo.Audit", Customer(""), {K::NoPrimaryKey},
       {"dbo.Audit: no primary key \u2014 the update, delete and select procedures will not compile"}, true},
      {"T", expression, {K::ExpressionKey},
       {"T: the primary key is an expression \u2014 the update, delete and select procedures will not compile"},
       true},
      {"PlaylistTrack", allKey, {K::EveryColumnIsKey},
       {"PlaylistTrack: every column is a key \u2014 the insert and update procedures will not compile"}, true},
      {"dbo.Customer", Customer(), {}, {}, true},
      {"Sales", With(Customer(), {Field("Amount", TFieldType::ftBCD, 2, 10), Field("N", TFieldType::ftAutoInc)}),
       {K::UnknownType, K::UnknownType},
       {"Sales: column Amount renders as BCD(2,10), which the server does not know",
        "Sales: column N renders as AutoInc, which the server does not know"}},
      {"dbo.Doc", undescribed, {K::UndescribedColumn},
       {"dbo.Doc: column Body (xml) has no parameter type and is left out of the procedures"}},
      {"Map", empty, {K::NoPrimaryKey, K::EveryColumnIsKey, K::UndescribedColumn}, {}},
      {"P", With(Customer(), {Field("Unit Price", TFieldType::ftInteger), Field("unit_price", TFieldType::ftInteger)}),
       {K::SharedParameter},
       {"P: columns Unit Price and unit_price share the parameter @unit_price \u2014 the procedures will not compile"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + (c.select ? ", select procedure on" : ""));
    ProcedureOptions options;
    options.IncludeSelect = c.select;
    const std::vector<Finding> found = FindProblems(c.entry, c.table, options);
    std::vector<K> kinds;
    for (const Finding& f : found) {
      kinds.push_back(f.kind);
      EXPECT_EQ(f.table, c.entry);
    }
    EXPECT_EQ(kinds, c.kinds);
    for (std::size_t i = 0; i < c.messages.size() && i < found.size(); ++i) EXPECT_EQ(found[i].message, c.messages[i]);
  }
}

TEST(Findings, ColumnFindingsNameTheirColumn) {
  TableDefinitions t = With(Customer(), {Field("Amount", TFieldType::ftBCD, 2, 10)});
  t.Undescribed = {{"Body", ""}};
  const std::vector<Finding> found = FindProblems("S", t, ProcedureOptions{});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].column, "Amount");
  EXPECT_EQ(found[1].column, "Body");
  EXPECT_EQ(found[1].message, "S: column Body (unknown type) has no parameter type and is left out of the procedures");
}

}  // namespace
}  // namespace quillet
