IMPLEMENTATION MODULE GeoPoint;

PROCEDURE MakePoint(x, y: INTEGER): Point;
BEGIN
  RETURN Point{x, y}
END MakePoint;

END GeoPoint.
