G71 X596 Y716 Z18 F16
(KITCHEN DOOR, RAISED PANEL PROFILE)
* F16: on mirrored fields the right-hand router is swapped for its mirror
; profile 50 mm in, rounded corners R20 and one chamfered corner
G88 X50 Y50 Z6 P5 T28 F6000 S18000 G41
G1 X546 Y50 U20
G1 X546 Y666 U-10
G1 X50 Y666 U20
G1 X50 Y50 U20
G1 X546 Y50
; finger grip: radius form, centre form and angle form
G88 X248 Y600 Z10 T28 G42
G1 X348 Y600
G2 X348 Y650 U25
G1 X248 Y650
G3 X248 Y600 I0 J-25 K0
G2 X298 Y625 A180
G40
