(* Periods: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Periods;

FROM Errors IMPORT FindErr, CloseErr;
IMPORT DateTime, Config;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Periods.
