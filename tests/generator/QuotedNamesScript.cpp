// Writes a script for tables whose names need quoting, so that a real
// Transact-SQL parser can check it (see tools/check-tsql). Every table has a
// primary key, at least one non-key column and only real server types, so
// each batch of the script is meant to be valid, in every script style, with
// procedures in dbo or in the table's own schema, with or without nocount
// and the concurrency check.
//
//   quoted_names_script FILE
#include "generator/ProcedureScript.h"

#include "Fixtures.h"

#include <fstream>
#include <iostream>
#include <vector>

namespace {

using quillet::TableDefinitions;
using quillet::TFieldDef;
using quillet::TFieldType;
using quillet::fixtures::Field;
using quillet::fixtures::Index;

struct Table {
  std::string name;
  TableDefinitions defs;
  bool everyChoice = false;  // written with every choice of the newer options
};

// name: the owner, "." and the table's name (the owner without a full
// stop); key: the key fields joined by ";".
Table Make(std::string name, std::vector<TFieldDef> fields, const std::string& key) {
  TableDefinitions defs;
  const std::size_t stop = name.find('.');
  defs.Owner = name.substr(0, stop);
  defs.Table = name.substr(stop + 1);
  defs.FieldDefs = std::move(fields);
  std::vector<std::string> keys;
  for (std::size_t start = 0;;) {
    const std::size_t semicolon = key.find(';', start);
    keys.push_back(key.substr(start, semicolon - start));
    if (semicolon == std::string::npos) break;
    start = semicolon + 1;
  }
  defs.IndexDefs = {Index("PK", std::move(keys), quillet::ixPrimary | quillet::ixUnique)};
  return {std::move(name), std::move(defs)};
}

// table with a row version column named column, which the server fills.
Table Versioned(Table table, std::string column) {
  table.defs.Undescribed.push_back({std::move(column), "rowversion, filled by the server", true});
  return table;
}

// table, written with every choice of style, schema, nocount and concurrency.
Table EveryChoice(Table table) {
  table.everyChoice = true;
  return table;
}

std::vector<Table> Tables() {
  const std::string long125(125, 'T');
  const std::string long126(126, 'U');
  const std::string column127(127, 'c');
  return {
      Make("dbo.Customer",
           {Field("CustID", TFieldType::ftInteger), Field("Name", TFieldType::ftString, 40),
            Field("Credit", TFieldType::ftFloat), Field("Since", TFieldType::ftDateTime)},
           "CustID"),
      Make("dbo.Bob's Bargains", {Field("ID", TFieldType::ftInteger), Field("Deal%", TFieldType::ftString, 20)}, "ID"),
      Make("dbo.Order Details",
           {Field("OrderID", TFieldType::ftInteger), Field("LineNo", TFieldType::ftSmallint),
            Field("Unit Price", TFieldType::ftCurrency), Field("a]b", TFieldType::ftString, 5),
            Field("Unit.Price", TFieldType::ftFloat)},
           "OrderID;LineNo"),
      Make("dbo.Order", {Field("select", TFieldType::ftInteger), Field("Key", TFieldType::ftWideString, 10)}, "SELECT"),
      Make("dbo.ert", {Field("id", TFieldType::ftLargeint), Field("from", TFieldType::ftDate)}, "id"),
      Make("dbo.ate", {Field("id", TFieldType::ftGuid), Field("Where", TFieldType::ftTime)}, "id"),
      Make("dbo.ect", {Field("id", TFieldType::ftInteger), Field("from", TFieldType::ftDate)}, "id"),
      Make("dbo.a*/b", {Field("1st", TFieldType::ftInteger), Field("@x", TFieldType::ftMemo)}, "1st"),
      Make("dbo.Stra\xc3\x9f" "e",
           {Field("Nr", TFieldType::ftInteger), Field("Gr\xc3\xb6\xc3\x9f" "e", TFieldType::ftVarBytes, 16)}, "Nr"),
      Make("dbo.#tmp", {Field("$x", TFieldType::ftInteger), Field("a@b#c$d", TFieldType::ftBytes, 4)}, "$x"),
      Make("dbo.[x]", {Field("[", TFieldType::ftInteger), Field("]]", TFieldType::ftBlob)}, "["),
      Make("dbo." + long125, {Field("k", TFieldType::ftInteger), Field(column127, TFieldType::ftWideMemo)}, "k"),
      Make("dbo." + long126, {Field("k", TFieldType::ftInteger), Field("v", TFieldType::ftString, 1)}, "k"),
      // Owners that need brackets, and row versions whose names do.
      Make("Sales.Customer", {Field("CustID", TFieldType::ftInteger), Field("Name", TFieldType::ftString, 40)},
           "CustID"),
      EveryChoice(Make("O'Brien].x.Order Line",
                       {Field("OrderID", TFieldType::ftInteger), Field("LineNo", TFieldType::ftSmallint),
                        Field("Qty", TFieldType::ftInteger)},
                       "OrderID;LineNo")),
      Versioned(Make("select.Stamp", {Field("id", TFieldType::ftInteger), Field("v", TFieldType::ftInteger)}, "id"),
                "rv"),
      EveryChoice(Versioned(
          Make("dbo.Bob's Stamp", {Field("ID", TFieldType::ftInteger), Field("Row Version", TFieldType::ftInteger)},
               "ID"),
          "Row Version]'")),
      EveryChoice(Versioned(Make(".Versioned",
                                 {Field("A", TFieldType::ftInteger), Field("B", TFieldType::ftInteger),
                                  Field("C", TFieldType::ftString, 10)},
                                 "A;B"),
                            "timestamp")),
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quoted_names_script FILE\n";
    return 2;
  }
  quillet::TextScript script;
  quillet::ProcedureOptions allKeys;
  allKeys.IncludeIdentity = false;
  allKeys.KeyInParams = allKeys.KeyAsOutput = true;
  allKeys.DeleteByKeyOnly = false;
  // Every option on: the select procedure and scope_identity() too.
  quillet::ProcedureOptions everything = allKeys;
  everything.IncludeIdentity = everything.IncludeSelect = everything.ScopeIdentity = true;
  for (const Table& table : Tables()) {
    quillet::WriteProcedureBlock(script, table.defs, quillet::ProcedureOptions{}, "UserGroup");
    quillet::WriteProcedureBlock(script, table.defs, allKeys, "UserGroup");
    quillet::WriteProcedureBlock(script, table.defs, everything, "UserGroup");
    // Each style with the newer options all on; for a composite key, a row
    // version and an owner that need brackets, every choice of style,
    // schema, nocount and concurrency.
    for (const quillet::ScriptStyle style : {quillet::ScriptStyle::Classic, quillet::ScriptStyle::CreateOrAlter,
                                             quillet::ScriptStyle::CreateThenAlter})
      for (int choice = table.everyChoice ? 0 : 7; choice < 8; ++choice) {
        quillet::ProcedureOptions options = everything;
        options.Style = style;
        options.SchemaProcedures = choice & 1;
        options.NoCount = choice & 2;
        options.Concurrency = choice & 4;
        quillet::WriteProcedureBlock(script, table.defs, options, "Sales Team");
      }
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << script.Text();
  out.close();
  if (!out) {
    std::cerr << "quoted_names_script: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
