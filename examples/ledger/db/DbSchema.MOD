(* DbSchema: the record files the ledger keeps its books in. *)
IMPLEMENTATION MODULE DbSchema;

FROM DbFiles IMPORT AssignDbF, DoneDbF;
FROM Strings IMPORT CompareStr, FindStr;
IMPORT Config;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END DbSchema.
