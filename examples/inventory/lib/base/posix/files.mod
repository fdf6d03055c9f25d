IMPLEMENTATION MODULE Files;

(* Files on a POSIX system. *)

FROM Storage IMPORT ALLOCATE;
IMPORT Strings;

PROCEDURE Open(name: ARRAY OF CHAR; VAR f: File): BOOLEAN;
END Open;

END Files.
