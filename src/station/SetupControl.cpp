/*
 * Holds the station's setup: machine data, encoder resolutions, origin settings, the
 * machine-limits grid and a function-file editor. Load fills the resolutions and limits that
 * JogSpeed and SendMachineLimits read, so it comes first. SendMachineLimits saves the grid,
 * reloads it into the compiler's machine and sends the download commands. LoadPMAC rebuilds the
 * controller from a list file while the status poll's timer messages are paused. The function
 * editor keeps the loaded path, its text and an unsaved-changes flag.
 */
#include "station/SetupControl.h"

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "machine/LimitsGrid.h"
#include "platform/AtomicFile.h"
#include "platform/GridFile.h"
#include "setup/ControllerInit.h"
#include "setup/FunctionFiles.h"
#include "setup/LimitsDownload.h"
#include "station/StationDoors.h"
#include "station/StatusPoll.h"
#include "util/Numbers.h"
#include "util/Paths.h"

namespace kvn {

SetupControl::SetupControl(StationDoors& doors, StatusPoll& poll, QObject* parent)
    : QObject(parent), doors_(doors), poll_(poll), macLims_(MakeLimitsGrid()) {}

void SetupControl::Load() {
    macLims_.SetColHidden(1, true);
    macLims_.SetColHidden(2, true);
    machineData_ = ReadMachineData();
    // Indexes 0, 1 and 2 hold X, Y and Z, the axis order JogSpeed and BuildLimitsDownload index
    // by.
    resolution_[0] = EncoderResolution('X');
    resolution_[1] = EncoderResolution('Y');
    resolution_[2] = EncoderResolution('Z');
    origin_ = ReadOriginSettings();
    limits_ = LoadLimits(macLims_, AppDir() + "MachineLimits");
}

std::string SetupControl::JogSpeed(int axis) const {
    // PosVel times the axis resolution times one sixtieth: PosVel 600 with resolution 2 gives 20.
    return NumText(limits_.PosVel[axis] * resolution_[axis] * 0.016666667);
}

void SetupControl::SendMachineLimits() {
    const std::string file = AppDir() + "MachineLimits";
    // The grid is saved and then read back from the file, so the compiler's limits are what the
    // file holds.
    SaveGridFile(macLims_, file);
    limits_ = LoadLimits(macLims_, file);
    doors_.Compiler().Machine().limits = limits_;
    const LimitsDownload d = BuildLimitsDownload(macLims_, resolution_);
    for (const auto& cmd : d.commands)
        doors_.Send(cmd);
    // Without a function path the parameter file is not written, though the commands have already
    // been sent.
    if (!doors_.FunPath().empty())
        WriteFileAtomic(doors_.FunPath() + kLimitParametersFile, d.fileText);
}

bool SetupControl::LoadPMAC(const std::string& listName) {
    const std::string& funPath = doors_.FunPath();
    // An empty function path is treated as a list that cannot be read.
    const auto list = funPath.empty() ? std::nullopt : BuildIncludeList(funPath, listName);
    if (!list) {
        doors_.Message("Cannot read the list file " + funPath + listName,
                       "Controller Initialisation");
        return false;
    }
    const std::string tmp = funPath + kIncludeFile;
    if (!WriteFileAtomic(tmp, list->text)) {
        doors_.Message("Cannot write " + tmp, "Controller Initialisation");
        return false;
    }
    if (!list->motorInit.empty()) WriteIni("StartUp", "MotorInit", list->motorInit);
    // The timer messages are paused, the run is stopped and the PLCs and memory are cleared before
    // the download, and messages are re-enabled only after the init PLC is enabled.
    poll_.SetTimerMsgEnabled(false);
    emit stopRequested();
    doors_.ControlChar(control::DisablePlcs);
    doors_.Send(Cmd::ClearControllerMemory);
    doors_.DownloadFile(tmp);
    poll_.SetMessages();
    doors_.Send(Cmd::SetInitMark);
    doors_.Send(Cmd::EnableInitPlc);
    emit controllerInitialised();
    poll_.SetTimerMsgEnabled(true);
    return true;
}

void SetupControl::InitializeButton() {
    // The Motion setting and the title are written whatever LoadPMAC returns.
    LoadPMAC(kLoaderList);
    WriteIni("StartUp", "Motion", "Normal");
    doors_.SetTitle(kTitle);
}

void SetupControl::SimulateButton() {
    LoadPMAC(kSimulationList);
    WriteIni("StartUp", "Motion", "Simulate");
    doors_.SetTitle(std::string(kTitle) + "      Simulated Motion");
}

std::vector<std::string> SetupControl::FunctionFiles() const {
    return ListFunctionFiles(doors_.FunPath());
}

void SetupControl::FunctionLoad(const std::string& name) {
    // Unsaved edits are offered for saving before a new file replaces them; an empty name loads
    // nothing.
    if (functionChanged_ && doors_.AskYesNo("Save Changes?", "Function Editor")) FunctionSave();
    if (!name.empty()) {
        const std::string path = doors_.FunPath() + name;
        if (const auto text = LoadFunctionFile(path)) {
            functionLoaded_ = path;
            functionText_ = *text;
        } else {
            doors_.Message("Cannot read " + path, "Function Editor");
        }
    }
    // The flag clears even when the read failed or the save was declined, so those edits are not
    // offered again.
    functionChanged_ = false;
    emit functionEditorChanged();
}

bool SetupControl::FunctionSave() {
    if (functionLoaded_.empty()) {
        doors_.Message("No function file is loaded.", "Function Editor");
        return false;
    }
    if (!SaveFunctionFile(functionLoaded_, functionText_)) {
        doors_.Message("Cannot save " + functionLoaded_, "Function Editor");
        return false;
    }
    functionChanged_ = false;
    poll_.SetMessages(); // the I/O definitions may have changed
    emit functionEditorChanged();
    return true;
}

void SetupControl::SetFunctionText(const std::string& text) {
    functionText_ = text;
    functionChanged_ = true;
    emit functionEditorChanged();
}

std::string SetupControl::FunctionCaption() const {
    if (functionLoaded_.empty()) return "Function Editor";
    return "Function Editor - " + NameOf(functionLoaded_);
}

} // namespace kvn
