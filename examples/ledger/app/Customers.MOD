(* Customers: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Customers;

FROM DbIndex IMPORT AssignDbI, LengthDbI;
FROM Strings IMPORT PutStr, AddStr;
FROM Hash IMPORT PutHas, FirstHas;
IMPORT DbRecords, Errors;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Customers.
