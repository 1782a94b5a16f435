// The set-up pages: grids, the machine data of the Parameters tab, the System tab's pages.
// The controller pages (servos, correctors, terminal) are in SetupControllerPages.cpp.
#include "setup/SetupPages.h"

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "config/Settings.h"
#include "controller/ControllerLink.h"
#include "controller/OperatorPrompts.h"
#include "platform/GridFile.h"
#include "setup/ControllerErrors.h"
#include "setup/CorrectorTable.h"
#include "setup/FunctionFiles.h"
#include "setup/SetupHost.h"
#include "setup/Terminal.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {

namespace {

// The frame a machine-data box stands in, as the title of its messages.
std::string BoxCaption(const std::string& key) {
    if (IEquals(key, "ToolClearance")) return "Tool Clearance";
    if (Upper(key).find("ROUTER") != std::string::npos)
        return "Additional Horizontal Routing Parameters";
    return "Additional Horizontal Drilling Parameters";
}

} // namespace

SetupPages::SetupPages(SetupHost& host, QObject* parent)
    : QObject(parent), host_(host), toolPars_(MakeToolGrid()), macOfs_(MakeFieldOffsetsGrid()),
      xyCorr_(MakeCorrectorGrid()), servoPars_(MakeServoGrid()), pmTerm_(MakeTerminalGrid()),
      pmacCmds_(MakeControlCharGrid()) {
    tools_ = LoadToolTable(toolPars_, AppDir() + "ToolOffsets");
    // The headings of columns 6 to 9 follow the kind of the row the cursor stands on.
    ApplyToolHeadings(toolPars_, toolPars_.Text(toolPars_.ActiveRow(), 1), panels_);
    offsets_ = LoadFieldOffsets(macOfs_, AppDir() + "MachineOffsets");
    LoadGridFile(xyCorr_, AppDir() + kCorrectorGridFile);
    LoadGridFile(servoPars_, AppDir() + kServoGridFile);
    sequencing_ = ReadSequencing();
    functionListRefresh_.setInterval(1000);
    connect(&functionListRefresh_, &QTimer::timeout, this, &SetupPages::FunctionListRefreshTick);
}

SetupPages::~SetupPages() = default;

// ---- doors to the link and the operator -----------------------------------------------------

std::string SetupPages::Send(const std::string& command) {
    if (commandLog_) commandLog_(command);
    return host_.Link().GetResponse(command);
}

std::string SetupPages::ControlChar(int code) {
    if (commandLog_) commandLog_(std::string("^") + static_cast<char>('@' + code));
    return host_.Link().SendControlChar(code);
}

void SetupPages::Download(const std::string& path) {
    if (commandLog_) commandLog_("download " + path);
    host_.Link().DownloadFile(path);
}

void SetupPages::Message(const std::string& text, const std::string& title) {
    const bool polling = host_.MessagePollActive();
    host_.SetMessagePollEnabled(false);
    host_.Prompts().Message(text, title);
    if (polling) host_.SetMessagePollEnabled(true);
}

std::string SetupPages::RefusedLine(const std::string& command, const std::string& reply) {
    const auto number = ErrorReplyNumber(reply);
    if (!number) return {};
    // Told here, so it is no failure for the message poll to count.
    PmacErrorState& errors = host_.Link().Errors();
    if (errors.PmacErrNum == *number) {
        errors.PmacErrNum = 0;
        errors.PmacError.clear();
    }
    return command + "   " + ControllerErrorText(*number);
}

// The compiler reads its own copy of the machine data. It must not change under a
// compilation that lets events run, so a refresh during one waits until it is over.
void SetupPages::UpdateCompilerMachine() {
    CompilerSession& compiler = host_.Compiler();
    if (compiler.Compiling()) {
        if (!machinePending_) {
            machinePending_ = true;
            QTimer::singleShot(100, this, [this] {
                machinePending_ = false;
                UpdateCompilerMachine();
            });
        }
        return;
    }
    MachineSetup& m = compiler.Machine();
    m.tools = tools_;
    m.offsets = offsets_;
    m.horizontal = host_.MachineData();
    m.sequencing = sequencing_;
}

// ---- Parameters tab ----------------------------------------------------------------------

void SetupPages::ParametersTabShown() {
    stamper_.Arm();
}

bool SetupPages::CellTyped(SetupGrid grid, int col, const std::string& text,
                           const std::string& previous) {
    if (!CellHoldsNumber(grid, col)) return true;
    const auto refusal = NumberRefusal(text, EmptyCellAllowed(grid), previous);
    if (!refusal) return true;
    Message(*refusal, SetupGridCaption(grid));
    return false;
}

void SetupPages::SavePending() {
    if (toolsDirty_) ToolLostFocus();
    if (offsetsDirty_) OffsetsLostFocus();
    if (correctorsDirty_) CorrectorsLostFocus();
    if (limitsDirty_) LimitsLostFocus();
    if (servosDirty_) ParmsLostFocus();
}

void SetupPages::ToolChange() {
    toolsDirty_ = true;
    stamper_.StampChange();
}

void SetupPages::ToolLostFocus() {
    toolsDirty_ = false;
    const std::string file = AppDir() + "ToolOffsets";
    SaveGridFile(toolPars_, file);
    tools_ = LoadToolTable(toolPars_, file);
    UpdateCompilerMachine();
    emit changed();
}

void SetupPages::ToolLeaveCell(int newRow) {
    ApplyToolHeadings(toolPars_, toolPars_.Text(newRow, 1), panels_);
    emit changed();
}

bool SetupPages::ToolMouseDown(bool rightButton) const {
    return rightButton && toolPars_.ActiveCol() >= 2;
}

void SetupPages::ToolCopyCommand(ToolCopy command) {
    // A copied value changes the table as typing does, so it stamps too.
    if (ApplyToolCopy(toolPars_, command)) {
        toolsDirty_ = true;
        stamper_.StampChange();
    }
    emit changed();
}

void SetupPages::OffsetsChange() {
    offsetsDirty_ = true;
    stamper_.StampChange();
}

void SetupPages::OffsetsLostFocus() {
    offsetsDirty_ = false;
    const std::string file = AppDir() + "MachineOffsets";
    SaveGridFile(macOfs_, file);
    offsets_ = LoadFieldOffsets(macOfs_, file);
    UpdateCompilerMachine();
    emit changed();
}

std::string SetupPages::BoxText(std::string_view key) {
    const std::string* text = host_.MachineData().Box(key);
    return text ? *text : std::string();
}

void SetupPages::BoxChanged(std::string_view key, const std::string& text) {
    // The compiler and the streaming read the boxes as they are at the moment they need them.
    if (std::string* box = host_.MachineData().Box(key)) *box = text;
    UpdateCompilerMachine();
    const MachineDataKey* rule = FindMachineDataKey(key);
    if (rule && rule->stamps) stamper_.StampChange();
}

std::string SetupPages::BoxLeft(std::string_view key, const std::string& typed) {
    std::string* box = host_.MachineData().Box(key);
    if (const MachineDataKey* rule = FindMachineDataKey(key)) {
        // What the box held when it was last left; typing has changed the box text since.
        const std::string stored = ReadIni("MachineData", rule->key);
        const auto refusal = rule->rule == BoxRule::Expression ? ExpressionRefusal(typed, stored)
                                                               : NumberRefusal(typed, true, stored);
        if (refusal) {
            if (box) *box = stored;
            UpdateCompilerMachine();
            Message(*refusal, BoxCaption(rule->key));
            return stored;
        }
    }
    const kvn::BoxLeft left = LeaveMachineDataBox(key, typed);
    if (box) *box = left.text;
    UpdateCompilerMachine();
    if (!left.command.empty()) {
        const std::string refused = RefusedLine(left.command, Send(left.command));
        if (!refused.empty())
            Message("The controller refused:\n\n" + refused, BoxCaption(std::string(key)));
    }
    return left.text;
}

void SetupPages::ShortestTravelClicked(bool on) {
    sequencing_ = on ? Sequencing::Shortest : Sequencing::Exact;
    WriteSequencing(sequencing_);
    UpdateCompilerMachine();
    stamper_.StampChange();
}

// ---- System tab ----------------------------------------------------------------------------

void SetupPages::SystemPageSelected(SystemSubPage page) {
    if (page == SystemSubPage::Terminal) host_.SetMessagePollEnabled(false);
    if (page == SystemSubPage::FunctionEditor) {
        FunctionListRefreshTick();
        functionListRefresh_.start();
    } else {
        functionListRefresh_.stop();
    }
}

void SetupPages::SystemLostFocus() {
    functionListRefresh_.stop();
}

void SetupPages::FunctionListRefreshTick() {
    std::vector<std::string> names = ListFunctionFiles(host_.FunPath());
    if (names == functions_) return;
    functions_ = std::move(names);
    emit functionListChanged();
}

SetupPages::PathTexts SetupPages::StartUpPaths() const {
    return {ProgramsPath(), FunctionsPath(), RunListsPath()};
}

SetupPages::PathTexts SetupPages::ApplyPaths(const PathTexts& typed) {
    // An empty field stays empty rather than becoming the root directory.
    const PathTexts p{AddBackslash(typed.programs), AddBackslash(typed.functions),
                      AddBackslash(typed.runLists)};
    WriteIni("Paths", "Programs", p.programs);
    WriteIni("Paths", "Functions", p.functions);
    WriteIni("Paths", "RunLists", p.runLists);
    host_.SetPaths(p.programs, p.functions, p.runLists);
    FunctionListRefreshTick();
    return p;
}

SetupPages::PathTexts SetupPages::RevertPaths() const {
    return {ReadIni("Paths", "Programs"), ReadIni("Paths", "Functions"),
            ReadIni("Paths", "RunLists")};
}

} // namespace kvn
