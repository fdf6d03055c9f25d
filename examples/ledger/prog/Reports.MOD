(* Reports: part of the ledger program: menus, forms and reports. *)
IMPLEMENTATION MODULE Reports;

FROM Accounts IMPORT FirstAcc, PutAcc;
FROM Balances IMPORT AssignBal, OpenBal;
FROM DbQuery IMPORT InitDbQ, OpenDbQ;
FROM DateTime IMPORT InitDat, CompareDat;
IMPORT Printing, Journal;
IMPORT Money;
IMPORT Strings, Sort;
IMPORT Screens, Budget;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Reports.
