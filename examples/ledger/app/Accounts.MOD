(* Accounts: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Accounts;

FROM DbRecords IMPORT CloseDbR, FirstDbR;
FROM Money IMPORT LengthMon, PutMon;
IMPORT DbIndex, Strings, Postings, Errors;
IMPORT Lists;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Accounts.
