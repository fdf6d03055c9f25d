(* Files: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Files;

FROM Strings IMPORT FirstStr, PutStr;
FROM SYSTEM IMPORT ADR, ADDRESS;
IMPORT Storage;
IMPORT Errors;
IMPORT FileSys;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Files.
