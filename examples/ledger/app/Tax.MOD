(* Tax: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Tax;

FROM Money IMPORT NextMon, CompareMon;
FROM Periods IMPORT AddPer, GetPer;
IMPORT Config;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Tax.
