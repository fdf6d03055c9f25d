IMPLEMENTATION MODULE DbStock;

<* IF TRACE THEN *> IMPORT Trace; <* END *>
IMPORT DbItems, DbRecords;

PROCEDURE AddStock(item: DbItems.Item; count: CARDINAL);
END AddStock;

END DbStock.
