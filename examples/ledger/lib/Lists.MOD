(* Lists: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Lists;

IMPORT Storage;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Lists.
