G71 X764 Y300 Z18
(ADJUSTABLE SHELF)
* Sizes in variables: A pitch, B pin depth, C half length, D back row
G150(SHELF DATA) A=32 B=9 C=L/2
!D=H-37
; pins in the top face at both ends, front and back rows
G81 P5 T1 Z=B X=A Y37
G81 T1 Z=B X=L-A Y37
G81 T1 Z=B X=A Y=D
G81 T1 Z=B X=L-A Y=D
; a row of three, 32 apart, written incrementally from the centre
G81 T1 Z=B X=C-32 Y=H/2
G91
G81 T1 X32 Y0
G81 T1 X32 Y0
G90
; edge dowels on all four edges
G81 X100 Y30 Z9 P1 T25
G81 X100 Y30 Z9 P2 T25
G81 X30 Y150 Z9 P3 T26
G81 X30 Y150 Z9 P4 T26
; a through hole for a cable, back on the top face
G81 Y150 Z18 P5 T11 F2000 X=C
