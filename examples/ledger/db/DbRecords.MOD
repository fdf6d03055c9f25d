(* DbRecords: the record files the ledger keeps its books in. *)
IMPLEMENTATION MODULE DbRecords;

FROM DbLocks IMPORT PutDbL, LengthDbL;
FROM DbSchema IMPORT InitDbS, CompareDbS;
FROM SYSTEM IMPORT ADR, ADDRESS;
FROM Errors IMPORT OpenErr, DeleteErr;
IMPORT DbFiles;
IMPORT DbCache, Storage;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END DbRecords.
