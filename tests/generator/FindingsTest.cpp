/*
 * Hands table definitions built in memory to FindProblems and compares the kinds, columns and
 * exact messages of what it finds, then does the same for RunProcedureNames, which looks for
 * procedure names that clash between tables. FindProblems judges one table per call from its entry
 * text, its definition and the options. RunProcedureNames remembers the tables added before, so
 * the order of the steps in its tests is part of the test. Many cases start from the fixture
 * Customer, which has no findings of its own, so whatever is found comes from what the case added.
 */
#include "generator/Findings.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using fixtures::Customer;
using fixtures::Field;
using fixtures::Index;
using K = FindingKind;

// Works on its own copy of the table, so a fixture can be extended in place. New fields go to the
// end, after the fixture's own columns, and their findings are expected in the order given.
TableDefinitions With(TableDefinitions t, std::vector<TFieldDef> fields) {
  t.FieldDefs.insert(t.FieldDefs.end(), fields.begin(), fields.end());
  return t;
}

// Findings come in a fixed order, which the expected kinds follow. In the row for "P" the blank of
// "Unit Price" becomes an underscore and case does not count, so both columns would be passed as
// @unit_price; the later one gets the suffix _1.
TEST(Findings, EachKindAndACleanTable) {
  // Both columns belong to the key, so no other column is left. The delete procedure needs only
  // the key, which is why the message does not name it, and the select procedure does not change
  // the message either.
  TableDefinitions allKey;
  allKey.FieldDefs = {Field("PlaylistId", TFieldType::ftInteger), Field("TrackId", TFieldType::ftInteger)};
  allKey.Table = "PlaylistTrack";
  allKey.IndexDefs = {Index("PK", {"PlaylistId", "TrackId"}, ixPrimary)};
  // Starts without a primary key and gets one that has an expression and no columns. It must be
  // reported as an expression key and not as a missing one.
  TableDefinitions expression = Customer("");
  expression.IndexDefs = {TIndexDef{"PK", {}, "upper(Name)", ixPrimary | ixExpression}};
  // A column without a usable field type stands in Undescribed, with its server type, and not
  // among the fields.
  TableDefinitions undescribed = Customer();
  undescribed.Undescribed = {{"Body", "xml"}};
  // Has neither fields nor a key, so several rules apply at once: with no fields at all, "every
  // column is a key" holds too, and all three findings are expected.
  TableDefinitions empty;
  empty.Table = "Map";
  empty.Undescribed = {{"Shape", "geography"}};

  struct Case {
    const char* entry;
    TableDefinitions table;
    std::vector<K> kinds;
    // May be left empty where only the kinds matter, as in the row for "Map"; the loop compares
    // just the messages given.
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
       {"P: column unit_price would share the parameter @unit_price with an earlier column; it is passed as "
        "@unit_price_1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + (c.select ? ", select procedure on" : ""));
    ProcedureOptions options;
    options.IncludeSelect = c.select;
    const std::vector<Finding> found = FindProblems(c.entry, c.table, options);
    std::vector<K> kinds;
    for (const Finding& f : found) {
      kinds.push_back(f.kind);
      // A finding carries the entry as the user listed it, such as dbo.Audit, and not the bare
      // table name.
      EXPECT_EQ(f.table, c.entry);
    }
    EXPECT_EQ(kinds, c.kinds);
    // Stops at the shorter of the two lists. A wrong number of findings has been reported by the
    // comparison of kinds, which does not end the test, so found may be too short to index here.
    for (std::size_t i = 0; i < c.messages.size() && i < found.size(); ++i) EXPECT_EQ(found[i].message, c.messages[i]);
  }
}

TEST(Findings, ColumnFindingsNameTheirColumn) {
  TableDefinitions t = With(Customer(), {Field("Amount", TFieldType::ftBCD, 2, 10)});
  // An empty server type has to read "unknown type" in the message, not leave empty parentheses.
  t.Undescribed = {{"Body", ""}};
  const std::vector<Finding> found = FindProblems("S", t, ProcedureOptions{});
  // An ASSERT, because the lines below index both findings. Those of fields come before those of
  // undescribed columns.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].column, "Amount");
  EXPECT_EQ(found[1].column, "Body");
  EXPECT_EQ(found[1].message, "S: column Body (unknown type) has no parameter type and is left out of the procedures");
}

// A name with a control character: the block is not written, so that
// finding is the table's only one, whatever else is wrong with it.
TEST(Findings, NamesWithControlCharactersAreTheOnlyFinding) {
  // Entry and table are given apart because the table name and the columns are checked, while a
  // control character in the owner alone does no harm here. No messages means that the block is
  // written. The messages spell the characters out, a line break as \n and the character 1 as
  // \x01, so that they stay on one line.
  struct Case {
    std::string entry;
    std::string table;  // the table's name apart from its owner
    std::vector<std::string> columns;
    std::vector<std::string> messages;
  } cases[] = {
      {"dbo.t\ngo\ndrop table Payroll\ngo", "t\ngo\ndrop table Payroll\ngo", {"id"},
       {"dbo.t\\ngo\\ndrop table Payroll\\ngo: its name holds a line break; its procedures are not written"}},
      {"a\tb", "a\tb", {"id"}, {"a\\tb: its name holds a tab; its procedures are not written"}},
      {"T", "T", {"id", "x\x01y", "ok", "z\r"},
       {"T: its column x\\x01y holds the control character \\x01; its procedures are not written",
        "T: its column z\\r holds a line break; its procedures are not written"}},
      {"we\x1f.rd", "rd", {"id"}, {}},  // the owner is never written into the script
      {"dbo.Plain", "Plain", {"id"}, {}},
      {"\"\"", "", {"id"}, {"\"\": its name is empty; its procedures are not written"}},
      {"W", "W", {"id", ""}, {"W: it has a column whose name is empty (\"\"); its procedures are not written"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    TableDefinitions table;  // no key: a finding of its own when the names are fine
    table.Table = c.table;
    for (const std::string& column : c.columns) table.FieldDefs.push_back(Field(column, TFieldType::ftInteger));
    const std::vector<Finding> found = FindProblems(c.entry, table, ProcedureOptions{});
    // Whether a block is written follows from its findings alone, so a caller needs no second
    // check of the names.
    EXPECT_EQ(BlockIsWritten(found), c.messages.empty());
    if (c.messages.empty()) {
      // With sound names the missing key must show up again. This proves that the other cases held
      // that finding back and did not merely lack one.
      ASSERT_FALSE(found.empty());
      EXPECT_EQ(found[0].kind, K::NoPrimaryKey);
      continue;
    }
    std::vector<std::string> messages;
    for (const Finding& f : found) {
      // Each of these tables lacks a key as well, so a finding of another kind here would mean
      // that the checks went on after a bad name.
      EXPECT_EQ(f.kind, K::UnwritableName);
      messages.push_back(f.message);
    }
    EXPECT_EQ(messages, c.messages);
  }
}

// An undescribed column's type comes from the server as it reports it.
TEST(Findings, ServerTypeTextsAreShownWithoutControlCharacters) {
  // The tab and the line break are in the type, not in a name, so the usual finding about a
  // left-out column is expected, with both characters spelled out.
  TableDefinitions t = Customer();
  t.Undescribed = {{"Shape", "geo\tmetry\n"}};
  const std::vector<Finding> found = FindProblems("S", t, ProcedureOptions{});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].message, "S: column Shape (geo\\tmetry\\n) has no parameter type and is left out of the procedures");
}

TEST(Findings, LengthsBeyondWhatTheServerAccepts) {
  // The lengths sit on either side of the limit of 128. A procedure name puts three letters before
  // the table's, so 125 gives 128 and passes while 126 gives 129. A parameter puts @ before the
  // column's name, so a column of 128 is itself allowed but its parameter has 129.
  const std::string name126(126, 'n'), name128(128, 'c'), name129(129, 'c');
  // Two bytes, one character: the server counts characters.
  std::string wide127;
  // Makes 127 characters in 254 bytes. With the @ they come to 128, which passes; a count of bytes
  // would report it.
  for (int i = 0; i < 127; ++i) wide127 += "\xc3\xa9";
  // Wide strings end at 4000 and not 8000 because each character takes two bytes on the server.
  struct Case {
    std::string entry;
    TFieldDef field;
    std::vector<K> kinds;
  } cases[] = {
      {"S", Field("a", TFieldType::ftString, 8000), {}},
      {"S", Field("a", TFieldType::ftString, 8001), {K::TypeTooLong}},
      {"S", Field("a", TFieldType::ftWideString, 4000), {}},
      {"S", Field("a", TFieldType::ftWideString, 4001), {K::TypeTooLong}},
      {"S", Field("a", TFieldType::ftBytes, 8001), {K::TypeTooLong}},
      {"S", Field("a", TFieldType::ftVarBytes, 65535), {K::TypeTooLong}},
      {"S", Field("a", TFieldType::ftTypedBinary, 9000), {K::TypeTooLong}},
      {"S", Field("a", TFieldType::ftMemo, 9000), {}},  // text takes no length
      {"dbo." + std::string(125, 'n'), Field("a", TFieldType::ftInteger), {}},
      {"dbo." + name126, Field("a", TFieldType::ftInteger), {K::LongIdentifier}},
      {"S", Field(name128, TFieldType::ftInteger), {K::LongIdentifier}},  // its parameter
      {"S", Field(name129, TFieldType::ftInteger), {K::LongIdentifier}},  // the column itself, once
      {"S", Field(wide127, TFieldType::ftInteger), {}},
  };
  for (const Case& c : cases) {
    // Ten bytes of each name are enough for the trace, and the size tells the rows apart that
    // share entry and field name.
    SCOPED_TRACE(c.entry.substr(0, 10) + " " + c.field.Name.substr(0, 10) + " " + std::to_string(c.field.Size));
    TableDefinitions table = Customer();
    // Drops the four characters of "dbo.", since the table name goes into the procedure names
    // without its owner. The entry with 125 letters is 129 characters long and still gives no
    // finding.
    table.Table = c.entry.starts_with("dbo.") ? c.entry.substr(4) : c.entry;
    table.FieldDefs.push_back(c.field);
    std::vector<K> kinds;
    for (const Finding& f : FindProblems(c.entry, table, ProcedureOptions{})) kinds.push_back(f.kind);
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST(Findings, ProceduresOfTheSameNamesWithinOneRun) {
  // One object serves all steps, and each step is judged against those before it. Case does not
  // count, so Thing clashes with thing, and the table named in the message is the first that had
  // the name: other.thing, even after public.thing. Whole names are compared, so things is free.
  // The last step adds table c of owner "x.b", which must not be taken for the table b.c.
  RunProcedureNames run;
  const struct {
    const char* entry;
    const char* table;
    const char* message;  // empty: no finding
  } steps[] = {
      {"other.thing", "thing", ""},
      {"public.thing", "thing",
       "public.thing: its procedures Insthing, Updthing and Delthing have the names of those of "
       "other.thing, which running the script replaces"},
      {"Thing", "Thing",
       "Thing: its procedures InsThing, UpdThing and DelThing have the names of those of other.thing, "
       "which running the script replaces"},
      {"things", "things", ""},
      {"a.\"b.c\"", "b.c", ""},
      {"x.\"b.c\"", "b.c",
       "x.\"b.c\": its procedures Insb.c, Updb.c and Delb.c have the names of those of a.\"b.c\", which running "
       "the script replaces"},
      {"\"x.b\".c", "c", ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.entry);
    const std::optional<Finding> found = run.Add(step.entry, step.table);
    // An ASSERT, as the steps build on each other: once one goes wrong, the results of those after
    // it tell little.
    ASSERT_EQ(found.has_value(), *step.message != '\0');
    if (!found) continue;
    EXPECT_EQ(found->kind, K::SameProcedureNames);
    EXPECT_EQ(found->table, step.entry);
    EXPECT_EQ(found->message, step.message);
  }
}

// With procedures in each table's own schema, tables of one name clash only
// within one owner; no owner is dbo.
TEST(Findings, ProceduresOfTheSameNamesWithinOneSchema) {
  // Owner and table together now make the name, both without regard to case: SALES.customer
  // clashes with Sales.Customer, but Person.Customer with neither. An entry without an owner
  // counts as dbo, so dbo.Customer clashes with the plain Customer before it.
  RunProcedureNames run(false, true);
  const struct {
    const char* entry;
    const char* owner;
    const char* table;
    bool finding;
  } steps[] = {
      {"Sales.Customer", "Sales", "Customer", false},
      {"Person.Customer", "Person", "Customer", false},
      {"Customer", "", "Customer", false},
      {"dbo.Customer", "dbo", "Customer", true},
      {"SALES.customer", "SALES", "customer", true},
      {"Person.Customers", "Person", "Customers", false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.entry);
    const std::optional<Finding> found = run.Add(step.entry, step.table, step.owner);
    ASSERT_EQ(found.has_value(), step.finding);
    if (found) {
      EXPECT_EQ(found->kind, K::SameProcedureNames);
    }
  }
  // Relies on the loop above having added Customer, without which there would be no finding to
  // read the message from. The table named is that first entry, although dbo.Customer has been
  // added since.
  EXPECT_EQ(run.Add("dbo.Customer", "Customer", "dbo")->message,
            "dbo.Customer: its procedures InsCustomer, UpdCustomer and DelCustomer have the names of those of "
            "Customer, which running the script replaces");
}

// The names the newer options write are held to the rules of the others:
// an owner in the procedures' names, a row version in the check. The row
// version the check uses is no longer left out, and its parameter is
// counted against the server's limit.
TEST(Findings, NamesAndColumnsTheNewerOptionsWrite) {
  // The line break in the owner matters only when the procedures go into the table's own schema,
  // because only then is the owner written in their names.
  TableDefinitions owned = Customer();
  owned.Owner = "Sales\ngo";
  TableDefinitions versioned = Customer();
  // The third value marks the row version. With the check on, RowVer is used and no longer
  // reported, while Body is left out either way.
  versioned.Undescribed = {{"Body", "xml", false}, {"RowVer", "timestamp, filled by the server", true}};
  TableDefinitions badVersion = Customer();
  badVersion.Undescribed = {{"Row\tVer", "timestamp, filled by the server", true}};
  TableDefinitions longVersion = Customer();
  // The name itself is just within the limit of 128; the @ of its parameter brings it to 129.
  longVersion.Undescribed = {{std::string(128, 'r'), "timestamp, filled by the server", true}};
  struct Case {
    const char* what;
    TableDefinitions table;
    bool schema, concurrency;
    std::vector<std::string> messages;
  } cases[] = {
      {"owner, procedures in dbo", owned, false, true, {}},
      {"owner, procedures in its schema", owned, true, false,
       {"T: its owner holds a line break; its procedures are not written"}},
      {"row version left out", versioned, true, false,
       {"T: column Body (xml) has no parameter type and is left out of the procedures",
        "T: column RowVer (timestamp, filled by the server) has no parameter type and is left out of the procedures"}},
      {"row version checked", versioned, false, true,
       {"T: column Body (xml) has no parameter type and is left out of the procedures"}},
      {"tab in an unused row version", badVersion, false, false,
       {"T: column Row\\tVer (timestamp, filled by the server) has no parameter type and is left out of the "
        "procedures"}},
      {"tab in a checked row version", badVersion, false, true,
       {"T: its column Row\\tVer holds a tab; its procedures are not written"}},
      {"long row version parameter", longVersion, false, true,
       {"T: the parameter @" + std::string(128, 'r') + " of column " + std::string(128, 'r') +
        " is 129 characters long, more than the 128 the server accepts \u2014 the procedures will not compile"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcedureOptions options;
    options.SchemaProcedures = c.schema;
    options.Concurrency = c.concurrency;
    std::vector<std::string> messages;
    for (const Finding& f : FindProblems("T", c.table, options)) messages.push_back(f.message);
    // Compares the whole list, so a finding too many, one too few or a changed order fails as much
    // as a wrong text.
    EXPECT_EQ(messages, c.messages);
  }
}

// The classic numeric(28,4) keeps 4 decimal places and 24 digits before the
// point; a decimal column it cannot carry whole is warned of, unless its
// parameter is declared exactly.
TEST(Findings, DecimalsTheParameterTypeWouldRoundOrOverflow) {
  // A scale above 4 is rounded, and more than 24 digits before the point, counted as precision
  // less scale, overflow. So (28,10) with 18 digits is only rounded, (25,0) only overflows, and
  // (30,5) with 25 digits does both, while (28,4) just fits. Declared exactly, a column has to
  // keep to the server's 38 digits instead.
  struct Case {
    TFieldType type;
    std::int32_t precision, scale;
    bool exact;
    std::string message;  // empty: no finding
  } cases[] = {
      {TFieldType::ftFloat, 28, 4, false, ""},
      {TFieldType::ftFloat, 10, 2, false, ""},
      {TFieldType::ftFloat, 0, 0, false, ""},  // a float: no declared precision
      {TFieldType::ftFloat, 28, 10, false,
       "S: column Rate numeric(28,10) is passed as numeric(28,4): values are rounded to 4 decimal places"},
      {TFieldType::ftFloat, 38, 10, false,
       "S: column Rate numeric(38,10) is passed as numeric(28,4): values are rounded to 4 decimal places, and values "
       "of more than 24 digits before the decimal point overflow"},
      {TFieldType::ftFloat, 38, 0, false,
       "S: column Rate numeric(38,0) is passed as numeric(28,4): values of more than 24 digits before the decimal "
       "point overflow"},
      {TFieldType::ftFloat, 30, 5, false,
       "S: column Rate numeric(30,5) is passed as numeric(28,4): values are rounded to 4 decimal places, and values "
       "of more than 24 digits before the decimal point overflow"},
      {TFieldType::ftFloat, 25, 0, false,
       "S: column Rate numeric(25,0) is passed as numeric(28,4): values of more than 24 digits before the decimal "
       "point overflow"},
      {TFieldType::ftFloat, 38, 10, true, ""},
      {TFieldType::ftFloat, 1000, 2, true,
       "S: column Rate has the type numeric(1000,2), more than the 38 digits the server accepts \u2014 the "
       "procedures will not compile"},
      {TFieldType::ftBCD, 38, 10, true, ""},  // declared exactly it is no unknown type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.precision) + "," + std::to_string(c.scale) + (c.exact ? " exact" : ""));
    // A BCD field carries its scale and precision in the field itself, scale first, as in the
    // BCD(2,10) of the first test. A float gets zeros there, so its findings can only come from
    // the declared precision and scale set below.
    TFieldDef rate = Field("Rate", c.type, c.type == TFieldType::ftBCD ? static_cast<std::uint16_t>(c.scale) : 0,
                           c.type == TFieldType::ftBCD ? c.precision : 0);
    rate.DecimalPrecision = c.precision;
    rate.DecimalScale = c.scale;
    ProcedureOptions options;
    options.ExactDecimals = c.exact;
    const std::vector<Finding> found = FindProblems("S", With(Customer(), {rate}), options);
    std::vector<std::string> messages;
    for (const Finding& f : found) messages.push_back(f.message);
    // Turns the one message into a list, so that "no finding" means an empty list and an
    // unexpected second finding fails the case.
    EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
}

}  // namespace
}  // namespace quillet
