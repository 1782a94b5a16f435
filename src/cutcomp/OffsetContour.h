#pragma once
// Turns the collected moves of one contour into the path of the tool centre: each move is
// shifted sideways by the contour's offset; where two shifted moves cross they are cut back
// to the crossing, where they leave a gap an arc about the junction closes it.
#include "cutcomp/Geometry.h"
#include "cutcomp/MoveWriter.h"
#include "cutcomp/SegmentList.h"

namespace kvn {

// The last move the pass collected before the contour ended (kind 88 when there was none:
// then start and end are the start line's point).
struct LastMove {
    int Kind = kMoveContourStart;
    PointXY Start;
    PointXY End;
    double Radius = 0;
    PointXY Centre{kCentreNotGiven, kCentreNotGiven};
    bool CentreGiven() const {
        return !(Centre.X == kCentreNotGiven && Centre.Y == kCentreNotGiven);
    }
};

// The previous-move values and the last point written for a contour; the next contour's
// preparation overwrites them (a zero-length last line keeps the heading from before).
struct ContourCarry {
    int Kind = kMoveStartLine;
    int Sigma = 0;
    double Radius = 0;
    PointXY Centre;
    double Heading = 0;
    PointXY QLast;
};

// segs holds the start record and the moves. Every statement written carries the tail of
// its own move's record: the start line the start record's, a line or arc the record of the
// move it ends, a join arc the record of the move after the corner.
void OffsetContour(SegmentList& segs, const LastMove& last, MoveWriter& writer, ContourCarry& carry,
                   const RadiusMessage& onMessage);

} // namespace kvn
