// A double of SQL Server's catalog views, made in a PostgreSQL database: a
// schema "sys" whose tables have the columns, in order, and the types that
// Microsoft's reference pages give for the views (SQL Server 2022), filled
// with rows that describe real SQL Server tables in SQL Server's own terms.
//
//   sys.schemas        https://learn.microsoft.com/en-us/sql/relational-databases/system-catalog-views/schemas-catalog-views-sys-schemas-transact-sql
//   sys.tables         https://learn.microsoft.com/en-us/sql/relational-databases/system-catalog-views/sys-tables-transact-sql
//   sys.columns        https://learn.microsoft.com/en-us/sql/relational-databases/system-catalog-views/sys-columns-transact-sql
//   sys.types          https://learn.microsoft.com/en-us/sql/relational-databases/system-catalog-views/sys-types-transact-sql
//   sys.indexes        https://learn.microsoft.com/en-us/sql/relational-databases/system-catalog-views/sys-indexes-transact-sql
//   sys.index_columns  https://learn.microsoft.com/en-us/sql/relational-databases/system-catalog-views/sys-index-columns-transact-sql
//   sys.all_objects    https://learn.microsoft.com/en-us/sql/relational-databases/system-catalog-views/sys-all-objects-transact-sql
//   sys.all_columns    https://learn.microsoft.com/en-us/sql/relational-databases/system-catalog-views/sys-all-columns-transact-sql
//   system type ids    https://learn.microsoft.com/en-us/sql/t-sql/data-types/data-types-transact-sql
//
// SQL Server's types become PostgreSQL's: int, smallint, bigint as they are;
// tinyint, bit and sysname as domains of those names in schema sys (over
// smallint, smallint and varchar(128)); nvarchar(n) and nchar(n) as
// varchar(n) and char(n) (PostgreSQL's text is Unicode throughout);
// nvarchar(max) as text; datetime as timestamp(3). sys.all_objects and
// sys.all_columns are views over pg_catalog that list the double's own
// tables and their columns, with only the first columns the pages give:
// those are what tell which columns this server's views have.
//
// What the double proves: the reader's statements run, as written, against
// views of those shapes; the reader turns rows that describe SQL Server
// tables into the records, findings and script they must give; and it reads
// the 2016 columns only where the views have them. What it does not prove:
// that SQL Server itself accepts the statements (a parse as Transact-SQL
// checks the syntax, not a server), that a real catalog holds these rows,
// or how SQL Server's ODBC driver converts the values.
#pragma once

#include <string>
#include <vector>

namespace quillet::sqlserver_double {

// The statements that make the double. modern: SQL Server 2016 and later,
// whose sys.columns has generated_always_type and whose sys.tables has
// temporal_type and history_table_id; otherwise SQL Server 2014, without
// them (and without the later columns), and without the temporal table.
inline std::vector<std::string> CatalogDouble(bool modern) {
  std::vector<std::string> s = {
      "CREATE SCHEMA sys",
      "CREATE DOMAIN sys.sysname AS varchar(128)",
      "CREATE DOMAIN sys.\"bit\" AS smallint CHECK (VALUE IN (0, 1))",
      "CREATE DOMAIN sys.tinyint AS smallint CHECK (VALUE BETWEEN 0 AND 255)",
      "CREATE TABLE sys.schemas (name sys.sysname NOT NULL, schema_id int NOT NULL, principal_id int)",
      std::string("CREATE TABLE sys.tables (name sys.sysname NOT NULL, object_id int NOT NULL, principal_id int,"
                  " schema_id int NOT NULL, parent_object_id int NOT NULL DEFAULT 0,"
                  " type char(2) NOT NULL DEFAULT 'U ', type_desc varchar(60) DEFAULT 'USER_TABLE',"
                  " create_date timestamp(3) NOT NULL DEFAULT '2024-01-01', modify_date timestamp(3) NOT NULL"
                  " DEFAULT '2024-01-01', is_ms_shipped sys.\"bit\" NOT NULL DEFAULT 0,"
                  " is_published sys.\"bit\" NOT NULL DEFAULT 0, is_schema_published sys.\"bit\" NOT NULL DEFAULT 0,"
                  " lob_data_space_id int NOT NULL DEFAULT 0, filestream_data_space_id int,"
                  " max_column_id_used int NOT NULL DEFAULT 0, lock_on_bulk_load sys.\"bit\" NOT NULL DEFAULT 0,"
                  " uses_ansi_nulls sys.\"bit\" DEFAULT 1, is_replicated sys.\"bit\" DEFAULT 0,"
                  " has_replication_filter sys.\"bit\" DEFAULT 0, is_merge_published sys.\"bit\" DEFAULT 0,"
                  " is_sync_tran_subscribed sys.\"bit\" DEFAULT 0, has_unchecked_assembly_data sys.\"bit\" NOT NULL"
                  " DEFAULT 0, text_in_row_limit int DEFAULT 0, large_value_types_out_of_row sys.\"bit\" DEFAULT 0,"
                  " is_tracked_by_cdc sys.\"bit\" DEFAULT 0, lock_escalation sys.tinyint DEFAULT 0,"
                  " lock_escalation_desc varchar(60) DEFAULT 'TABLE', is_filetable sys.\"bit\" DEFAULT 0,"
                  " is_memory_optimized sys.\"bit\" DEFAULT 0, durability sys.tinyint DEFAULT 0,"
                  " durability_desc varchar(60) DEFAULT 'SCHEMA_AND_DATA'") +
          (modern ? ", temporal_type sys.tinyint DEFAULT 0, temporal_type_desc varchar(60)"
                    " DEFAULT 'NON_TEMPORAL_TABLE', history_table_id int,"
                    " is_remote_data_archive_enabled sys.\"bit\" DEFAULT 0, is_external sys.\"bit\" NOT NULL DEFAULT 0,"
                    " history_retention_period int, history_retention_period_unit int,"
                    " history_retention_period_unit_desc varchar(10), is_node sys.\"bit\" DEFAULT 0,"
                    " is_edge sys.\"bit\" DEFAULT 0, data_retention_period int, data_retention_period_unit int,"
                    " data_retention_period_unit_desc varchar(10), ledger_type sys.tinyint DEFAULT 0,"
                    " ledger_type_desc varchar(60) DEFAULT 'NON_LEDGER_TABLE', ledger_view_id int,"
                    " is_dropped_ledger_table sys.\"bit\" DEFAULT 0)"
                  : ", is_remote_data_archive_enabled sys.\"bit\" DEFAULT 0)"),
      std::string("CREATE TABLE sys.columns (object_id int NOT NULL, name sys.sysname, column_id int NOT NULL,"
                  " system_type_id sys.tinyint NOT NULL, user_type_id int NOT NULL, max_length smallint NOT NULL,"
                  " precision sys.tinyint NOT NULL DEFAULT 0, scale sys.tinyint NOT NULL DEFAULT 0,"
                  " collation_name sys.sysname, is_nullable sys.\"bit\" DEFAULT 1,"
                  " is_ansi_padded sys.\"bit\" NOT NULL DEFAULT 0, is_rowguidcol sys.\"bit\" NOT NULL DEFAULT 0,"
                  " is_identity sys.\"bit\" NOT NULL DEFAULT 0, is_computed sys.\"bit\" NOT NULL DEFAULT 0,"
                  " is_filestream sys.\"bit\" NOT NULL DEFAULT 0, is_replicated sys.\"bit\" DEFAULT 0,"
                  " is_non_sql_subscribed sys.\"bit\" DEFAULT 0, is_merge_published sys.\"bit\" DEFAULT 0,"
                  " is_dts_replicated sys.\"bit\" DEFAULT 0, is_xml_document sys.\"bit\" NOT NULL DEFAULT 0,"
                  " xml_collection_id int NOT NULL DEFAULT 0, default_object_id int NOT NULL DEFAULT 0,"
                  " rule_object_id int NOT NULL DEFAULT 0, is_sparse sys.\"bit\" DEFAULT 0,"
                  " is_column_set sys.\"bit\" DEFAULT 0") +
          (modern ? ", generated_always_type sys.tinyint DEFAULT 0, generated_always_type_desc varchar(60)"
                    " DEFAULT 'NOT_APPLICABLE', encryption_type int, encryption_type_desc varchar(64),"
                    " encryption_algorithm_name sys.sysname, column_encryption_key_id int,"
                    " column_encryption_key_database_name sys.sysname, is_hidden sys.\"bit\" DEFAULT 0,"
                    " is_masked sys.\"bit\" DEFAULT 0, graph_type int, graph_type_desc varchar(60),"
                    " is_data_deletion_filter_column sys.\"bit\" DEFAULT 0, ledger_view_column_type int,"
                    " ledger_view_column_type_desc varchar(60), is_dropped_ledger_column sys.\"bit\" DEFAULT 0)"
                  : ")"),
      "CREATE TABLE sys.types (name sys.sysname NOT NULL, system_type_id sys.tinyint NOT NULL,"
      " user_type_id int NOT NULL, schema_id int NOT NULL, principal_id int, max_length smallint NOT NULL,"
      " precision sys.tinyint NOT NULL, scale sys.tinyint NOT NULL, collation_name sys.sysname,"
      " is_nullable sys.\"bit\" DEFAULT 1, is_user_defined sys.\"bit\" NOT NULL DEFAULT 0,"
      " is_assembly_type sys.\"bit\" NOT NULL DEFAULT 0, default_object_id int NOT NULL DEFAULT 0,"
      " rule_object_id int NOT NULL DEFAULT 0, is_table_type sys.\"bit\" NOT NULL DEFAULT 0)",
      "CREATE TABLE sys.indexes (object_id int NOT NULL, name sys.sysname, index_id int NOT NULL,"
      " type sys.tinyint NOT NULL, type_desc varchar(60), is_unique sys.\"bit\", data_space_id int,"
      " ignore_dup_key sys.\"bit\" DEFAULT 0, is_primary_key sys.\"bit\" DEFAULT 0,"
      " is_unique_constraint sys.\"bit\" DEFAULT 0, fill_factor sys.tinyint NOT NULL DEFAULT 0,"
      " is_padded sys.\"bit\" DEFAULT 0, is_disabled sys.\"bit\" DEFAULT 0, is_hypothetical sys.\"bit\" DEFAULT 0,"
      " is_ignored_in_optimization sys.\"bit\" DEFAULT 0, allow_row_locks sys.\"bit\" DEFAULT 1,"
      " allow_page_locks sys.\"bit\" DEFAULT 1, has_filter sys.\"bit\" DEFAULT 0, filter_definition text,"
      " compression_delay int, suppress_dup_key_messages sys.\"bit\" DEFAULT 0,"
      " auto_created sys.\"bit\" DEFAULT 0, optimize_for_sequential_key sys.\"bit\" DEFAULT 0)",
      "CREATE TABLE sys.index_columns (object_id int NOT NULL, index_id int NOT NULL,"
      " index_column_id int NOT NULL, column_id int NOT NULL, key_ordinal sys.tinyint NOT NULL,"
      " partition_ordinal sys.tinyint NOT NULL DEFAULT 0, is_descending_key sys.\"bit\" DEFAULT 0,"
      " is_included_column sys.\"bit\" DEFAULT 0, column_store_order_ordinal sys.tinyint NOT NULL DEFAULT 0)",
      "CREATE VIEW sys.all_objects AS SELECT c.relname::varchar(128)::sys.sysname AS name,"
      " c.oid::int8::int4 AS object_id, NULL::int AS principal_id, 4 AS schema_id, 0 AS parent_object_id,"
      " 'V '::char(2) AS type FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
      " WHERE n.nspname = 'sys' AND c.relkind IN ('r', 'v')",
      "CREATE VIEW sys.all_columns AS SELECT a.attrelid::int8::int4 AS object_id,"
      " a.attname::varchar(128)::sys.sysname AS name, a.attnum::int AS column_id"
      " FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid"
      " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
      " WHERE n.nspname = 'sys' AND c.relkind IN ('r', 'v') AND a.attnum > 0 AND NOT a.attisdropped",

      // A database's schemas, the fixed ones with their fixed ids.
      "INSERT INTO sys.schemas VALUES ('dbo', 1, 1), ('guest', 2, 2), ('INFORMATION_SCHEMA', 3, 3),"
      " ('sys', 4, 4), ('sales', 5, 1), ('hr', 6, 1)",
      // The system types with their ids, sizes, precisions and scales, and
      // three alias types: dbo.Phone nvarchar(20), dbo.Amount decimal(12,2)
      // and sales.Code varchar(10).
      "INSERT INTO sys.types (name, system_type_id, user_type_id, schema_id, max_length, precision, scale,"
      " is_user_defined, is_assembly_type) VALUES"
      " ('image', 34, 34, 4, 16, 0, 0, 0, 0), ('text', 35, 35, 4, 16, 0, 0, 0, 0),"
      " ('uniqueidentifier', 36, 36, 4, 16, 0, 0, 0, 0), ('date', 40, 40, 4, 3, 10, 0, 0, 0),"
      " ('time', 41, 41, 4, 5, 16, 7, 0, 0), ('datetime2', 42, 42, 4, 8, 27, 7, 0, 0),"
      " ('datetimeoffset', 43, 43, 4, 10, 34, 7, 0, 0), ('tinyint', 48, 48, 4, 1, 3, 0, 0, 0),"
      " ('smallint', 52, 52, 4, 2, 5, 0, 0, 0), ('int', 56, 56, 4, 4, 10, 0, 0, 0),"
      " ('smalldatetime', 58, 58, 4, 4, 16, 0, 0, 0), ('real', 59, 59, 4, 4, 24, 0, 0, 0),"
      " ('money', 60, 60, 4, 8, 19, 4, 0, 0), ('datetime', 61, 61, 4, 8, 23, 3, 0, 0),"
      " ('float', 62, 62, 4, 8, 53, 0, 0, 0), ('sql_variant', 98, 98, 4, 8016, 0, 0, 0, 0),"
      " ('ntext', 99, 99, 4, 16, 0, 0, 0, 0), ('bit', 104, 104, 4, 1, 1, 0, 0, 0),"
      " ('decimal', 106, 106, 4, 17, 38, 38, 0, 0), ('numeric', 108, 108, 4, 17, 38, 38, 0, 0),"
      " ('smallmoney', 122, 122, 4, 4, 10, 4, 0, 0), ('bigint', 127, 127, 4, 8, 19, 0, 0, 0),"
      " ('hierarchyid', 240, 128, 4, 892, 0, 0, 0, 1), ('geometry', 240, 129, 4, -1, 0, 0, 0, 1),"
      " ('geography', 240, 130, 4, -1, 0, 0, 0, 1), ('varbinary', 165, 165, 4, 8000, 0, 0, 0, 0),"
      " ('varchar', 167, 167, 4, 8000, 0, 0, 0, 0), ('binary', 173, 173, 4, 8000, 0, 0, 0, 0),"
      " ('char', 175, 175, 4, 8000, 0, 0, 0, 0), ('timestamp', 189, 189, 4, 8, 0, 0, 0, 0),"
      " ('nvarchar', 231, 231, 4, 8000, 0, 0, 0, 0), ('nchar', 239, 239, 4, 8000, 0, 0, 0, 0),"
      " ('xml', 241, 241, 4, -1, 0, 0, 0, 0), ('sysname', 231, 256, 4, 256, 0, 0, 0, 0),"
      " ('Phone', 231, 257, 1, 40, 0, 0, 1, 0), ('Amount', 106, 258, 1, 9, 12, 2, 1, 0),"
      " ('Code', 167, 259, 5, 10, 0, 0, 1, 0)",
      // The tables, as
      //   CREATE TABLE sales.Customer (CustomerID int IDENTITY CONSTRAINT PK_Customer PRIMARY KEY,
      //     Name nvarchar(100) NOT NULL, Phone dbo.Phone, Notes nvarchar(max), Balance dbo.Amount)
      //   CREATE TABLE sales.OrderLine (LineNo int, OrderID int, ProductCode sales.Code,
      //     Quantity smallint, UnitPrice decimal(10,2), LineTotal AS Quantity * UnitPrice,
      //     RowVer rowversion, CONSTRAINT PK_OrderLine PRIMARY KEY (OrderID, LineNo))
      //   CREATE INDEX IX_OrderLine_Product ON sales.OrderLine (ProductCode, OrderID DESC) INCLUDE (Quantity)
      //   CREATE TABLE hr.Employee (EmployeeID int CONSTRAINT PK_Employee PRIMARY KEY,
      //     LastName varchar(50), HireDate date, Salary dbo.Amount, ManagerID int)
      //   CREATE TABLE hr.Timesheet (EmployeeID int, WorkDate date, Hours decimal(4,1),
      //     CONSTRAINT PK_Timesheet PRIMARY KEY (EmployeeID, WorkDate))
      //   CREATE TABLE dbo.Document (DocID uniqueidentifier CONSTRAINT PK_Document PRIMARY KEY NONCLUSTERED,
      //     Title nchar(10), Body nvarchar(max), Shape geometry, Created datetimeoffset)
      //   CREATE TABLE dbo.Misc (Flag bit, Tiny tinyint, Big bigint, Ratio float, Small real, Code char(3),
      //     Hash binary(16), Blob varbinary(max), Bits varbinary(50), Legacy text, Picture image,
      //     At time, Owner sysname, Doc xml, Stamp smalldatetime, Wide ntext, Long varchar(max))
      // and, on 2016 and later,
      //   CREATE TABLE dbo.Price (ProductCode varchar(10) CONSTRAINT PK_Price PRIMARY KEY, Amount money,
      //     ValidFrom datetime2 GENERATED ALWAYS AS ROW START, ValidTo datetime2 GENERATED ALWAYS AS ROW END,
      //     PERIOD FOR SYSTEM_TIME (ValidFrom, ValidTo))
      //     WITH (SYSTEM_VERSIONING = ON (HISTORY_TABLE = dbo.PriceHistory))
      // whose history table the server makes with the same columns and a
      // clustered index on the period's end and start.
      "INSERT INTO sys.tables (name, object_id, schema_id, max_column_id_used) VALUES"
      " ('Customer', 581577110, 5, 5), ('OrderLine', 597577167, 5, 7), ('Employee', 613577224, 6, 5),"
      " ('Timesheet', 677577452, 6, 3), ('Document', 661577395, 1, 5), ('Misc', 709577566, 1, 17)",
      // A table the system made: not a user table.
      "INSERT INTO sys.tables (name, object_id, schema_id, is_ms_shipped) VALUES ('sysdiagrams_shipped', 693577509, 1, 1)",
      "INSERT INTO sys.columns (object_id, name, column_id, system_type_id, user_type_id, max_length, precision,"
      " scale, is_nullable, is_identity, is_computed) VALUES"
      " (581577110, 'CustomerID', 1, 56, 56, 4, 10, 0, 0, 1, 0),"
      " (581577110, 'Name', 2, 231, 231, 200, 0, 0, 0, 0, 0),"
      " (581577110, 'Phone', 3, 231, 257, 40, 0, 0, 1, 0, 0),"
      " (581577110, 'Notes', 4, 231, 231, -1, 0, 0, 1, 0, 0),"
      " (581577110, 'Balance', 5, 106, 258, 9, 12, 2, 1, 0, 0),"
      " (597577167, 'LineNo', 1, 56, 56, 4, 10, 0, 0, 0, 0),"
      " (597577167, 'OrderID', 2, 56, 56, 4, 10, 0, 0, 0, 0),"
      " (597577167, 'ProductCode', 3, 167, 259, 10, 0, 0, 1, 0, 0),"
      " (597577167, 'Quantity', 4, 52, 52, 2, 5, 0, 1, 0, 0),"
      " (597577167, 'UnitPrice', 5, 106, 106, 9, 10, 2, 1, 0, 0),"
      " (597577167, 'LineTotal', 6, 106, 106, 9, 16, 2, 1, 0, 1),"
      " (597577167, 'RowVer', 7, 189, 189, 8, 0, 0, 0, 0, 0),"
      " (613577224, 'EmployeeID', 1, 56, 56, 4, 10, 0, 0, 0, 0),"
      " (613577224, 'LastName', 2, 167, 167, 50, 0, 0, 1, 0, 0),"
      " (613577224, 'HireDate', 3, 40, 40, 3, 10, 0, 1, 0, 0),"
      " (613577224, 'Salary', 4, 106, 258, 9, 12, 2, 1, 0, 0),"
      " (613577224, 'ManagerID', 5, 56, 56, 4, 10, 0, 1, 0, 0),"
      " (677577452, 'EmployeeID', 1, 56, 56, 4, 10, 0, 0, 0, 0),"
      " (677577452, 'WorkDate', 2, 40, 40, 3, 10, 0, 0, 0, 0),"
      " (677577452, 'Hours', 3, 106, 106, 5, 4, 1, 1, 0, 0),"
      " (661577395, 'DocID', 1, 36, 36, 16, 0, 0, 0, 0, 0),"
      " (661577395, 'Title', 2, 239, 239, 20, 0, 0, 1, 0, 0),"
      " (661577395, 'Body', 3, 231, 231, -1, 0, 0, 1, 0, 0),"
      " (661577395, 'Shape', 4, 240, 129, -1, 0, 0, 1, 0, 0),"
      " (661577395, 'Created', 5, 43, 43, 10, 34, 7, 1, 0, 0),"
      " (693577509, 'diagram_id', 1, 56, 56, 4, 10, 0, 0, 1, 0),"
      " (709577566, 'Flag', 1, 104, 104, 1, 1, 0, 1, 0, 0),"
      " (709577566, 'Tiny', 2, 48, 48, 1, 3, 0, 1, 0, 0),"
      " (709577566, 'Big', 3, 127, 127, 8, 19, 0, 1, 0, 0),"
      " (709577566, 'Ratio', 4, 62, 62, 8, 53, 0, 1, 0, 0),"
      " (709577566, 'Small', 5, 59, 59, 4, 24, 0, 1, 0, 0),"
      " (709577566, 'Code', 6, 175, 175, 3, 0, 0, 1, 0, 0),"
      " (709577566, 'Hash', 7, 173, 173, 16, 0, 0, 1, 0, 0),"
      " (709577566, 'Blob', 8, 165, 165, -1, 0, 0, 1, 0, 0),"
      " (709577566, 'Bits', 9, 165, 165, 50, 0, 0, 1, 0, 0),"
      " (709577566, 'Legacy', 10, 35, 35, 16, 0, 0, 1, 0, 0),"
      " (709577566, 'Picture', 11, 34, 34, 16, 0, 0, 1, 0, 0),"
      " (709577566, 'At', 12, 41, 41, 5, 16, 7, 1, 0, 0),"
      " (709577566, 'Owner', 13, 231, 256, 256, 0, 0, 1, 0, 0),"
      " (709577566, 'Doc', 14, 241, 241, -1, 0, 0, 1, 0, 0),"
      " (709577566, 'Stamp', 15, 58, 58, 4, 16, 0, 1, 0, 0),"
      " (709577566, 'Wide', 16, 99, 99, 16, 0, 0, 1, 0, 0),"
      " (709577566, 'Long', 17, 167, 167, -1, 0, 0, 1, 0, 0)",
      "INSERT INTO sys.indexes (object_id, name, index_id, type, type_desc, is_unique, is_primary_key) VALUES"
      " (581577110, 'PK_Customer', 1, 1, 'CLUSTERED', 1, 1),"
      " (597577167, 'PK_OrderLine', 1, 1, 'CLUSTERED', 1, 1),"
      " (597577167, 'IX_OrderLine_Product', 2, 2, 'NONCLUSTERED', 0, 0),"
      " (613577224, 'PK_Employee', 1, 1, 'CLUSTERED', 1, 1),"
      " (677577452, 'PK_Timesheet', 1, 1, 'CLUSTERED', 1, 1),"
      " (661577395, NULL, 0, 0, 'HEAP', 0, 0),"
      " (661577395, 'PK_Document', 2, 2, 'NONCLUSTERED', 1, 1),"
      " (693577509, 'PK_sysdiagrams', 1, 1, 'CLUSTERED', 1, 1)",
      "INSERT INTO sys.index_columns (object_id, index_id, index_column_id, column_id, key_ordinal,"
      " is_descending_key, is_included_column) VALUES"
      " (581577110, 1, 1, 1, 1, 0, 0),"
      " (597577167, 1, 1, 2, 1, 0, 0), (597577167, 1, 2, 1, 2, 0, 0),"
      " (597577167, 2, 1, 3, 1, 0, 0), (597577167, 2, 2, 2, 2, 1, 0), (597577167, 2, 3, 4, 0, 0, 1),"
      " (613577224, 1, 1, 1, 1, 0, 0),"
      " (677577452, 1, 1, 1, 1, 0, 0), (677577452, 1, 2, 2, 2, 0, 0),"
      " (661577395, 2, 1, 1, 1, 0, 0),"
      " (693577509, 1, 1, 1, 1, 0, 0)",
  };
  if (modern) {
    const std::vector<std::string> temporal = {
        "INSERT INTO sys.tables (name, object_id, schema_id, max_column_id_used, temporal_type, temporal_type_desc,"
        " history_table_id) VALUES"
        " ('Price', 629577281, 1, 4, 2, 'SYSTEM_VERSIONED_TEMPORAL_TABLE', 645577338),"
        " ('PriceHistory', 645577338, 1, 4, 1, 'HISTORY_TABLE', NULL)",
        "INSERT INTO sys.columns (object_id, name, column_id, system_type_id, user_type_id, max_length, precision,"
        " scale, is_nullable, generated_always_type, generated_always_type_desc) VALUES"
        " (629577281, 'ProductCode', 1, 167, 167, 10, 0, 0, 0, 0, 'NOT_APPLICABLE'),"
        " (629577281, 'Amount', 2, 60, 60, 8, 19, 4, 1, 0, 'NOT_APPLICABLE'),"
        " (629577281, 'ValidFrom', 3, 42, 42, 8, 27, 7, 0, 1, 'AS_ROW_START'),"
        " (629577281, 'ValidTo', 4, 42, 42, 8, 27, 7, 0, 2, 'AS_ROW_END'),"
        " (645577338, 'ProductCode', 1, 167, 167, 10, 0, 0, 0, 0, 'NOT_APPLICABLE'),"
        " (645577338, 'Amount', 2, 60, 60, 8, 19, 4, 1, 0, 'NOT_APPLICABLE'),"
        " (645577338, 'ValidFrom', 3, 42, 42, 8, 27, 7, 0, 0, 'NOT_APPLICABLE'),"
        " (645577338, 'ValidTo', 4, 42, 42, 8, 27, 7, 0, 0, 'NOT_APPLICABLE')",
        "INSERT INTO sys.indexes (object_id, name, index_id, type, type_desc, is_unique, is_primary_key) VALUES"
        " (629577281, 'PK_Price', 1, 1, 'CLUSTERED', 1, 1),"
        " (645577338, 'ix_PriceHistory', 1, 1, 'CLUSTERED', 0, 0)",
        "INSERT INTO sys.index_columns (object_id, index_id, index_column_id, column_id, key_ordinal) VALUES"
        " (629577281, 1, 1, 1, 1), (645577338, 1, 1, 4, 1), (645577338, 1, 2, 3, 2)",
    };
    s.insert(s.end(), temporal.begin(), temporal.end());
  }
  return s;
}

// Real PostgreSQL tables equal, column for column, to the described tables
// that PostgreSQL can hold alike (no Unicode-only string type, nothing the
// server fills): what the per-table path reads through psqlODBC. OrderLine
// is there without the two columns the server fills, which come last.
inline std::vector<std::string> EquivalentTables() {
  return {
      "CREATE SCHEMA hr",
      "CREATE SCHEMA sales",
      "CREATE TABLE hr.\"Employee\" (\"EmployeeID\" integer, \"LastName\" varchar(50), \"HireDate\" date,"
      " \"Salary\" numeric(12,2), \"ManagerID\" integer, CONSTRAINT \"PK_Employee\" PRIMARY KEY (\"EmployeeID\"))",
      "CREATE TABLE hr.\"Timesheet\" (\"EmployeeID\" integer, \"WorkDate\" date, \"Hours\" numeric(4,1),"
      " CONSTRAINT \"PK_Timesheet\" PRIMARY KEY (\"EmployeeID\", \"WorkDate\"))",
      "CREATE TABLE sales.\"OrderLine\" (\"LineNo\" integer, \"OrderID\" integer, \"ProductCode\" varchar(10),"
      " \"Quantity\" smallint, \"UnitPrice\" numeric(10,2),"
      " CONSTRAINT \"PK_OrderLine\" PRIMARY KEY (\"OrderID\", \"LineNo\"))",
      // Without the included column, which psqlODBC would report as a key
      // column and SQL Server's SQLStatistics does not.
      "CREATE INDEX \"IX_OrderLine_Product\" ON sales.\"OrderLine\" (\"ProductCode\", \"OrderID\" DESC)",
  };
}

}  // namespace quillet::sqlserver_double
