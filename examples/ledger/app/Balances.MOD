(* Balances: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Balances;

FROM Money IMPORT FirstMon, DoneMon;
FROM Periods IMPORT ReadPer, LengthPer;
FROM Sets IMPORT PutSet, CloseSet;
IMPORT Accounts, Postings;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Balances.
