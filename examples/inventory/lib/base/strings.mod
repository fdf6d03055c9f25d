IMPLEMENTATION MODULE Strings;

PROCEDURE Assign(source: ARRAY OF CHAR; VAR target: ARRAY OF CHAR);
END Assign;

END Strings.
