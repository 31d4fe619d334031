# Writes the SQL of a benchmark database: TABLES tables of 20 columns each,
# in the shapes a real schema has: single-column (rowid) keys, composite keys
# in another order than the columns, WITHOUT ROWID tables, tables without a
# key, and a second index on every fourth table.
#   awk -v TABLES=10000 -f make_schema.awk | sqlite3 DB
BEGIN {
  split("integer varchar(40) decimal(10,2) datetime text float blob money smallint bigint " \
        "char(8) nvarchar(50) date boolean varchar(200) real numeric(18,4) time varbinary(16) text", type, " ")
  print "PRAGMA journal_mode = OFF;"
  print "PRAGMA synchronous = OFF;"
  print "BEGIN;"
  for (t = 0; t < TABLES; t++) {
    name = sprintf("Table%05d", t)
    shape = t % 10
    line = "CREATE TABLE " name " ("
    for (c = 1; c <= 20; c++) {
      line = line sprintf("%sCol%02d %s", c > 1 ? ", " : "", c, type[c])
      if (c == 1 && shape >= 5) line = line " PRIMARY KEY"
      if ((c == 1 || c == 2) && shape >= 1 && shape <= 4) line = line " NOT NULL"
    }
    if (shape >= 1 && shape <= 3) line = line ", PRIMARY KEY (Col02, Col01))"
    else if (shape == 4) line = line ", PRIMARY KEY (Col02, Col01)) WITHOUT ROWID"
    else line = line ")"
    print line ";"
    if (t % 4 == 0) printf("CREATE INDEX ix_%s ON %s (Col05, Col06 DESC);\n", name, name)
  }
  print "COMMIT;"
}
