G71 X2000 Y600 Z19
(WARDROBE SIDE, LINE BORING)
; the head's X row, spindles 1 to 5 at a time, along the front
G183 X37 Y37 Z13 I1963 T0101-05 F3000
; the head's Y row, spindles 13 to 17, across the panel
G184 X300 Y37 Z13 J563 T0113-17
; one tool along X, along Y and along a diagonal
G185 X64 Y300 Z13 I640 K32 T2
G186 X1000 Y37 Z13 J563 K64 T13
G187 X100 Y100 Z13 I400 J400 K50 T1
; shelf-pin row at the back through the hole list
G185 X37 Y563 Z13 I1963 K32 R54=5
