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
    // it changes a jog).
    void JogStop();
    // The "SetPoint (f2)" button and F2 on the Manual tab: releases the open-loop motors,
    // sends the limits, aborts everything and runs the controller's set-point program 900.
    void SetPoint();
    // Ends the open-loop state of the four motors (also the run's Start).
    void ClearFree() { openLoop_.ClearFree(); }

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
    // Ctrl with an arrow key on the Axis page (the caller has checked the tab and that Start
    // is enabled); xyzPage says which axes the arrows move. True when a jog went out.
    bool KeyboardJog(int key, Qt::KeyboardModifiers mods, int xyzPage);

    // ---- The display timer (TimerManAxis, 50 ms) ---------------------------------------------
    void SetDisplayTimerEnabled(bool on);
    bool DisplayTimerActive() const { return timerManAxis_.isActive(); }
    // One display tick (public so that tests and benchmarks drive it).
    void DisplayTick() { display_.Tick(); }

  signals:
    void boxChanged(int axis, int box); // a text box of JogControl took a new text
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
    int manSubPage_ = AxisPage;
};

} // namespace kvn
