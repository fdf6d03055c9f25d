IMPLEMENTATION MODULE Strings;

PROCEDURE FromCard(n: CARDINAL): String;
END FromCard;

END Strings.
