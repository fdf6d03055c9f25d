IMPLEMENTATION MODULE GeoRect;

(* A rectangle is two corner points. (* Nested comments are fine. *) *)
FROM GeoPoint IMPORT Point, MakePoint;

PROCEDURE MakeRect(x0, y0, x1, y1: INTEGER): Rect;
BEGIN
  RETURN Rect{MakePoint(x0, y0), MakePoint(x1, y1)}
END MakeRect;

END GeoRect.
