-- A double of SQL Server's catalog views for timing its bulk read on the
-- PostgreSQL bench server: a schema "sys" holding only the columns the
-- reader reads, filled with rows that describe the bench's tables (schema
-- public, "Table00000"... of 20 columns, make_schema.awk's shapes) in SQL
-- Server's types. For timing only: the tests' double
-- (tests/engine/SqlServerCatalogDouble.h) is the one with the views' full
-- columns and checked rows.
--   psql -v tables=10000 -f make_sqlserver_double.sql
SET client_min_messages = warning;
CREATE SCHEMA sys;
CREATE TABLE sys.schemas (name varchar(128), schema_id int, principal_id int);
CREATE TABLE sys.all_objects (name varchar(128), object_id int, schema_id int);
CREATE TABLE sys.all_columns (object_id int, name varchar(128), column_id int);
CREATE TABLE sys.types (name varchar(128), system_type_id smallint, user_type_id int, is_user_defined smallint,
  is_assembly_type smallint);
CREATE TABLE sys.tables (name varchar(128), object_id int, schema_id int, is_ms_shipped smallint,
  temporal_type smallint, history_table_id int);
CREATE TABLE sys.columns (object_id int, name varchar(128), column_id int, user_type_id int, max_length smallint,
  precision smallint, scale smallint, is_identity smallint, is_computed smallint, generated_always_type smallint);
CREATE TABLE sys.indexes (object_id int, name varchar(128), index_id int, type smallint, is_unique smallint,
  is_primary_key smallint, is_hypothetical smallint);
CREATE TABLE sys.index_columns (object_id int, index_id int, key_ordinal smallint, column_id int,
  is_descending_key smallint);

INSERT INTO sys.schemas VALUES ('public', 1, 1), ('sys', 4, 4);
INSERT INTO sys.all_objects VALUES ('columns', -1, 4), ('tables', -2, 4);
INSERT INTO sys.all_columns VALUES (-1, 'generated_always_type', 26), (-2, 'temporal_type', 32),
  (-2, 'history_table_id', 34);
INSERT INTO sys.types VALUES ('int', 56, 56, 0, 0), ('varchar', 167, 167, 0, 0), ('decimal', 106, 106, 0, 0),
  ('datetime2', 42, 42, 0, 0), ('float', 62, 62, 0, 0), ('varbinary', 165, 165, 0, 0), ('money', 60, 60, 0, 0),
  ('smallint', 52, 52, 0, 0), ('bigint', 127, 127, 0, 0), ('char', 175, 175, 0, 0), ('date', 40, 40, 0, 0),
  ('bit', 104, 104, 0, 0), ('real', 59, 59, 0, 0), ('time', 41, 41, 0, 0), ('uniqueidentifier', 36, 36, 0, 0);

INSERT INTO sys.tables
  SELECT 'Table' || lpad(t::text, 5, '0'), 1000000 + t, 1, 0, 0, NULL FROM generate_series(0, :tables - 1) t;
-- The columns of make_schema.awk, type for type: integer, varchar(40),
-- numeric(10,2), timestamp, text, double precision, bytea, money, smallint,
-- bigint, char(8), varchar(50), date, boolean, varchar(100 + t % 40), real,
-- numeric(18,4), time, uuid, text.
INSERT INTO sys.columns
  SELECT 1000000 + t, 'Col' || lpad(ty.c::text, 2, '0'), ty.c, ty.id,
    ty.len + CASE WHEN ty.c = 15 THEN t % 40 ELSE 0 END, ty.prec, ty.scale, 0, 0, 0
  FROM generate_series(0, :tables - 1) t
  CROSS JOIN (VALUES (1, 56, 4, 10, 0), (2, 167, 40, 0, 0), (3, 106, 9, 10, 2), (4, 42, 8, 27, 7),
    (5, 167, -1, 0, 0), (6, 62, 8, 53, 0), (7, 165, -1, 0, 0), (8, 60, 8, 19, 4), (9, 52, 2, 5, 0),
    (10, 127, 8, 19, 0), (11, 175, 8, 0, 0), (12, 167, 50, 0, 0), (13, 40, 3, 10, 0), (14, 104, 1, 1, 0),
    (15, 167, 100, 0, 0), (16, 59, 4, 24, 0), (17, 106, 9, 18, 4), (18, 41, 5, 16, 7), (19, 36, 16, 0, 0),
    (20, 167, -1, 0, 0)) AS ty(c, id, len, prec, scale);
-- Keys: Col01 for shapes 5 to 9, (Col02, Col01) for shapes 1 to 4; a second
-- index on (Col05, Col06 DESC) on every fourth table.
INSERT INTO sys.indexes
  SELECT 1000000 + t, 'PK_Table' || lpad(t::text, 5, '0'), 1, 1, 1, 1, 0
  FROM generate_series(0, :tables - 1) t WHERE t % 10 >= 1;
INSERT INTO sys.index_columns
  SELECT 1000000 + t, 1, 1, CASE WHEN t % 10 >= 5 THEN 1 ELSE 2 END, 0
  FROM generate_series(0, :tables - 1) t WHERE t % 10 >= 1;
INSERT INTO sys.index_columns
  SELECT 1000000 + t, 1, 2, 1, 0 FROM generate_series(0, :tables - 1) t WHERE t % 10 BETWEEN 1 AND 4;
INSERT INTO sys.indexes
  SELECT 1000000 + t, 'ix_Table' || lpad(t::text, 5, '0'), 2, 2, 0, 0, 0
  FROM generate_series(0, :tables - 1) t WHERE t % 4 = 0;
INSERT INTO sys.index_columns
  SELECT 1000000 + t, 2, k, 4 + k, (k = 2)::int FROM generate_series(0, :tables - 1) t, generate_series(1, 2) k
  WHERE t % 4 = 0;
-- Keyed as SQL Server keys its own catalog, and with statistics, so that
-- the server plans the reader's joins as it would on a catalog it knows.
ALTER TABLE sys.tables ADD PRIMARY KEY (object_id);
ALTER TABLE sys.columns ADD PRIMARY KEY (object_id, column_id);
ALTER TABLE sys.indexes ADD PRIMARY KEY (object_id, index_id);
ALTER TABLE sys.index_columns ADD PRIMARY KEY (object_id, index_id, key_ordinal);
ANALYZE sys.schemas, sys.all_objects, sys.all_columns, sys.types, sys.tables, sys.columns, sys.indexes,
  sys.index_columns;
