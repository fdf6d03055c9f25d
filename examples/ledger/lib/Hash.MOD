(* Hash: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Hash;

FROM SYSTEM IMPORT ADR, ADDRESS;
IMPORT Strings;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Hash.
