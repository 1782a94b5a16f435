G70 X14 Y10 Z0.75
(JEWELLERY BOX LID, INCHES)
* Dimensioned in inches: the panel is small, and the holes are 0.197 in (5 mm).
* Rounded corners are written as centre-form arcs, whose words are scaled.
G88 X2 Y1 Z0.25 P5 T28 F200 G41
G1 X12 Y1
G3 X13 Y2 I0 J1
G1 X13 Y8
G3 X12 Y9 I-1 J0
G1 X2 Y9
G3 X1 Y8 I0 J-1
G1 X1 Y2
G3 X2 Y1 I1 J0
G81 X2 Y2 Z0.5 R54=0.197
G81 X12 Y2 Z0.5 R54=0.197
G81 X2 Y8 Z0.5 R54=0.197
G81 X12 Y8 Z0.5 R54=0.197
