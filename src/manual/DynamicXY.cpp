/*
 * Draws and drives the Dynamic XY page. The picture's extent is the host's travel limits widened
 * by a margin, and machine Y is mirrored into picture Y when the front reference is set. Drawing
 * happens only while a sink is attached. Clear draws the table outline and four field marks. Click
 * keeps the target both as coordinate text and in picture units. Move checks the target and both
 * velocities, then sends jog speeds and absolute moves for X and Y. Clear and Move both end by
 * emitting focusStopRequested on the manual control.
 */
#include "manual/DynamicXY.h"

#include "controller/ControllerDialect.h"
#include "controller/ManualCommands.h"
#include "manual/ManualControl.h"
#include "manual/ManualHost.h"
#include "util/Numbers.h"

namespace kvn {
namespace {

constexpr double kMargin = 20;
constexpr double kMarkLength = 100;
constexpr double kTargetRadius = 20;
constexpr double kPlotRadius = 10;

} // namespace

// The limits grown by the margin on every side: X limits -10..600 give left -30 and right 620.
PictureScale DynamicXY::Scale() const {
    const LimitsRec& lim = mc_.Host().Limits();
    return {lim.NegLim[0] - kMargin, lim.NegLim[1] - kMargin, lim.PosLim[0] + kMargin,
            lim.PosLim[1] + kMargin};
}

double DynamicXY::PictureY(double machineY) const {
    if (!mc_.Host().FrontRef()) return machineY;
    // Mirrored about the middle of the picture, so that the table maps onto itself and a
    // position at either limit stays inside the picture.
    const PictureScale s = Scale();
    // With Y limits 0..800 the scale runs from -20 to 820, so top + bottom is 800: machine 0 maps
    // to 800 and machine 800 maps to 0.
    return s.top + s.bottom - machineY;
}

std::array<FieldMark, 4> DynamicXY::Marks() const {
    const FieldOffsets& o = mc_.Host().Offsets();
    auto mark = [&](const char* label, int row, bool left) {
        // A mark lies at the first offset row plus the offset of its own row (rows 2 to 5).
        return FieldMark{label, o.X(1) + o.X(row), o.Y(1) + o.Y(row), left};
    };
    return {mark("N/S", 2, false), mark("A", 3, true), mark("T", 4, false), mark("M/R", 5, true)};
}

void DynamicXY::Clear() {
    if (sink_) {
        const LimitsRec& lim = mc_.Host().Limits();
        sink_->Clear(Scale());
        const double x1 = lim.NegLim[0], y1 = lim.NegLim[1], x2 = lim.PosLim[0], y2 = lim.PosLim[1];
        sink_->Line(x1, y1, x2, y1, kPictureFore);
        sink_->Line(x2, y1, x2, y2, kPictureFore);
        sink_->Line(x2, y2, x1, y2, kPictureFore);
        sink_->Line(x1, y2, x1, y1, kPictureFore);
        const bool front = mc_.Host().FrontRef();
        for (const FieldMark& m : Marks()) {
            const double y = PictureY(m.y);
            const double dx = m.opensLeft ? -kMarkLength : kMarkLength;
            // With the front reference, the vertical stroke points the other way to follow the
            // mirrored Y, and so does the label's placement below.
            const double dy = front ? -kMarkLength : kMarkLength;
            sink_->Line(m.x, y, m.x + dx, y, kPictureFore);
            sink_->Line(m.x, y, m.x, y + dy, kPictureFore);
            const double n = static_cast<double>(std::string(m.label).size());
            // A left-opening label ends 20 short of its mark. For "M/R" (n = 3), tx = x - 20 -
            // 180.
            const double tx = m.opensLeft ? m.x - 20 - kLetterWidth * n : m.x + 20;
            sink_->Text(tx, front ? y - 100 : y + 20, m.label, m.opensLeft);
        }
    }
    emit mc_.focusStopRequested();
}

void DynamicXY::Click(double x, double y, bool leftButton) {
    // Any other button only redraws the picture and leaves the target and captions as they were.
    if (!leftButton) {
        Clear();
        return;
    }
    if (sink_) {
        // The previous target is erased by drawing over it in the background colour before the new
        // one is drawn.
        sink_->Circle(targetX_, targetY_, kTargetRadius, kPictureBack);
        sink_->Circle(x, y, kTargetRadius, kPictureFore);
    }
    const std::string nx = FormatCoord(x);
    const std::string ny = FormatCoord(PictureY(y)); // the mirror is its own inverse
    // Each coordinate whose text changes emits targetChanged and calls JogStop. A click that
    // changes both does this twice; a click that formats to the same text does neither.
    if (nx != dynX_) {
        dynX_ = nx;
        emit mc_.targetChanged();
        mc_.JogStop();
    }
    if (ny != dynY_) {
        dynY_ = ny;
        emit mc_.targetChanged();
        mc_.JogStop();
    }
    // Kept in picture units so that the next click can erase this circle where it was drawn.
    targetX_ = static_cast<float>(x);
    targetY_ = static_cast<float>(y);
    targetChosen_ = true;
}

void DynamicXY::Move() {
    ManualHost& h = mc_.Host();
    JogControl& jog = mc_.Jog();
    if (!targetChosen_) {
        // The captions read 0 before the first click: a move there is nothing the operator chose.
        h.Message("Dynamic XY: click the target on the picture first.\n\nNothing was sent "
                  "to the controller.",
                  "Manual Control");
        return;
    }
    const std::optional<double> vx = jog.Velocity(0);
    // Velocity has already told the operator why, so the move simply ends with nothing sent.
    if (!vx) return;
    const std::optional<double> vy = jog.Velocity(1);
    if (!vy) return;
    const double x = StrictNum(dynX_).value_or(0), y = StrictNum(dynY_).value_or(0);
    if (!jog.InsideTravel(0, AxisBox::Move, x, "the Dynamic XY target X " + NumTextTrim(x)) ||
        !jog.InsideTravel(1, AxisBox::Move, y, "the Dynamic XY target Y " + NumTextTrim(y)))
        return;
    // Both speeds go out before either move, and each move is followed by MotionSent. Targets are
    // scaled by the axis resolution: X 250 with resolution 1000 is sent as 250000.
    h.Send(dialect::JogSpeed(0, jog.JogSpeedText(0, *vx)));
    h.Send(dialect::JogSpeed(1, jog.JogSpeedText(1, *vy)));
    h.Send(dialect::MoveAxisTo(0, x * h.Resolution(0)));
    mc_.MotionSent();
    h.Send(dialect::MoveAxisTo(1, y * h.Resolution(1)));
    mc_.MotionSent();
    emit mc_.focusStopRequested();
}

void DynamicXY::Plot(double machineX, double machineY, Rgb colour) {
    // Only Y is mirrored; X is the same in machine and picture units.
    if (sink_) sink_->Circle(machineX, PictureY(machineY), kPlotRadius, colour);
}

} // namespace kvn
