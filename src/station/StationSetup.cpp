// Controller set-up from the station: the limits download, controller initialisation and
// the function editor.
#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "machine/LimitsGrid.h"
#include "platform/AtomicFile.h"
#include "platform/GridFile.h"
#include "setup/ControllerInit.h"
#include "setup/FunctionFiles.h"
#include "setup/LimitsDownload.h"
#include "station/PollPause.h"
#include "station/Station.h"
#include "util/Paths.h"

namespace kvn {

// The grid is saved first and the limits are reloaded from that file, so limits_ and the
// compiler's machine copy match what was saved. Each download command is then sent, and the
// parameter file is written only when a function folder is set.
void Station::SendMachineLimits() {
    const std::string file = AppDir() + "MachineLimits";
    SaveGridFile(macLims_, file);
    limits_ = LoadLimits(macLims_, file);
    compiler_->Machine().limits = limits_;
    const LimitsDownload d = BuildLimitsDownload(macLims_, resolution_);
    for (const auto& cmd : d.commands)
        Send(cmd);
    if (!funPath_.empty()) WriteFileAtomic(funPath_ + kLimitParametersFile, d.fileText);
}

// The include list is built and written before the controller is touched. An empty function
// folder, an unreadable list or a failed write returns false with a message and leaves the
// controller as it was.
bool Station::LoadPMAC(const std::string& listName) {
    const auto list = funPath_.empty() ? std::nullopt : BuildIncludeList(funPath_, listName);
    if (!list) {
        Message("Cannot read the list file " + funPath_ + listName, "Controller Initialisation");
        return false;
    }
    const std::string tmp = funPath_ + kIncludeFile;
    if (!WriteFileAtomic(tmp, list->text)) {
        Message("Cannot write " + tmp, "Controller Initialisation");
        return false;
    }
    if (!list->motorInit.empty()) WriteIni("StartUp", "MotorInit", list->motorInit);
    // The poll timer is held off during the download. Setting the init mark afterwards keeps the
    // poll's reset check from loading the controller again.
    poll_->SetTimerMsgEnabled(false);
    Stop();
    ControlChar(4);
    Send(Cmd::ClearControllerMemory);
    DownloadFile(tmp);
    poll_->SetMessages();
    Send(Cmd::SetInitMark);
    Send(Cmd::EnableInitPlc);
    CheckZAxis();
    poll_->SetTimerMsgEnabled(true);
    return true;
}

void Station::InitializeButton() {
    LoadPMAC(kLoaderList);
    // The chosen motion mode is saved under StartUp and shown in the title; SimulateButton does
    // the same with the simulation list.
    WriteIni("StartUp", "Motion", "Normal");
    SetTitle(kTitle);
}

void Station::SimulateButton() {
    LoadPMAC(kSimulationList);
    WriteIni("StartUp", "Motion", "Simulate");
    SetTitle(std::string(kTitle) + "      Simulated Motion");
}

std::vector<std::string> Station::FunctionFiles() const {
    return ListFunctionFiles(funPath_);
}

void Station::FunctionLoad(const std::string& name) {
    // Unsaved edits are offered for saving first. An empty name or a failed read keeps the
    // previous text, but the changed flag is cleared either way.
    if (functionChanged_ && AskYesNo("Save Changes?", "Function Editor")) FunctionSave();
    if (!name.empty()) {
        const std::string path = funPath_ + name;
        if (const auto text = LoadFunctionFile(path)) {
            functionLoaded_ = path;
            functionText_ = *text;
        } else {
            Message("Cannot read " + path, "Function Editor");
        }
    }
    functionChanged_ = false;
    emit functionEditorChanged();
}

bool Station::FunctionSave() {
    if (functionLoaded_.empty()) {
        Message("No function file is loaded.", "Function Editor");
        return false;
    }
    if (!SaveFunctionFile(functionLoaded_, functionText_)) {
        Message("Cannot save " + functionLoaded_, "Function Editor");
        return false;
    }
    functionChanged_ = false;
    // Saving is refused while no file is loaded; after a save the message panels are rebuilt from
    // the function folder.
    poll_->SetMessages(); // the I/O definitions may have changed
    emit functionEditorChanged();
    return true;
}

void Station::SetFunctionText(const std::string& text) {
    functionText_ = text;
    functionChanged_ = true;
    emit functionEditorChanged();
}

std::string Station::FunctionCaption() const {
    if (functionLoaded_.empty()) return "Function Editor";
    return "Function Editor - " + NameOf(functionLoaded_);
}

} // namespace kvn
