#pragma once
// The set-up pages of the Parameters and System tabs without their widgets: the tool and
// field-offset grids with the change stamp, the machine-data boxes, the servo parameters,
// the XY corrector tables, the controller terminal, the function file list and the paths.
// The window forwards each grid, box and button event to one function here and shows the
// grids and the state it reads back; changed() tells it when to look again.
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/Settings.h"
#include "machine/Fields.h"
#include "machine/MachineData.h"
#include "machine/ToolGrid.h"
#include "machine/ToolTable.h"
#include "platform/Grid.h"
#include "setup/NumberInput.h"
#include "setup/ServoTable.h"

namespace kvn {

class SetupHost;

class SetupPages : public QObject {
    Q_OBJECT
  public:
    enum class OffsetsPage { FieldOffsets = 0, AxisCorrectors = 1 };
    enum class SystemSubPage { Terminal = 0, FunctionEditor = 1, Computer = 2 };
    struct PathTexts {
        std::string programs, functions, runLists;
    };

    // Loads the grids from their files in AppDir. The host outlives this object.
    explicit SetupPages(SetupHost& host, QObject* parent = nullptr);
    ~SetupPages() override;

    Grid& ToolPars() { return toolPars_; }
    Grid& MacOfs() { return macOfs_; }
    Grid& XYCorr() { return xyCorr_; }
    Grid& ServoPars() { return servoPars_; }
    Grid& PMTerm() { return pmTerm_; }
    Grid& PMacCmds() { return pmacCmds_; }
    ChangeStamper& Stamper() { return stamper_; }
    void SetBeep(std::function<void()> beep) { stamper_.SetBeep(std::move(beep)); }
    // Sees every command, control character ("^D") and download sent from these pages.
    void SetCommandLog(std::function<void(const std::string&)> log) {
        commandLog_ = std::move(log);
    }

    // ---- Parameters tab --------------------------------------------------------------------
    // The tab shows: from the first time on, edits of the machine data stamp.
    void ParametersTabShown();
    // The focus leaves the parameter pages: "ServoPars" saved, "Servo_Parameters" written.
    void ParmsLostFocus();

    // The operator typed text into a cell of a set-up grid: true when it may be stored. A cell
    // that holds a number refuses other text; the operator is told why and the cell keeps
    // previous.
    bool CellTyped(SetupGrid grid, int col, const std::string& text, const std::string& previous);
    // The window closes: every grid edited since it was last left is saved (and sent) as if
    // the operator had left it.
    void SavePending();

    // Tool offsets.
    void ToolChange();
    void ToolLostFocus(); // saves "ToolOffsets", rebuilds the tool table
    void ToolLeaveCell(int newRow);
    ToolPanels Panels() const { return panels_; }
    // A mouse button pressed on the grid; true when the copy menu is to show.
    bool ToolMouseDown(bool rightButton) const;
    void ToolCopyCommand(ToolCopy command);

    // Field offsets.
    void OffsetsChange();
    void OffsetsLostFocus(); // saves "MachineOffsets", rebuilds the field offsets

    // Machine-data boxes, by their key of section "MachineData".
    std::string BoxText(std::string_view key);
    // The operator changed the text (stamps for the keys that do).
    void BoxChanged(std::string_view key, const std::string& text);
    // The box is left: normalised, stored, its command sent; returns the box's new text.
    // Text that is not a number is refused with a message; the box gets its stored text back.
    std::string BoxLeft(std::string_view key, const std::string& typed);

    // "Shortest Head Travel": the order of the drilling strokes ("Optimizer"/"Sequencing").
    // A change stamps, as the stroke order changes every compiled program with holes.
    bool ShortestTravel() const { return sequencing_ == Sequencing::Shortest; }
    void ShortestTravelClicked(bool on);

    // Servo parameters.
    void ServoCellChanged(int row, int col);
    bool ServoChanged(int row, int col) const;
    void ServoFromPmac();
    void ServoFromDisk();
    void ServoApply(); // error replies of the controller are shown, one message for all

    // Machine offsets page control and the corrector tables.
    void OffsetsGotFocus(OffsetsPage current); // hides the interval helpers
    void OffsetsPageSelected(OffsetsPage page);
    void OffsetsShiftPressed(); // shows the interval helpers
    bool IntervalsVisible() const { return intervalsVisible_; }
    bool ApplyCorrEnabled() const { return applyCorrEnabled_; }
    void EnaCorrClick(bool on);
    // "Apply" of an interval helper: intervalCol is 1 (X) or 3 (Y). False (with a message,
    // nothing filled) when the text is not a number.
    bool IntervalApply(int intervalCol, std::string_view intervalText);
    // The up-down of an interval box: the text one step up (+1) or down (-1).
    static std::string IntervalStep(std::string_view intervalText, int step);
    void CorrectorsChange();
    // "Apply Changes"; false when neither axis has a table (nothing is done then).
    bool ApplyCorrectorChanges();
    void CorrectorsLostFocus(); // saves "XYCorrectors"

    // Machine limits (the station holds the grid): a cell edited, and the grid left.
    void LimitsChange();
    void LimitsLostFocus();

    // ---- System tab ------------------------------------------------------------------------
    void SystemPageSelected(SystemSubPage page);
    void SystemLostFocus();

    // Terminal.
    void TerminalEnter(); // Enter in the command sheet
    void ControlCharClick(int row);
    const std::string& LongMsg() const { return longMsg_; }

    // Function file list, refreshed every second while the Function Editor page shows.
    const std::vector<std::string>& Functions() const { return functions_; }
    bool FunctionListRefreshActive() const { return functionListRefresh_.isActive(); }
    void FunctionListRefreshTick();

    // Computer page: the three directory fields.
    PathTexts StartUpPaths() const; // the stored values, each with its trailing separator
    PathTexts ApplyPaths(const PathTexts& typed); // returns what the fields show now
    PathTexts RevertPaths() const;                // the stored values as they are

  signals:
    void changed();             // grids, panels, headings, helpers, LongMsg, button states
    void functionListChanged(); // Functions()

  private:
    std::string Send(const std::string& command);
    std::string ControlChar(int code);
    void Download(const std::string& path);
    void Message(const std::string& text, const std::string& title);
    // The controller's error reply to a set-up command, as a line for the operator; empty when
    // the reply is no error. The error is taken off the link's pending error.
    std::string RefusedLine(const std::string& command, const std::string& reply);
    void UpdateCompilerMachine();

    SetupHost& host_;
    std::function<void(const std::string&)> commandLog_;
    ChangeStamper stamper_;

    Grid toolPars_, macOfs_, xyCorr_, servoPars_, pmTerm_, pmacCmds_;
    ToolTable tools_;
    FieldOffsets offsets_;
    ToolPanels panels_;
    Sequencing sequencing_ = Sequencing::Exact;
    bool machinePending_ = false; // a refresh of the compiler's data waits for its compilation

    // Edited since the grid was last left (saved at close when still set).
    bool toolsDirty_ = false, offsetsDirty_ = false, correctorsDirty_ = false, limitsDirty_ = false,
         servosDirty_ = false;

    std::array<std::array<bool, kServoMotors + 1>, kServoRows + 1> servoChanged_{};

    bool intervalsVisible_ = false;
    bool applyCorrEnabled_ = true;

    std::string longMsg_;

    QTimer functionListRefresh_;
    std::vector<std::string> functions_;
};

} // namespace kvn
