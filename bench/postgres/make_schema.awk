# Writes the SQL of a PostgreSQL benchmark schema: TABLES tables of 20
# columns each, in the shapes a real schema has: single-column keys,
# composite keys in another order than the columns, tables without a key,
# and a second index on every fourth table. Transactions of 500 tables keep
# the lock table small.
#   awk -v TABLES=10000 -f make_schema.awk | psql ...
BEGIN {
  split("integer varchar(40) numeric(10,2) timestamp text double_precision bytea money smallint bigint " \
        "char(8) varchar(50) date boolean varchar(200) real numeric(18,4) time uuid text", type, " ")
  print "SET client_min_messages = warning;"
  for (t = 0; t < TABLES; t++) {
    if (t % 500 == 0) print "BEGIN;"
    name = sprintf("\"Table%05d\"", t)
    shape = t % 10
    line = "CREATE TABLE " name " ("
    for (c = 1; c <= 20; c++) {
      column_type = type[c]
      if (c == 15) column_type = sprintf("varchar(%d)", 100 + t % 40)  # lengths vary as in real schemas
      gsub("_", " ", column_type)
      line = line sprintf("%s\"Col%02d\" %s", c > 1 ? ", " : "", c, column_type)
      if (c == 1 && shape >= 5) line = line " PRIMARY KEY"
      if ((c == 1 || c == 2) && shape >= 1 && shape <= 4) line = line " NOT NULL"
    }
    if (shape >= 1 && shape <= 4) line = line ", PRIMARY KEY (\"Col02\", \"Col01\"))"
    else line = line ")"
    print line ";"
    if (t % 4 == 0) printf("CREATE INDEX \"ix_Table%05d\" ON %s (\"Col05\", \"Col06\" DESC);\n", t, name)
    if (t % 500 == 499 || t == TABLES - 1) print "COMMIT;"
  }
}
