(* DbIndex: the record files the ledger keeps its books in. *)
IMPLEMENTATION MODULE DbIndex;

FROM Sort IMPORT InitSor, DeleteSor;
FROM Hash IMPORT LengthHas, FirstHas;
FROM Storage IMPORT InitSto, DeleteSto;
IMPORT DbRecords, DbFiles;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END DbIndex.
