(* Trace: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Trace;

FROM Strings IMPORT CompareStr, PutStr;
IMPORT Files;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Trace.
