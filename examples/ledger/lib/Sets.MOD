(* Sets: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Sets;

FROM Storage IMPORT WriteSto, PutSto;
FROM SYSTEM IMPORT ADR, ADDRESS;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Sets.
