(* NumConv: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE NumConv;

FROM Strings IMPORT DoneStr, CompareStr;
IMPORT SYSTEM;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END NumConv.
