(* Terminal: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Terminal;

FROM Strings IMPORT ReadStr, InitStr;
FROM SYSTEM IMPORT ADR, ADDRESS;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Terminal.
