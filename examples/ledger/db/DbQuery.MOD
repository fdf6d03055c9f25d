(* DbQuery: the record files the ledger keeps its books in. *)
IMPLEMENTATION MODULE DbQuery;

IMPORT DbIndex;
IMPORT DbRecords, Sets;
IMPORT Strings;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END DbQuery.
