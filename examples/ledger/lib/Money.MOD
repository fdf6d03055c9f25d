(* Money: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Money;

FROM RealMath IMPORT OpenRea, PutRea;
IMPORT NumConv, Strings;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Money.
