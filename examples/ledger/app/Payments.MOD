(* Payments: bookkeeping: accounts, postings and what is made of them. *)
IMPLEMENTATION MODULE Payments;

FROM Postings IMPORT DonePos, FindPos;
IMPORT Invoices, Suppliers, Customers;
IMPORT Money;
IMPORT Currency, Journal;

PROCEDURE Init;
BEGIN
END Init;

BEGIN
  Init
END Payments.
