(* Storage: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Storage;

IMPORT SYSTEM;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Storage.
