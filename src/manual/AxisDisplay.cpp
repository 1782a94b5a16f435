/*
 * Turns each controller report into three axis values, formats them, plots X and Y, sizes the Z
 * bar and tracks the largest following errors, then publishes the texts. Tick drives all of this,
 * and SetMode chooses which report it asks for.
 */
#include "manual/AxisDisplay.h"

#include <cmath>

#include "controller/ControllerDialect.h"

#include "manual/ManualControl.h"
#include "manual/ManualHost.h"
#include "manual/PositionPublisher.h"
#include "platform/FieldSplitter.h"
#include "util/Numbers.h"

namespace kvn {
namespace {

// A reply with three values in it is at least this long.
constexpr std::size_t kShortestReply = 15;
constexpr double kZBarTwips = 1680;

} // namespace

std::optional<double> ZBarScale(const LimitsRec& limits) {
    const double top = std::nearbyint(limits.PosLim[2]);
    if (top == 0) return std::nullopt;
    // With PosLim Z 120 and NegLim Z 0, the scale is 1680 / 120 = 14 twips per unit.
    return kZBarTwips / top - limits.NegLim[2];
}

std::optional<std::array<double, 3>> AxisValues(const std::string& reply, const ManualHost& host) {
    if (reply.size() < kShortestReply) return std::nullopt;
    const FieldSplitter fields(reply, " ");
    std::array<double, 3> v{};
    for (int a = 0; a < 3; ++a)
        v[static_cast<size_t>(a)] = LeadNum(fields.Field(a + 1)) / host.Resolution(a);
    return v;
}

void AxisDisplay::SetMode(Mode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    emit mc_.displayChanged();
}

std::string AxisDisplay::LabelFEX() const {
    return NumText(maxX_);
}
std::string AxisDisplay::LabelFEY() const {
    return NumText(maxY_);
}

void AxisDisplay::Tick() {
    ManualHost& h = mc_.Host();
    std::string reply;
    if (mode_ == Mode::Position) {
        reply = h.ControlChar(control::ReportPositions);
        // In position mode the maxima reset on each tick, so the FE labels read 0.
        maxX_ = maxY_ = 0;
    } else {
        reply = h.ControlChar(control::ReportFollowingErrors);
    }
    const auto values = AxisValues(reply, h);
    if (!values) return;
    const std::array<double, 3>& v = *values;
    for (int a = 0; a < 3; ++a)
        texts_[a] = FormatNumber(v[static_cast<size_t>(a)], 3, 2, 2);
    mc_.DynXY().Plot(v[0], v[1], h.PlotColour());
    // The bar uses the two-decimal text, not the raw value.
    if (auto scale = ZBarScale(h.Limits())) zBar_ = LeadNum(texts_[2]) * *scale;
    if (mode_ == Mode::FError) {
        if (std::fabs(v[0]) > std::fabs(maxX_)) maxX_ = v[0];
        if (std::fabs(v[1]) > std::fabs(maxY_)) maxY_ = v[1];
    }
    emit mc_.displayChanged();
    if (!ready_) {
        // The tick that first obtains the handles publishes nothing. Later ticks send X, Y and Z
        // as items 401 to 403.
        ready_ = publisher_->ObtainHandles();
        return;
    }
    for (int a = 0; a < 3; ++a)
        publisher_->Publish(401 + a, texts_[a]);
}

} // namespace kvn
