(* DbBackup: the record files the ledger keeps its books in. *)
IMPLEMENTATION MODULE DbBackup;

FROM DbFiles IMPORT GetDbF, CompareDbF;
FROM Files IMPORT OpenFil, LengthFil;
FROM Checksum IMPORT FindChe, OpenChe;
FROM DateTime IMPORT NextDat, GetDat;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END DbBackup.
