(* Budget: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Budget;

FROM Money IMPORT PutMon, DeleteMon;
IMPORT Accounts;
IMPORT Balances, Periods;
IMPORT RealMath;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Budget.
