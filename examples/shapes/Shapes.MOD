(* Shapes: draws a few rectangles on the screen.
   The modules it uses live in geometry/ and lib/; VESK.RED says where. *)
MODULE Shapes;

<* OPTIMIZE ON *>

FROM GeoRect IMPORT Rect, MakeRect, Area;
IMPORT Screen, Strings;

<* IF DEBUG THEN *>
IMPORT Trace;  (* only in debugging builds: hidden from the initialisation order *)
<* END *>

VAR r: Rect;

BEGIN
  r := MakeRect(0, 0, 4, 3);
  Screen.WriteLine(Strings.FromCard(Area(r)))
END Shapes.
