(* Currency: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Currency;

FROM Config IMPORT CompareCon, AssignCon;
IMPORT Money, RealMath;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Currency.
