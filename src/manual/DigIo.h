#pragma once
// The Manual tab's digital I/O panel without its widgets: the grid DigIO of 16 rows by up to
// six columns (inputs 1-32 in columns 1 and 2, outputs 1-64 in columns 3 to 6), coloured from
// the controller's memory every 500 ms while the grid has the focus, named from
// "IO_Definitions", and the operator's actions on the active cell in the three output modes.
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <string_view>

#include "platform/Grid.h"

namespace kvn {

class ControllerLink;

inline constexpr int kDigIoRows = 16;
inline constexpr int kDigIoMaxCols = 6;

namespace iocolours {
inline constexpr Rgb On{255, 0, 255};
inline constexpr Rgb InputOff{0, 64, 128};
inline constexpr Rgb OutputOff{0, 128, 128};
} // namespace iocolours

enum class OutputMode { Toggle, Momentary, Pulse };

// Input (columns 1, 2) or output (3..6) number of a cell, 1..32 or 1..64.
int IoNumber(int col, int row);
// The cell's M-variable: 500 + n for inputs, 600 + n for outputs.
int IoMVar(int col, int row);
// What IONum shows for a cell.
std::string IoNumCaption(int col, int row);
// The memory read that serves a grid of cols columns.
std::string IoReadCommand(int cols);
// Colours the cells of g from a memory read reply; false (nothing changed) unless the reply
// is 25 or 38 characters long. Colours are written only where they differ.
bool ApplyIoReply(Grid& g, std::string_view reply);
// Empties the cells and writes the names of the definitions text; the column count becomes
// the column of the last name placed (unchanged when none is placed).
void PlaceIoNames(Grid& g, std::string_view definitionsText);
Grid MakeDigIoGrid();

class DigIo : public QObject {
    Q_OBJECT
  public:
    explicit DigIo(ControllerLink& link, QObject* parent = nullptr);

    Grid& DigIO() { return grid_; }
    // Where "IO_Definitions" lies: the function directory, with its trailing separator.
    void SetFunctionDir(std::function<std::string()> dir) { funDir_ = std::move(dir); }
    // The station's "let pending events run".
    void SetPumpHook(std::function<void()> pump) { pump_ = std::move(pump); }
    // The blocking pause of a momentary double click (tests record it instead of waiting).
    void SetWaitHook(std::function<void(int ms)> wait) { wait_ = std::move(wait); }

    OutputMode Mode() const { return mode_; }
    void SetMode(OutputMode mode);
    const std::string& CellCaption() const { return caption_; }

    // One read of the controller's memory into the cell colours.
    void Refresh();
    // Inverts the bit of the active cell on the controller, then refreshes.
    void ToggleIO();

    // Focus of the grid. pageShowing: the "Digital I/O (f10)" page is the one on show.
    void GridGotFocus(bool pageShowing);
    void GridLostFocus();
    void ActiveCellChanged(int row, int col);

    // Keys on the grid (Qt key codes; repeats of a held key come as further presses) and the
    // mouse's double click on a cell.
    void KeyDown(int key);
    void KeyUp(int key);
    void DblClick();

    void TimerDigIOTick() { Refresh(); }
    void PlseTmrTick() { ToggleIO(); }
    void SetTimerDigIOEnabled(bool on);
    bool TimerDigIOActive() const { return timerDigIO_.isActive(); }
    bool PlseTmrActive() const { return plseTmr_.isActive(); }

  signals:
    // The grid, IONum or the mode changed: views redraw.
    void changed();

  private:
    void SetPulse(bool on);
    void TogglePulse() { SetPulse(!plseTmr_.isActive()); }
    void LoadNames();

    ControllerLink& link_;
    Grid grid_;
    OutputMode mode_ = OutputMode::Toggle;
    bool keyDn_ = false;
    std::string caption_;
    QTimer timerDigIO_, plseTmr_;
    std::function<std::string()> funDir_;
    std::function<void()> pump_;
    std::function<void(int)> wait_;
};

} // namespace kvn
