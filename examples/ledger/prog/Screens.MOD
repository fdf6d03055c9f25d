(* Screens: part of the ledger program: menus, forms and reports. *)
IMPLEMENTATION MODULE Screens;

FROM Terminal IMPORT OpenTer, CompareTer;
FROM Storage IMPORT CompareSto, AddSto;
IMPORT Strings, SYSTEM;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Screens.
