(* DbCache: the record files the ledger keeps its books in. *)
IMPLEMENTATION MODULE DbCache;

FROM Storage IMPORT FindSto, DoneSto;
FROM Hash IMPORT FirstHas, AssignHas;
FROM DbFiles IMPORT FirstDbF, InitDbF;
IMPORT Lists;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END DbCache.
