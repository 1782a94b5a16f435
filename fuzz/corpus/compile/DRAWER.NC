G71 X564 Y140 Z16
(DRAWER FRONT, HANDLE BY SIZE)
' the quote form is scanned but not compiled
!E=L/2
!F=H/2
* two handle holes on fronts wider than 400 mm
G151 R50=1 Y400 X=L
G81 P5 T11 Z16 X=E-48 Y=F
G81 T11 Z16 X=E+48 Y=F
G152
* one knob on narrow fronts
G151 R50=3 Y400 X=L
G81 T11 Z16 X=E Y=F
G152
* wide and low fronts get a dowel in each end
G151 R50=1 R51=0 R52=0 Y400 J200 X=L I=H
G81 X30 Z8 P3 T26 Y=F
G81 X30 Z8 P4 T26 Y=F
G152
; a mark in the corner, then the same mark mirrored in Y and in both
G81 X20 Y20 Z2 P5 T1
G55
G81 X20 Y20 Z2 T1
G57
G81 X20 Y20 Z2 T1
G54
