(* Checksum: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Checksum;

FROM SYSTEM IMPORT ADR, ADDRESS;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Checksum.
