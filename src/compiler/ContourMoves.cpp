// Contour moves after a G88: straight lines with rounded or chamfered corners, and arcs
// given by centre, radius or angle.
#include <cmath>

#include "compiler/StatementCompiler.h"
#include "util/Numbers.h"

namespace kvn {

// True only for a vertical router on the top face or a horizontal router on an edge face at X or
// Y. When it is false, both move handlers return without output and leave the previous point where
// it was.
bool StatementCompiler::CanRout() const {
    const int kind = Tool(currentTool_).ToolKind;
    const int face = Face();
    return (kind == kVerticalRouter && face == kTopFace) ||
           (IsHorizontalRouter(kind) && (IsEdgeAtY(face) || IsEdgeAtX(face)));
}

void StatementCompiler::ReadFeed(bool arc) {
    if (HasWord('F')) feed_ = Word('F') * (inchMode_ ? 0.0254 : 1.0);
    // A feed that is zero, negative or NaN returns here and leaves feedText_ as the previous move
    // set it.
    if (!(feed_ > 0)) return;
    // Most moves keep the feed of the move before: its word is made once.
    if (lastFeedText_.empty() || feedTextOf_ != feed_ || feedTextArc_ != arc) {
        lastFeedText_ = "F" + (arc ? NumText(feed_) : NumTextTrim(feed_));
        feedTextOf_ = feed_;
        feedTextArc_ = arc;
    }
    feedText_ = lastFeedText_;
}

void StatementCompiler::StraightMove() {
    if (!CanRout()) return;
    ReadFeed(false);
    const double u = Word('U');
    const double d = AngleOf(prevX_, prevY_, curX_, curY_);
    if (cornerR_ != 0) {
        // The corner left pending by the previous G1 is written now that the outgoing
        // direction is known.
        const double r = std::fabs(cornerR_);
        const double e = cornerE_;
        // A lies r before the corner along the incoming direction e, and B lies r after it along
        // the outgoing direction d, both in degrees.
        const double ax = cornerX_ - r * CosD(e), ay = cornerY_ - r * SinD(e);
        const double bx = cornerX_ + r * CosD(d), by = cornerY_ + r * SinD(d);
        out_ += "G01" + PlacePoint(ax, ay, curZ_, currentTool_);
        // A positive U rounds the corner with an arc of radius U. A negative U, or a move with no
        // turn, joins A and B with a straight line. With e = 0, d = 90 and arcSwap_ false, e > d
        // is false and G02 is written.
        if (cornerR_ > 0 && e != d) {
            out_ += (arcSwap_ != (e > d)) ? ",G03" : ",G02";
            out_ += "R" + NumText(cornerR_) + PlacePoint(bx, by, curZ_, currentTool_);
        } else {
            out_ += ",G01" + PlacePoint(bx, by, curZ_, currentTool_);
        }
        cornerR_ = 0;
    }
    // A non-zero U does not write this move: its end becomes the pending corner, which the next
    // straight move finishes.
    if (u == 0) {
        out_ += ",G01";
        AppendPoint(out_, curX_, curY_, curZ_, currentTool_);
        out_ += feedText_;
    } else {
        cornerR_ = u;
        cornerX_ = curX_;
        cornerY_ = curY_;
        cornerE_ = d;
    }
    // This is updated even for a pending corner, so the next direction is measured from the corner
    // point.
    prevX_ = curX_;
    prevY_ = curY_;
}

void StatementCompiler::ArcMove(bool clockwise) {
    if (!CanRout()) return;
    ReadFeed(true);
    std::string words;
    // With A, the current point is the centre and I/J become the centre minus the previous point.
    // The end lies at angle A on that circle. Mirror modes 2 and 3 negate the X term, and modes 1
    // and 3 add the Y term instead of subtracting it.
    if (HasWord('A')) {
        const double a = Word('A') * kDegToRad;
        const double cx = curX_, cy = curY_;
        I_ = cx - prevX_;
        J_ = cy - prevY_;
        const double r = std::sqrt(I_ * I_ + J_ * J_);
        curX_ =
            (mirrorMode_ == 2 || mirrorMode_ == 3) ? cx - r * std::cos(a) : cx + r * std::cos(a);
        curY_ =
            (mirrorMode_ == 1 || mirrorMode_ == 3) ? cy + r * std::sin(a) : cy - r * std::sin(a);
        MirrorIJ();
        words = "I" + NumText(I_ * unitFactor_) + "J" + NumText(J_ * unitFactor_);
    } else {
        if (HasWord('I')) I_ = Word('I');
        if (HasWord('J')) J_ = Word('J');
        const double u = Word('U');
        if (u == 0) {
            MirrorIJ();
            if (HasWord('K')) K_ = Word('K');
            words = "I" + NumTextTrim(I_ * unitFactor_) + "J" + NumTextTrim(J_ * unitFactor_) +
                    "K" + NumTextTrim(K_ * unitFactor_);
        } else {
            words = "R" + NumText(u);
        }
    }
    // arcSwap_ inverts the direction the statement asked for.
    const bool cw = clockwise != arcSwap_;
    out_ +=
        (cw ? "G02" : "G03") + words + PlacePoint(curX_, curY_, curZ_, currentTool_) + feedText_;
    prevX_ = curX_;
    prevY_ = curY_;
}

} // namespace kvn
