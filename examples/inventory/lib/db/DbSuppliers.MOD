IMPLEMENTATION MODULE DbSuppliers;

FROM DbRecords IMPORT Table, ReadRecord;
FROM Strings IMPORT Assign, Compare;

PROCEDURE SupplierOf(item: CARDINAL; VAR name: ARRAY OF CHAR);
END SupplierOf;

END DbSuppliers.
