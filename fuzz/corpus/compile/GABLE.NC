G71 X720 Y560 Z18
(CABINET GABLE, SYSTEM 32)
* Left gable of a base cabinet: shelf-pin rows, hinge cups, dowels.
* Every hole carries its diameter (R54=) so the head drills them in one block.
;
; shelf-pin rows 37 mm in from the front and the back edge
G185 X37 Y37 Z13 I677 K32 R54=5
G185 X37 Y523 Z13 I677 K32 R54=5
; hinge cups, 35 mm, 22.5 from the front edge; the second pair mirrored to the back
G81 X100 Y22.5 Z13 R54=35
G81 X620 Y22.5 Z13 R54=35
G81 X100 Y22.5 Z13 R54=35 G55
G81 X620 Y22.5 Z13 R54=35 G55
; through holes for the connecting bolts, a pair 32 apart across the panel
G81 X360 Y248 Z18 R54=8
G81 X360 Y280 Z18 R54=8
; dowels in the bottom edge (face 3) and in the front edge (face 1)
G81 X12 Y96 Z9 P3 R54=8
G81 X12 Y464 Z9 P3 R54=8
G81 X64 Y30 Z9 P1 R54=8
G81 X656 Y30 Z9 P1 R54=8
; groove for the back panel, cut after the holes
G85 X0 Y540 Z8 Q720 T27
