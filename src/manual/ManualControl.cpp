/*
 * Turns the operator's page changes, arrow keys and link events into jog commands, and runs the
 * three timers those need: the 50 ms display tick, the reissue of a held bounded jog, and a
 * single-shot release wait. A key release does not stop at once: it starts the release timer, and
 * a press of the same key within kRepeatGapMs cancels it. Every stop goes through JogStop. When
 * neither of its two stop sends is answered, stopOwed_ is set, and LinkReopened sends the stop
 * again once the link is back. Leaving the page, changing a page, or losing the window's
 * activation stops any jog that is held or has a release pending.
 */
#include "manual/ManualControl.h"

#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "manual/ManualHost.h"
#include "manual/PositionPublisher.h"
#include "util/Strings.h"

namespace kvn {

namespace {
constexpr int kTimerManAxisMs = 50;
} // namespace

ManualControl::ManualControl(ManualHost& host, PositionPublisher& publisher, QObject* parent)
    : QObject(parent), host_(host), jog_(*this), dynXY_(*this), openLoop_(*this),
      display_(*this, publisher) {
    timerManAxis_.setInterval(kTimerManAxisMs);
    connect(&timerManAxis_, &QTimer::timeout, this, [this] { display_.Tick(); });
    reissueTimer_.setInterval(kReissueMs);
    connect(&reissueTimer_, &QTimer::timeout, this, &ManualControl::ReissueTick);
    // Single shot, so one release with no same-key press within 40 ms calls ReleaseTimeout exactly
    // once.
    releaseTimer_.setSingleShot(true);
    releaseTimer_.setInterval(kRepeatGapMs);
    connect(&releaseTimer_, &QTimer::timeout, this, &ManualControl::ReleaseTimeout);
}

ManualControl::~ManualControl() = default;

void ManualControl::JogStop() {
    reissueTimer_.stop();
    releaseTimer_.stop();
    // The held state is cleared before the stop goes out, so a reissue tick that is still queued
    // finds nothing to reissue.
    jog_.ClearJogHeld();
    host_.Send(dialect::Text(Cmd::StopAllJogs));
    bool arrived = host_.LinkOk();
    host_.Send(dialect::Text(Cmd::StopAllJogs));
    // The stop counts as arrived if either send was answered. stopOwed_ is set only when both
    // fail, and it is cleared again by any stop that arrives.
    arrived = arrived || host_.LinkOk();
    stopOwed_ = !arrived;
}

void ManualControl::SetPoint() {
    ClearFree();
    host_.SendLimits();
    host_.ControlChar(control::AbortAll);
    host_.ControlChar(control::DisablePlcs);
    host_.Send(dialect::Text(Cmd::AbortPrograms));
    host_.Send(dialect::Text(Cmd::RunSetPointProgram));
    host_.Send(dialect::Text(Cmd::FullFeedOverride));
    emit focusStopRequested();
}

void ManualControl::StartReissue() {
    if (!reissueTimer_.isActive()) reissueTimer_.start();
}

void ManualControl::ReissueTick() {
    // The timer stops itself once no jog is held, so StartReissue can start it again for the next
    // jog.
    if (!jog_.JogHeld()) {
        reissueTimer_.stop();
        return;
    }
    jog_.ReissueHeld();
}

void ManualControl::MotionSent() {
    if (!host_.LinkOk()) stopOwed_ = true;
}

void ManualControl::LinkReopened() {
    // With nothing held and no stop owed, the link's reopening sends nothing from here.
    if (!jog_.JogHeld() && !stopOwed_) return;
    std::string axes;
    for (int a = 0; a < 3; ++a)
        if (jog_.Held(a)) axes += std::string(axes.empty() ? "" : ", ") + LetterOf(a);
    // JogStop sets stopOwed_ afresh from this attempt, so the message reports whether this stop
    // reached the controller.
    JogStop();
    const std::string text =
        "The link to the controller failed while " +
        (axes.empty() ? std::string("an axis was moving") : axes + " was jogging") +
        ". Every jog was stopped as soon as the link came back." +
        (stopOwed_ ? "\n\nThe stop has not reached the controller yet: it goes out again "
                     "when the link is back."
                   : "\n\nHold the key or the arrow again to jog on.");
    // Told once this call is over: the link's opening must not wait for the operator.
    QTimer::singleShot(0, this, [this, text] { host_.Message(text, "Jog Interrupted"); });
}

std::optional<std::array<double, 3>> ManualControl::PresentPositions() {
    return AxisValues(host_.ControlChar(control::ReportPositions), host_);
}

void ManualControl::SetDisplayTimerEnabled(bool on) {
    if (on && !timerManAxis_.isActive()) timerManAxis_.start();
    if (!on) timerManAxis_.stop();
}

void ManualControl::EnterAxisPage() {
    // Bounded unless the home asks for the controller's own continuous jog.
    jogMode_ = IEquals(Trim(ReadIni("ManualControl", "JogMode")), "Continuous")
                   ? JogMode::Continuous
                   : JogMode::Bounded;
    SetDisplayTimerEnabled(true);
    jog_.EnterPage();
}

void ManualControl::ManualShown(int manSubPage) {
    manSubPage_ = manSubPage;
    // The jog mode is read and the display started only when the Axis page is the one shown.
    if (manSubPage == AxisPage) EnterAxisPage();
}

void ManualControl::ManualLeft() {
    SetDisplayTimerEnabled(false);
    if (jog_.JogHeld() || releaseTimer_.isActive()) JogStop();
}

void ManualControl::ManSubPageChanged(int page) {
    // A notice for the page already shown changes nothing and stops no jog.
    if (page == manSubPage_) return;
    manSubPage_ = page;
    if (jog_.JogHeld() || releaseTimer_.isActive()) JogStop();
    if (page == AxisPage)
        EnterAxisPage();
    else
        SetDisplayTimerEnabled(false);
}

void ManualControl::XyzPageChanged(int from, int to) {
    // Entering Open Loop always stops the jogs, and leaving it ends the motors' open-loop state.
    if (to == OpenLoopPage || jog_.JogHeld() || releaseTimer_.isActive()) JogStop();
    if (from == OpenLoopPage) ClearFree();
    dynXY_.Clear();
}

void ManualControl::WindowDeactivated() {
    if (jog_.JogHeld() || releaseTimer_.isActive()) JogStop();
}

bool ManualControl::KeyboardJog(int key, Qt::KeyboardModifiers mods, int xyzPage) {
    const auto jog = JogControl::KeyJogOf(key, mods, xyzPage, host_.FrontRef());
    if (!jog) return false;
    const std::optional<HeldJog>& held = jog_.Held(jog->axis);
    // "same" means this axis is already held by a key (not the up-down) in the same direction.
    const bool same = held && !held->upDown && held->negative == jog->negative;
    if (releaseTimer_.isActive()) {
        releaseTimer_.stop();
        // The release just seen was the keyboard's repeat: the jog goes on as it is.
        if (same && releasedKey_ == key) return true;
        JogStop(); // the release was real: its stop comes before the next jog
    } else if (same) {
        return true; // a repeat marked as such: one key held is one motion
    }
    // A new jog starts only while the run list's Start is enabled.
    if (!host_.StartEnabled()) return false;
    return jog_.StartKeyJog(*jog);
}

void ManualControl::ArrowKeyReleased(int key) {
    // A different key let go while one release is pending stops everything at once.
    if (releaseTimer_.isActive() && releasedKey_ != key) {
        ReleaseTimeout(); // two keys let go: no repeat can make both good
        return;
    }
    releasedKey_ = key;
    releaseTimer_.start();
}

void ManualControl::ReleaseTimeout() {
    releaseTimer_.stop();
    JogStop();
}

} // namespace kvn
