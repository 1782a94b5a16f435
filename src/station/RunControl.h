#pragma once
// The run controls: Start (checking the list, the travel question, homing, compiling what
// is not current, starting the streaming), Stop, Hold, head parking, Run Each Once, the
// correctors, the Z axis check and the Compile button, with the enabled state of the
// buttons they belong to.
#include <QObject>

#include <string>
#include <utility>
#include <vector>

#include "station/EntryOperations.h"
#include "station/RunWatchdog.h"

namespace kvn {

class SetupControl;
class RunListControl;
class RunStreaming;
class StationDoors;
class StatusPoll;
struct TravelFinding;

// What the run controls ask of the rest of the station.
class RunControlHost {
  public:
    virtual ~RunControlHost() = default;
    // The last key pressed (0 after ClearKeyPressed): a key ends Start's homing wait.
    virtual int KeyPressed() const = 0;
    virtual void ClearKeyPressed() = 0;
};

class RunControl : public QObject {
    Q_OBJECT
  public:
    RunControl(StationDoors& doors, RunControlHost& host, RunListControl& list,
               RunStreaming& streaming, SetupControl& setup, StatusPoll& poll,
               QObject* parent = nullptr);

    // The stored preferences at start-up: a box whose stored value differs from the default
    // runs its click, so that the controller hears about it.
    void LoadPreferences();

    void Start();
    void Stop();
    void Hold();
    void SetParkX(bool on); // the click of the box: stores, sends "P80="
    void SetParkY(bool on);
    void SetRunOnce(bool on); // stores Preferences/RunEachOnce
    bool ParkX() const { return parkX_; }
    bool ParkY() const { return parkY_; }
    bool RunOnce() const { return runOnce_; }
    int ParkingValue() const { return (parkX_ ? 1 : 0) + (parkY_ ? 2 : 0); }
    bool EnaCorr() const { return enaCorr_; }
    void SetEnaCorr(bool on); // the click of the correctors box: stores, sends "I51="
    void CheckZAxis();
    bool ZAxisPresent() const { return zAxisPresent_; }
    bool HomingComplete() const;
    bool HomingAborted() const { return homingAborted_; }
    // The Compile button: compiles the active run-list entry after asking.
    void CompileButton();
    bool BtnComp() const { return btnComp_; } // the Compile button works

    bool StartEnabled() const { return startEnabled_; }
    bool StopEnabled() const { return stopEnabled_; }
    bool LoadClearEnabled() const { return loadClearEnabled_; } // run-list Load and Clear
    bool Starting() const { return starting_; }                 // inside Start
    // What Start waits for while it works (homing, compiling); None outside Start.
    RunWait StartWait() const { return starting_ ? startWait_ : RunWait::None; }
    // The travel question for an entry compiled while the run goes on (once per program and
    // field in a Start, as for the entries Start compiles).
    bool EntryTravelAllowed(const std::string& source, int field) {
        return TravelAllows(source, field);
    }
    void SetStartEnabled(bool on);
    void SetStopEnabled(bool on);
    bool CompileEnabled() const { return compileEnabled_; }

    // The feed-rate override (per cent) the run goes at: 100 from every Start.
    int FeedOverride() const { return feedOverride_; }
    // The operator's steps of 10 % (positive faster): sent as the controller's override only
    // while a run is on and the link is up, within the limits of KVN.INI; false when nothing
    // changed.
    bool StepFeedOverride(int steps);

    // Restart after a broken tool. The operations of the active run-list entry's compiled
    // program (compiled first when not current); empty, with the reason for the operator in
    // `why`, when there is none to restart or a run is on.
    std::vector<EntryOperation> ActiveEntryOperations(std::string& why);
    // Restarts the active entry at the operation that begins at compiled line `line`, after the
    // operator agreed to what is skipped and what runs: a Start whose first entry sends its
    // start-up lines and then its lines from `line`. A line inside an operation is refused
    // with a message. False when the run did not begin.
    bool RestartAt(int line);

  signals:
    void changed();
    // Manual control's parts of Start, Stop and the keys.
    void releaseFreeAxesRequested();
    void jogStopRequested();

  private:
    void SetLoadClearEnabled(bool on);
    void StorePreference(const char* key, bool on);
    // False when the program's compiled file leaves the travel and the operator does not want
    // it run; asks once per program and field in a Start. `known`: the file's findings when the
    // caller has read them already (otherwise they are read here).
    bool TravelAllows(const std::string& source, int field,
                      const std::vector<TravelFinding>* known = nullptr);

    StationDoors& doors_;
    RunControlHost& host_;
    RunListControl& list_;
    RunStreaming& streaming_;
    SetupControl& setup_;
    StatusPoll& poll_;

    bool startEnabled_ = false, stopEnabled_ = false, loadClearEnabled_ = true;
    bool compileEnabled_ = true;
    bool parkX_ = true, parkY_ = true, runOnce_ = false, enaCorr_ = false;
    bool homingAborted_ = false, zAxisPresent_ = false;
    bool btnComp_ = false;
    bool starting_ = false;       // inside Start
    bool startCancelled_ = false; // Stop pressed while Start still works
    RunWait startWait_ = RunWait::None;
    int feedOverride_ = 100;
    int restartLine_ = 0;     // inside RestartAt: the line the entry begins at
    std::string restartText_; // and that line as the operator chose it
    // Programs (source and field) whose travel findings were put to the operator in this Start.
    std::vector<std::pair<std::string, int>> travelAsked_;
};

} // namespace kvn
