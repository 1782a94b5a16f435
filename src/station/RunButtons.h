#pragma once
// The run controls' buttons and boxes as the run list and the streaming see them too: which
// of Start, Stop, Load and Clear are enabled, whether Start is at work, and the boxes that say
// how a run goes (parking, correctors, Run Each Once). The run controls own what a click does;
// this object only holds the state, so that the parts that read it need not reach the run
// controls.
#include <QObject>

namespace kvn {

class RunButtons : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    bool StartEnabled() const { return startEnabled_; }
    bool StopEnabled() const { return stopEnabled_; }
    bool LoadClearEnabled() const { return loadClearEnabled_; } // run-list Load and Clear
    void SetStartEnabled(bool on) { Set(startEnabled_, on); }
    void SetStopEnabled(bool on) { Set(stopEnabled_, on); }
    void SetLoadClearEnabled(bool on) { Set(loadClearEnabled_, on); }
    // Start is at work (its homing wait and compile loop let events run).
    bool Starting() const { return starting_; }
    void SetStarting(bool on) { starting_ = on; }
    // The run list may not be loaded or cleared now.
    bool ListLocked() const { return !loadClearEnabled_ || starting_; }

    bool ParkX() const { return parkX_; }
    bool ParkY() const { return parkY_; }
    int ParkingValue() const { return (parkX_ ? 1 : 0) + (parkY_ ? 2 : 0); }
    bool Correctors() const { return correctors_; }
    bool RunOnce() const { return runOnce_; }
    void SetParkX(bool on) { parkX_ = on; }
    void SetParkY(bool on) { parkY_ = on; }
    void SetCorrectors(bool on) { correctors_ = on; }
    void SetRunOnce(bool on) { runOnce_ = on; }

  signals:
    void changed(); // a button's enabled state

  private:
    void Set(bool& state, bool on) {
        if (state == on) return;
        state = on;
        emit changed();
    }

    bool startEnabled_ = false, stopEnabled_ = false, loadClearEnabled_ = true;
    bool starting_ = false;
    bool parkX_ = true, parkY_ = true, correctors_ = false, runOnce_ = false;
};

} // namespace kvn
