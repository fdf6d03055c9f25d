(* Forms: part of the ledger program: menus, forms and reports. *)
IMPLEMENTATION MODULE Forms;

FROM Keyboard IMPORT AddKey, FindKey;
FROM Strings IMPORT DeleteStr, AssignStr;
FROM DateTime IMPORT DeleteDat, NextDat;
FROM Menus IMPORT OpenMen, AddMen;
FROM Errors IMPORT FindErr, FirstErr;
IMPORT Screens;
IMPORT NumConv, Money;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Forms.
