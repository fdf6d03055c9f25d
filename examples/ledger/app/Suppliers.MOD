(* Suppliers: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Suppliers;

FROM DbRecords IMPORT AddDbR, DoneDbR;
FROM Strings IMPORT PutStr, AddStr;
IMPORT DbIndex, Hash;
IMPORT Errors;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Suppliers.
