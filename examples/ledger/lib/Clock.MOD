(* Clock: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Clock;

IMPORT SYSTEM;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Clock.
