#pragma once
// The station's set-up: machine data, the machine limits (their grid, the record the
// compiler and the manual controls use, the download to the controller), the encoder
// resolutions, the origin settings, controller initialisation from a list file and the
// function editor.
#include <QObject>

#include <string>
#include <vector>

#include "config/Settings.h"
#include "machine/MachineData.h"
#include "machine/MachineLimits.h"
#include "platform/Grid.h"

namespace kvn {

class StationDoors;
class StatusPoll;

class SetupControl : public QObject {
    Q_OBJECT
  public:
    SetupControl(StationDoors& doors, StatusPoll& poll, QObject* parent = nullptr);

    // The start-up: machine data, resolutions, origin and the limits file.
    void Load();

    Grid& MacLims() { return macLims_; }
    const LimitsRec& Limits() const { return limits_; }
    // Texts of the machine-data boxes (the streaming sends three of them as typed).
    HorizontalData& MachineData() { return machineData_; }
    const HorizontalData& MachineData() const { return machineData_; }
    const OriginSettings& Origin() const { return origin_; }
    double Resolution(int axis) const { return resolution_[axis]; } // 0 X, 1 Y, 2 Z
    // The jog speed of an axis in counts per millisecond, from the positioning velocity.
    std::string JogSpeed(int axis) const;

    // Saves the limits grid, rebuilds the record, sends the limits and writes
    // "Limit_Parameters" (the focus leaving the limits grid, Start, set point).
    void SendMachineLimits();
    // Controller initialisation from a list file of the function directory; false (after a
    // message) when the list file is missing.
    bool LoadPMAC(const std::string& listName);
    void InitializeButton();
    void SimulateButton();

    // Function editor.
    std::vector<std::string> FunctionFiles() const;
    void FunctionLoad(const std::string& name);
    bool FunctionSave();
    void SetFunctionText(const std::string& text);
    const std::string& FunctionText() const { return functionText_; }
    const std::string& FunctionLoaded() const { return functionLoaded_; }
    bool FunctionChanged() const { return functionChanged_; }
    std::string FunctionCaption() const;

  signals:
    void functionEditorChanged();
    // Controller initialisation is about to clear the controller: a run must stop first.
    void stopRequested();
    // The controller was initialised afresh (its motors may have changed).
    void controllerInitialised();

  private:
    StationDoors& doors_;
    StatusPoll& poll_;
    Grid macLims_;
    LimitsRec limits_;
    HorizontalData machineData_;
    OriginSettings origin_;
    double resolution_[3] = {10, 10, 10};
    std::string functionLoaded_, functionText_;
    bool functionChanged_ = false;
};

} // namespace kvn
