(* Audit: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Audit;

FROM DateTime IMPORT PutDat, DeleteDat;
IMPORT Files, Strings, Checksum;
IMPORT Storage;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Audit.
