(* DbLocks: the record files the ledger keeps its books in. *)
IMPLEMENTATION MODULE DbLocks;

FROM Clock IMPORT FirstClo, OpenClo;
FROM SYSTEM IMPORT ADR, ADDRESS;
IMPORT DbFiles;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END DbLocks.
