IMPLEMENTATION MODULE DbItems;

IMPORT DbRecords, Strings;

PROCEDURE FindItem(name: ARRAY OF CHAR; VAR item: Item): BOOLEAN;
END FindItem;

END DbItems.
