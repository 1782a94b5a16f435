#pragma once
// Writes one move of the tool centre as an output statement: rounds the end point to three
// decimals, leaves out lines of no length, marks the previous move "B1" when the two run on
// smoothly (within 10 degrees), and writes arcs with their centre relative to the start.
#include "cutcomp/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// What the writer remembers from one statement to the next. It outlives a program: the
// first move of a program is compared with the last move of the one before.
struct WriterState {
    PointXY Last;          // last point written
    double LastRadius = 0; // radius of the last move
    double EndHeading = 0; // heading at the end of the last move, radians
};

class MoveWriter {
  public:
    MoveWriter(WriterState& state, std::vector<std::string>& out) : st_(state), out_(out) {}

    // kind: a ContourMoveKind (kMoveContourStart: the start line of a contour without moves).
    // (x, y) is the end point and is rounded in place; (i, j) the absolute arc centre (0 when
    // none); r the arc's signed radius (0 when none). text is the statement whose tail (depth
    // and feed, from its first "Z") goes with the move; for a start line it is the start
    // line's own text.
    void EmitMove(int kind, double& x, double& y, double i, double j, double r,
                  std::string_view text);

  private:
    WriterState& st_;
    std::vector<std::string>& out_;
};

// The plain decimal form of a number rounded to thousandths (RoundCoord): no leading blank,
// no trailing zeros, "0." before a fraction below 1, "-" for negatives, "0" for zero of
// either sign; 15 significant digits at most, the exponent form from 1E+15 on.
void AppendPlainNumber(std::string& out, double v);

} // namespace kvn
