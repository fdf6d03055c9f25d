(* Env: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Env;

FROM SYSTEM IMPORT ADR, ADDRESS;
IMPORT Strings;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Env.
