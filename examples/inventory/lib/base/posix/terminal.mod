IMPLEMENTATION MODULE Terminal;

IMPORT Strings;

PROCEDURE WriteLine(text: ARRAY OF CHAR);
END WriteLine;

END Terminal.
