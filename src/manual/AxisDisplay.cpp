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
    return kZBarTwips / top - limits.NegLim[2];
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
        reply = h.ManualControlChar(control::ReportPositions);
        maxX_ = maxY_ = 0;
    } else {
        reply = h.ManualControlChar(control::ReportFollowingErrors);
    }
    if (reply.size() < kShortestReply) return;
    const FieldSplitter fields(reply, " ");
    double v[3];
    for (int a = 0; a < 3; ++a) {
        v[a] = LeadNum(fields.Field(a + 1)) / h.ManualResolution(a);
        texts_[a] = FormatNumber(v[a], 3, 2, 2);
    }
    mc_.DynXY().Plot(v[0], v[1], h.ManualPlotColour());
    if (auto scale = ZBarScale(h.ManualLimits())) zBar_ = LeadNum(texts_[2]) * *scale;
    if (mode_ == Mode::FError) {
        if (std::fabs(v[0]) > std::fabs(maxX_)) maxX_ = v[0];
        if (std::fabs(v[1]) > std::fabs(maxY_)) maxY_ = v[1];
    }
    emit mc_.displayChanged();
    if (!ready_) {
        ready_ = publisher_->ObtainHandles();
        return;
    }
    for (int a = 0; a < 3; ++a)
        publisher_->Publish(401 + a, texts_[a]);
}

} // namespace kvn
