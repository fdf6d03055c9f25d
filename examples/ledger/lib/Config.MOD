(* Config: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Config;

FROM Files IMPORT GetFil, FirstFil;
IMPORT Strings, Env, Errors;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Config.
