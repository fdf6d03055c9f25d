(* Errors: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Errors;

FROM Strings IMPORT WriteStr, FirstStr;
IMPORT Terminal;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Errors.
