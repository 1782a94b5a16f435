#include "manual/ManualControl.h"

#include "controller/ControllerDialect.h"
#include "manual/ManualHost.h"
#include "manual/PositionPublisher.h"

namespace kvn {

namespace {
constexpr int kTimerManAxisMs = 50;
} // namespace

ManualControl::ManualControl(ManualHost& host, PositionPublisher& publisher, QObject* parent)
    : QObject(parent), host_(host), jog_(*this), dynXY_(*this), openLoop_(*this),
      display_(*this, publisher) {
    timerManAxis_.setInterval(kTimerManAxisMs);
    connect(&timerManAxis_, &QTimer::timeout, this, [this] { display_.Tick(); });
}

ManualControl::~ManualControl() = default;

void ManualControl::JogStop() {
    host_.ManualSend(dialect::Text(Cmd::StopAllJogs));
    host_.ManualSend(dialect::Text(Cmd::StopAllJogs));
    jog_.ClearJogHeld();
}

void ManualControl::SetPoint() {
    ClearFree();
    host_.ManualSendLimits();
    host_.ManualControlChar(control::AbortAll);
    host_.ManualControlChar(control::DisablePlcs);
    host_.ManualSend(dialect::Text(Cmd::AbortPrograms));
    host_.ManualSend(dialect::Text(Cmd::RunSetPointProgram));
    host_.ManualSend(dialect::Text(Cmd::FullFeedOverride));
    emit focusStopRequested();
}

void ManualControl::SetDisplayTimerEnabled(bool on) {
    if (on && !timerManAxis_.isActive()) timerManAxis_.start();
    if (!on) timerManAxis_.stop();
}

void ManualControl::EnterAxisPage() {
    SetDisplayTimerEnabled(true);
    jog_.EnterPage();
}

void ManualControl::ManualShown(int manSubPage) {
    manSubPage_ = manSubPage;
    if (manSubPage == AxisPage) EnterAxisPage();
}

void ManualControl::ManualLeft() {
    SetDisplayTimerEnabled(false);
    if (jog_.JogHeld()) JogStop();
}

void ManualControl::ManSubPageChanged(int page) {
    if (page == manSubPage_) return;
    manSubPage_ = page;
    if (jog_.JogHeld()) JogStop();
    if (page == AxisPage)
        EnterAxisPage();
    else
        SetDisplayTimerEnabled(false);
}

void ManualControl::XyzPageChanged(int from, int to) {
    if (to == OpenLoopPage) JogStop();
    if (from == OpenLoopPage) ClearFree();
    dynXY_.Clear();
}

void ManualControl::WindowDeactivated() {
    if (jog_.JogHeld()) JogStop();
}

bool ManualControl::KeyboardJog(int key, Qt::KeyboardModifiers mods, int xyzPage) {
    if (!host_.ManualStartEnabled()) return false;
    return jog_.KeyboardJog(key, mods, xyzPage);
}

} // namespace kvn
