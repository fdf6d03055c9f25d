(* Postings: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Postings;

FROM Accounts IMPORT CloseAcc, InitAcc;
FROM DateTime IMPORT FindDat, GetDat;
FROM Audit IMPORT AddAud, DeleteAud;
IMPORT Journal, Money, DbRecords;
<* IF DEBUG THEN *>
IMPORT Trace;  (* debugging builds only *)
<* END *>

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Postings.
