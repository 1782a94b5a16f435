G71 X1800 Y600 Z38
(WORKTOP, EDGE NOTCHES FOR CONNECTORS)
; notches on the front and back edge with the horizontal router along Y
G88 X300 Y0 Z19 P1 T30 F3000 G41
G1 X400 Y0
G88 X300 Y600 Z19 P2 T30 G42
G1 X400 Y600
; notches on the two ends with the horizontal router along X
G88 X0 Y200 Z19 P3 T31 G41
G1 X0 Y300
G88 X1800 Y200 Z19 P4 T31 G42
G1 X1800 Y300
; sink cut-out on the top face with the vertical router
G88 X700 Y150 Z38 P5 T29 F8000 G41
G1 X1100 Y150 U30
G1 X1100 Y450 U30
G1 X700 Y450 U30
G1 X700 Y150 U30
G1 X1100 Y150
