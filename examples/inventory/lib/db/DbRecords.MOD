IMPLEMENTATION MODULE DbRecords;

(* Fixed-size records in a file. (* Record 0 holds the header. *) *)

FROM SYSTEM IMPORT ADDRESS, TSIZE;
FROM Files IMPORT File, Open, Close, ReadBlock, WriteBlock;
FROM Storage IMPORT ALLOCATE, DEALLOCATE;

PROCEDURE ReadRecord(table: Table; n: CARDINAL; buffer: ADDRESS);
END ReadRecord;

END DbRecords.
