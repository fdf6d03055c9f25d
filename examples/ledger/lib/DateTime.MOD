(* DateTime: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE DateTime;

IMPORT Clock, NumConv;
IMPORT Strings;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END DateTime.
