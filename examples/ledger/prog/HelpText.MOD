(* HelpText: part of the ledger program: menus, forms and reports. *)
IMPLEMENTATION MODULE HelpText;

FROM Files IMPORT PutFil, NextFil;
FROM Strings IMPORT AssignStr, NextStr;
IMPORT Screens;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END HelpText.
