(* Printing: part of the ledger program: menus, forms and reports. *)
IMPLEMENTATION MODULE Printing;

FROM Files IMPORT PutFil, NextFil;
FROM Config IMPORT PutCon, DoneCon;
FROM Errors IMPORT DoneErr, CloseErr;
IMPORT Strings, NumConv;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Printing.
