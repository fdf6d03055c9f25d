IMPLEMENTATION MODULE Reports;

FROM NumConv IMPORT CardToStr;
FROM DbStock IMPORT FirstInStock, NextInStock, Count;
FROM DbSuppliers IMPORT SupplierOf;
IMPORT Terminal;
(* IMPORT Printer;  no printer support any more *)

PROCEDURE PrintStock;
END PrintStock;

PROCEDURE PrintOrders;
END PrintOrders;

END Reports.
