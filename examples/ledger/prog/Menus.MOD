(* Menus: part of the ledger program: menus, forms and reports. *)
IMPLEMENTATION MODULE Menus;

FROM Screens IMPORT WriteScr, CompareScr;
FROM Keyboard IMPORT DeleteKey, FirstKey;
FROM Strings IMPORT InitStr, ReadStr;
FROM Forms IMPORT NextFor, ReadFor;
FROM Dialogs IMPORT OpenDia, WriteDia;
IMPORT HelpText;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Menus.
