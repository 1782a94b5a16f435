#pragma once
// Manual control of the Axis page: jogging, steps and moves of the three axes, the set
// point, the "Dynamic XY" picture, the open-loop motors and the axis display. No widgets:
// the page shows the state kept here and forwards the operator's events; every command goes
// out through the host's link.
#include <QObject>
#include <QTimer>

#include <array>
#include <optional>
#include <string>

#include "manual/AxisDisplay.h"
#include "manual/DynamicXY.h"
#include "manual/JogControl.h"
#include "manual/OpenLoop.h"

namespace kvn {

class ManualHost;
class PositionPublisher;

class ManualControl : public QObject {
    Q_OBJECT
  public:
    enum Page { AxisPage = 0, DigitalIOPage = 1 };
    enum XyzPage { XY = 0, Z = 1, DynamicXYPage = 2, OpenLoopPage = 3 };

    // The host and the publisher outlive this object.
    ManualControl(ManualHost& host, PositionPublisher& publisher, QObject* parent = nullptr);
    ~ManualControl() override;

    ManualHost& Host() { return host_; }
    JogControl& Jog() { return jog_; }
    DynamicXY& DynXY() { return dynXY_; }
    OpenLoop& Free() { return openLoop_; }
    AxisDisplay& Display() { return display_; }
    // Where the display tick publishes the three axis texts (the position-sharing server).
    void SetPublisher(PositionPublisher& publisher) { display_.SetPublisher(publisher); }

    // Stops the jog of all three axes (sent twice, as the controller may miss one while
    // it changes a jog). A stop that reaches the controller by neither is owed: it goes out
    // first when the link is back.
    void JogStop();
    // The "SetPoint (f2)" button and F2 on the Manual tab: releases the open-loop motors,
    // sends the limits, aborts everything and runs the controller's set-point program 900.
    void SetPoint();
    // Ends the open-loop state of the four motors (also the run's Start).
    void ClearFree() { openLoop_.ClearFree(); }

    // ---- Jogs and the link --------------------------------------------------------------------
    JogMode Mode() const { return jogMode_; }
    void SetJogMode(JogMode mode) { jogMode_ = mode; }
    // The pace of a bounded jog: a piece every kReissueMs, each long enough for kPieceMs at
    // the jog speed, so that a late tick or two does not halt the axis.
    static constexpr int kReissueMs = 100;
    static constexpr int kPieceMs = 300;
    // A release followed within this time by a press of the same key is the keyboard's
    // repeat (X11 sends a held key as release and press pairs, not always marked).
    static constexpr int kRepeatGapMs = 40;
    bool ReissueActive() const { return reissueTimer_.isActive(); }
    // A bounded jog began: its pieces follow while it is held.
    void StartReissue();
    void ReissueTick();
    // A motion command went out: when the link failed on it, the controller may have taken
    // it, and a stop is owed.
    void MotionSent();
    bool StopOwed() const { return stopOwed_; }
    // The link has just opened again (called before anything else goes out on it): a jog
    // that was held, or whose stop never arrived, is stopped first, and the operator told.
    void LinkReopened();
    // The present positions of X, Y and Z in millimetres, asked of the controller; nullopt
    // when it gives no report.
    std::optional<std::array<double, 3>> PresentPositions();

    // ---- Pages ----------------------------------------------------------------------------
    // The Manual tab shows (or ManSub receives the focus) with the given page selected.
    void ManualShown(int manSubPage);
    // The Manual tab is left: the display stops, and a jog still held by a button or key
    // whose release will never come here is stopped.
    void ManualLeft();
    // The ManSub page changes (F9/F10 or a click).
    void ManSubPageChanged(int page);
    // The XYZTab page changes from `from` to `to`.
    void XyzPageChanged(int from, int to);
    // The main window lost the activation: a held jog would never see its release.
    void WindowDeactivated();

    // ---- Keys of the Manual tab ------------------------------------------------------------
    // Ctrl with an arrow key on the Axis page (the caller has checked the tab); xyzPage says
    // which axes the arrows move. True when the key jogs (a repeat of the key that jogs
    // already sends nothing: a held key is one motion).
    bool KeyboardJog(int key, Qt::KeyboardModifiers mods, int xyzPage);
    // An arrow key released on the Axis page: every jog stops, unless the same key is pressed
    // again at once (the keyboard's repeat).
    void ArrowKeyReleased(int key);
    bool ReleasePending() const { return releaseTimer_.isActive(); }
    // The pending release's stop, now (what its timer does).
    void ReleaseTimeout();

    // ---- The display timer (TimerManAxis, 50 ms) ---------------------------------------------
    void SetDisplayTimerEnabled(bool on);
    bool DisplayTimerActive() const { return timerManAxis_.isActive(); }
    // One display tick (public so that tests and benchmarks drive it).
    void DisplayTick() { display_.Tick(); }

  signals:
    void boxChanged(int axis, int box); // a text box of JogControl took a new text
    void boxRefused(int axis, int box); // a box's text was refused: the focus goes there
    void slidersChanged();              // ranges or values of the six sliders
    void focusStopRequested();          // the focus goes to "Stop (space bar)"
    void targetChanged();               // DynX / DynY
    void freeChanged(int motorIndex);   // a "Free" box, its value box or their enabling
    void displayChanged();              // ManX/ManY/ManZ, the mode, the maxima, the Z bar

  private:
    void EnterAxisPage();

    ManualHost& host_;
    JogControl jog_;
    DynamicXY dynXY_;
    OpenLoop openLoop_;
    AxisDisplay display_;
    QTimer timerManAxis_;
    QTimer reissueTimer_;
    QTimer releaseTimer_;
    int releasedKey_ = 0;
    JogMode jogMode_ = JogMode::Bounded;
    bool stopOwed_ = false;
    int manSubPage_ = AxisPage;
};

} // namespace kvn
