IMPLEMENTATION MODULE Trace;

IMPORT Terminal;

PROCEDURE Note(text: ARRAY OF CHAR);
BEGIN
  Terminal.WriteLine(text)
END Note;

END Trace.
