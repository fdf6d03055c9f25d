(* Ledger: keeps the books of a small firm. *)
MODULE Ledger;

FROM Config IMPORT NextCon, InitCon;
IMPORT Menus;
IMPORT Reports, Payments, Invoices;
IMPORT Budget, DbBackup, Terminal, SYSTEM;
IMPORT Errors;
<* IF DEBUG THEN *>
IMPORT Trace;  (* debugging builds only *)
<* END *>

BEGIN
  Config.Load("LEDGER.CFG");
  Menus.Run
END Ledger.
