(* Keyboard: a basic library module, shared with other programs. *)
IMPLEMENTATION MODULE Keyboard;

IMPORT Terminal, SYSTEM;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Keyboard.
