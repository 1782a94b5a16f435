#pragma once
// The run controls: Start (checking the list, the travel question, homing, compiling what
// is not current, starting the streaming), Stop, Hold, head parking, Run Each Once, the
// correctors, the Z axis check and the Compile button, with the enabled state of the
// buttons they belong to.
#include <QObject>

#include <optional>
#include <string>

#include "station/EntryOperations.h"
#include "station/RunButtons.h"
#include "station/RunWatchdog.h"

namespace kvn {

class SetupControl;
class RunListControl;
class RunStreaming;
class StationDoors;
class StatusPoll;
class TravelQuestions;

class RunControl : public QObject {
    Q_OBJECT
  public:
    // The streaming and the set-up report a run that must stop and a fresh controller
    // initialisation through their signals; the run controls react.
    RunControl(StationDoors& doors, RunButtons& buttons, TravelQuestions& travel,
               RunListControl& list, RunStreaming& streaming, SetupControl& setup, StatusPoll& poll,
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
    bool ParkX() const { return buttons_.ParkX(); }
    bool ParkY() const { return buttons_.ParkY(); }
    bool RunOnce() const { return buttons_.RunOnce(); }
    int ParkingValue() const { return buttons_.ParkingValue(); }
    bool Correctors() const { return buttons_.Correctors(); }
    void SetCorrectors(bool on); // the click of the correctors box: stores, sends "I51="
    void CheckZAxis();
    bool ZAxisPresent() const { return zAxisPresent_; }
    bool HomingComplete() const;
    bool HomingAborted() const { return homingAborted_; }
    // The Compile button: compiles the active run-list entry after asking.
    void CompileButton();
    bool CompileButtonBusy() const { return compileBusy_; } // the Compile button is at work

    bool StartEnabled() const { return buttons_.StartEnabled(); }
    bool StopEnabled() const { return buttons_.StopEnabled(); }
    bool LoadClearEnabled() const { return buttons_.LoadClearEnabled(); }
    bool Starting() const { return buttons_.Starting(); } // inside Start
    // What Start waits for while it works (homing, compiling); None outside Start.
    RunWait StartWait() const { return Starting() ? startWait_ : RunWait::None; }
    void SetStartEnabled(bool on) { buttons_.SetStartEnabled(on); }
    void SetStopEnabled(bool on) { buttons_.SetStopEnabled(on); }
    // The last key pressed (Start sets it to 0): a key ends Start's homing wait.
    void SetKeyPressed(int key) { keyPressed_ = key; }
    int KeyPressed() const { return keyPressed_; }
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
    // The steps of Start, in order; each false (or no row) ends Start where it is.
    bool ListReady();         // the list saved and checked, the travel of current files asked
    int FirstRow();           // the active row, or 1 when it names no program
    void PrepareController(); // programs aborted, the Z axis, homing begun, the limits sent
    std::optional<int> ConfirmFirstRow(int row); // "Start with item" for a row after the first
    bool WaitForHoming();                        // false when Stop or a key ended the wait
    // Compiles what is not current and starts the streaming at `first`; the field pairs of
    // the list (what the controller needs to know of the fields to come), or none when Stop
    // ended Start.
    std::optional<int> CompileAndStream(int first);

    void StorePreference(const char* key, bool on);

    StationDoors& doors_;
    RunButtons& buttons_;
    TravelQuestions& travel_;
    RunListControl& list_;
    RunStreaming& streaming_;
    SetupControl& setup_;
    StatusPoll& poll_;

    bool compileEnabled_ = true;
    bool homingAborted_ = false, zAxisPresent_ = false;
    bool compileBusy_ = false;
    bool startCancelled_ = false; // Stop pressed while Start still works
    int keyPressed_ = 0;
    RunWait startWait_ = RunWait::None;
    int feedOverride_ = 100;
    int restartLine_ = 0;     // inside RestartAt: the line the entry begins at
    std::string restartText_; // and that line as the operator chose it
};

} // namespace kvn
