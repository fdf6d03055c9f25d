(* Journal: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Journal;

FROM DbRecords IMPORT DoneDbR, FindDbR;
FROM DbIndex IMPORT AddDbI, AssignDbI;
FROM Storage IMPORT InitSto, NextSto;
IMPORT DateTime, Money;
IMPORT Periods;
IMPORT Errors;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Journal.
