(* Strings: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Strings;

IMPORT SYSTEM;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Strings.
