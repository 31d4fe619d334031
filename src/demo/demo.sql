-- The demo database: a small order book with one table for each case a user
-- meets. Quillet reads only the catalog; the rows are there for looking at.

-- A single-column key.
CREATE TABLE Customer (
  CustID integer PRIMARY KEY,
  Name varchar(40) NOT NULL,
  Credit float,
  Since datetime
);

-- An identity-style key: the server numbers new rows.
CREATE TABLE Orders (
  OrderID integer PRIMARY KEY AUTOINCREMENT,
  CustID integer NOT NULL REFERENCES Customer (CustID),
  OrderDate date NOT NULL,
  Total decimal(10,2),
  Note text
);
CREATE INDEX ix_Orders_CustID ON Orders (CustID);

-- A composite key.
CREATE TABLE OrderLine (
  OrderID integer NOT NULL REFERENCES Orders (OrderID),
  LineNo smallint NOT NULL,
  ProductID integer NOT NULL REFERENCES Product (ProductID),
  Quantity integer NOT NULL,
  Price money NOT NULL,
  PRIMARY KEY (OrderID, LineNo)
);

-- Decimal, Unicode text and binary columns, and a second, unique index.
CREATE TABLE Product (
  ProductID integer PRIMARY KEY,
  Code char(8) NOT NULL,
  Description nvarchar(100),
  ListPrice decimal(10,2),
  Available boolean NOT NULL DEFAULT 1,
  Checksum varbinary(32),
  Picture blob
);
CREATE UNIQUE INDEX ix_Product_Code ON Product (Code);

CREATE TABLE Category (
  CategoryID integer PRIMARY KEY,
  Name varchar(30) NOT NULL
);

-- A link table: every column is a key column.
CREATE TABLE ProductCategory (
  ProductID integer NOT NULL REFERENCES Product (ProductID),
  CategoryID integer NOT NULL REFERENCES Category (CategoryID),
  PRIMARY KEY (ProductID, CategoryID)
);

-- No primary key at all.
CREATE TABLE AuditLog (
  LoggedAt datetime NOT NULL,
  UserName varchar(30),
  Action varchar(200),
  Detail text
);

-- A column of a type that no procedure parameter can take: it is left out,
-- and Quillet says so.
CREATE TABLE Document (
  DocID integer PRIMARY KEY,
  Title varchar(80) NOT NULL,
  Body xml
);

INSERT INTO Customer VALUES
  (1, 'Alder & Sons', 5000.0, '2019-03-01 09:00:00'),
  (2, 'Birchwood Ltd', 1200.5, '2021-11-15 14:30:00'),
  (3, 'Cedar Trading', 0.0, '2024-01-08 08:15:00');
INSERT INTO Category VALUES (1, 'Hardware'), (2, 'Stationery');
INSERT INTO Product (ProductID, Code, Description, ListPrice, Available) VALUES
  (10, 'HAM-0001', 'Claw hammer', 24.90, 1),
  (11, 'NIB-0042', 'Fountain pen nib', 7.50, 1),
  (12, 'PAD-0007', 'Writing pad, A5', 3.20, 0);
INSERT INTO ProductCategory VALUES (10, 1), (11, 2), (12, 2);
INSERT INTO Orders (CustID, OrderDate, Total, Note) VALUES
  (1, '2024-05-02', 49.80, NULL),
  (2, '2024-05-03', 17.80, 'Deliver after 10 am');
INSERT INTO OrderLine VALUES (1, 1, 10, 2, 24.90), (2, 1, 11, 2, 7.50), (2, 2, 12, 1, 2.80);
INSERT INTO AuditLog VALUES ('2024-05-03 10:12:00', 'ann', 'Price changed', 'PAD-0007: 3.20 -> 2.80');
