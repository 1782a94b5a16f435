G71 X1200 Y800 Z8
(BACK PANEL WITH GROOVES)
; grooves along X: one full length, one only to the middle from the mirrored end
G85 X0 Y20 Z4 Q1200 T27
G85 X0 Y780 Z4 Q600 T27 G56/
; grooves along Y, with their own feed; the second with its end mirrored
G86 X20 Y0 Z4 Q800 T27 F5000
G86 X1180 Y0 Z4 Q400 T27 G55/
; the same groove with Y mirrored from here on
G55
G86 X600 Y0 Z4 Q300 T27
G54
