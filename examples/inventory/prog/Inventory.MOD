(* Inventory: keeps the stock list of a small shop.

   The program's own modules are in this folder; the database modules are
   in ../lib/db and the basic ones in ../lib/base. VESK.RED says where. *)
MODULE Inventory;

<* M2EXTENSIONS + *>

FROM SYSTEM IMPORT ADR;  (* built into the compiler: there is no source *)
IMPORT Terminal, Commands;
FROM Reports IMPORT PrintStock, PrintOrders;
<* IF DEBUG THEN *>
IMPORT Trace;  (* debugging builds only; a conditional section is skipped whole *)
<* ELSE *>
IMPORT Strings;
<* END *>
FROM DbStock IMPORT OpenStock, CloseStock;

VAR
  command: Commands.Command;

BEGIN
  OpenStock("STOCK.DAT");
  LOOP
    Commands.Read(command);
    CASE command.kind OF
      Commands.Quit:   EXIT
    | Commands.Report: PrintStock
    | Commands.Order:  PrintOrders
    ELSE
      Commands.Execute(command)
    END
  END;
  CloseStock;
  Terminal.WriteLine("Bye.")
END Inventory.
