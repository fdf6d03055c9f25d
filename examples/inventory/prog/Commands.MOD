IMPLEMENTATION MODULE Commands;

(* Reads one command line from the terminal and carries it out. *)

IMPORT Strings, Terminal;
FROM DbItems IMPORT Item, FindItem;
FROM DbStock IMPORT AddStock, TakeStock;

PROCEDURE Read(VAR command: Command);
VAR line: ARRAY [0..79] OF CHAR;
BEGIN
  Terminal.ReadLine(line);
  Strings.Split(line, command.kind, command.item, command.count)
END Read;

PROCEDURE Execute(command: Command);
VAR item: Item;
BEGIN
  IF FindItem(command.item, item) THEN
    IF command.kind = Add THEN
      AddStock(item, command.count)
    ELSE
      TakeStock(item, command.count)
    END
  ELSE
    Terminal.WriteLine("No such item.")
  END
END Execute;

END Commands.
