// A schema that SQLite and PostgreSQL both accept, and the records every
// driver must load from it. Identifiers are quoted so that both keep their
// letter case. Index order and the primary index's name are the server's
// own, so the comparison leaves them aside.
#pragma once

#include "catalog/Definitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillet::shared_schema {

inline const std::vector<std::string>& Statements() {
  static const std::vector<std::string> statements = {
      R"(CREATE TABLE "Customer" ("CustID" integer PRIMARY KEY, "Name" varchar(40), "Credit" float, "Since" timestamp))",
      // The key's order differs from the columns' order.
      R"(CREATE TABLE "OrderLine" ("LineNo" integer NOT NULL, "Product" varchar(20), "OrderID" integer NOT NULL,
           "Quantity" smallint, "Price" decimal(10,2), PRIMARY KEY ("OrderID", "LineNo")))",
      R"(CREATE TABLE "Payment" ("PaymentID" bigint PRIMARY KEY, "Amount" money, "Note" text, "Receipt" bytea,
           "Paid" boolean, "PaidOn" date, "PaidAt" time, "Token" uuid, "Code" char(3)))",
      R"(CREATE TABLE "AuditLog" ("At" timestamp, "Message" varchar(200), "Detail" text))",
      R"(CREATE TABLE "Contact" ("ContactID" integer PRIMARY KEY, "Email" varchar(80), "Name" varchar(40)))",
      R"(CREATE UNIQUE INDEX "ix_Contact_Email" ON "Contact" ("Email"))",
      R"(CREATE INDEX "ix_Contact_Name" ON "Contact" ("Name" DESC))",
      R"(CREATE INDEX "ix_Contact_lower" ON "Contact" (lower("Name")))",
      R"(CREATE TABLE "ProductTag" ("ProductID" integer, "Tag" varchar(20), PRIMARY KEY ("ProductID", "Tag")))",
      // Every character a name may trouble a driver with.
      R"(CREATE TABLE "Odd ""quoted"" [name].x ü" ("a b" integer, "q""t" varchar(5), "x.y" integer,
           "Größe" varchar(7), PRIMARY KEY ("q""t")))",
  };
  return statements;
}

struct ExpectedTable {
  std::string name;  // the table's name as created
  TFieldDefs fields;
  TIndexDefs indexes;  // the primary index's name is left empty
};

inline TFieldDef Field(std::string name, TFieldType type, int fieldNo, std::uint16_t size = 0, std::int32_t precision = 0) {
  TFieldDef field;
  field.Name = std::move(name);
  field.DataType = type;
  field.Size = size;
  field.Precision = precision;
  field.FieldNo = fieldNo;
  return field;
}

inline TIndexDef Index(std::string name, std::vector<std::string> fields, TIndexOptions options) {
  return {std::move(name), std::move(fields), "", options};
}

inline TIndexDef Primary(std::vector<std::string> fields) { return Index("", std::move(fields), ixPrimary | ixUnique); }

// The records the schema gives, decimals as floating point or, with
// enableBCD, as BCD.
inline std::vector<ExpectedTable> ExpectedTables(bool enableBCD = false) {
  using T = TFieldType;
  const TFieldDef price = enableBCD ? Field("Price", T::ftBCD, 5, 2, 10) : Field("Price", T::ftFloat, 5);
  return {
      {"Customer",
       {Field("CustID", T::ftInteger, 1), Field("Name", T::ftString, 2, 40), Field("Credit", T::ftFloat, 3),
        Field("Since", T::ftDateTime, 4)},
       {Primary({"CustID"})}},
      {"OrderLine",
       {Field("LineNo", T::ftInteger, 1), Field("Product", T::ftString, 2, 20), Field("OrderID", T::ftInteger, 3),
        Field("Quantity", T::ftSmallint, 4), price},
       {Primary({"OrderID", "LineNo"})}},
      {"Payment",
       {Field("PaymentID", T::ftLargeint, 1), Field("Amount", T::ftCurrency, 2), Field("Note", T::ftMemo, 3),
        Field("Receipt", T::ftBlob, 4), Field("Paid", T::ftBoolean, 5), Field("PaidOn", T::ftDate, 6),
        Field("PaidAt", T::ftTime, 7), Field("Token", T::ftGuid, 8), Field("Code", T::ftString, 9, 3)},
       {Primary({"PaymentID"})}},
      {"AuditLog",
       {Field("At", T::ftDateTime, 1), Field("Message", T::ftString, 2, 200), Field("Detail", T::ftMemo, 3)},
       {}},
      {"Contact",
       {Field("ContactID", T::ftInteger, 1), Field("Email", T::ftString, 2, 80), Field("Name", T::ftString, 3, 40)},
       {Primary({"ContactID"}), Index("ix_Contact_Email", {"Email"}, ixUnique),
        Index("ix_Contact_Name", {"Name"}, ixDescending), Index("ix_Contact_lower", {}, ixExpression)}},
      {"ProductTag",
       {Field("ProductID", T::ftInteger, 1), Field("Tag", T::ftString, 2, 20)},
       {Primary({"ProductID", "Tag"})}},
      {"Odd \"quoted\" [name].x \xC3\xBC",
       {Field("a b", T::ftInteger, 1), Field("q\"t", T::ftString, 2, 5), Field("x.y", T::ftInteger, 3),
        Field("Gr\xC3\xB6\xC3\x9F" "e", T::ftString, 4, 7)},
       {Primary({"q\"t"})}},
  };
}

inline std::string Describe(const TFieldDef& f) {
  return f.Name + " type " + std::to_string(static_cast<int>(f.DataType)) + " size " + std::to_string(f.Size) +
         " precision " + std::to_string(f.Precision) + " no " + std::to_string(f.FieldNo);
}

inline std::string Describe(const TIndexDef& i) {
  return (i.Has(ixPrimary) ? std::string("(primary)") : i.Name) + " [" + FieldsText(i) + "] options " +
         std::to_string(static_cast<int>(i.Options));
}

template <typename Record>
std::vector<std::string> Describe(const std::vector<Record>& records) {
  std::vector<std::string> lines;
  for (const Record& record : records) lines.push_back(Describe(record));
  return lines;
}

// Fields in order; indexes in any order, the primary index whatever its
// name; an expression index's text is each server's own.
inline void ExpectRecords(const TableDefinitions& actual, const ExpectedTable& expected) {
  SCOPED_TRACE("table " + expected.name);
  EXPECT_EQ(Describe(actual.FieldDefs), Describe(expected.fields));
  std::vector<std::string> got = Describe(actual.IndexDefs);
  std::vector<std::string> want = Describe(expected.indexes);
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  for (const TIndexDef& index : actual.IndexDefs) {
    if (index.Has(ixPrimary)) {
      EXPECT_FALSE(index.Name.empty());
    }
    if (index.Has(ixExpression)) {
      EXPECT_FALSE(index.Expression.empty()) << index.Name;
    }
  }
}

}  // namespace quillet::shared_schema
