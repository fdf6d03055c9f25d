(* Sort: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Sort;

FROM Storage IMPORT AddSto, DeleteSto;
IMPORT SYSTEM;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Sort.
