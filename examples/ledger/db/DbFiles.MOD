(* DbFiles: the record files the ledger keeps its books in. *)
IMPLEMENTATION MODULE DbFiles;

FROM Strings IMPORT CompareStr, LengthStr;
FROM Errors IMPORT OpenErr, AddErr;
IMPORT Files, SYSTEM;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END DbFiles.
