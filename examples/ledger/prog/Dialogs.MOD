(* Dialogs: part of the ledger program: menus, forms and reports. *)
IMPLEMENTATION MODULE Dialogs;

FROM Screens IMPORT GetScr, FindScr;
FROM Keyboard IMPORT ReadKey, GetKey;
FROM Strings IMPORT CompareStr, LengthStr;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Dialogs.
