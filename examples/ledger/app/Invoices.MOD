(* Invoices: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Invoices;

FROM DateTime IMPORT AssignDat, DoneDat;
FROM NumConv IMPORT GetNum, FirstNum;
IMPORT Customers, Tax;
IMPORT Money;
IMPORT Journal, Postings, DbRecords;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Invoices.
