#include "manual/DigIo.h"

#include <chrono>
#include <thread>

#include "controller/ControllerLink.h"
#include "controller/ManualCommands.h"
#include "manual/IoDefs.h"
#include "platform/AtomicFile.h"
#include "platform/FieldSplitter.h"
#include "util/Numbers.h"

namespace kvn {
namespace {

constexpr const char* kHeadings[kDigIoMaxCols] = {"IN 1-16",   "IN 17-32",  "OUT 1-16",
                                                  "OUT 17-32", "OUT 33-48", "OUT 49-64"};

bool IsInputCol(int col) {
    return col <= 2;
}

// A cell of the panel: not a heading, not beyond the columns shown. Only such a cell names an
// input or output, for the caption as for a toggle.
bool IsPanelCell(const Grid& g, int row, int col) {
    return row >= 1 && row <= g.Rows() && col >= 1 && col <= g.Cols();
}

void SetHeadings(Grid& g) {
    for (int c = 1; c <= g.Cols(); ++c)
        g.SetText(0, c, kHeadings[c - 1]);
}

// Cells are lamps, not text boxes: locked, light text on the "off" colour.
void StyleColumns(Grid& g, int fromCol) {
    for (int c = fromCol; c <= g.Cols(); ++c)
        for (int r = 1; r <= kDigIoRows; ++r) {
            g.SetLocked(r, c, true);
            g.SetForeColour(r, c, colours::White);
            g.SetBackColour(r, c, c <= 2 ? iocolours::InputOff : iocolours::OutputOff);
        }
}

} // namespace

int IoNumber(int col, int row) {
    return IsInputCol(col) ? (col - 1) * 16 + row : (col - 3) * 16 + row;
}

int IoMVar(int col, int row) {
    return (IsInputCol(col) ? 500 : 600) + IoNumber(col, row);
}

std::string IoNumCaption(int col, int row) {
    return (IsInputCol(col) ? "  Input   " : "  Output ") +
           NumText(static_cast<double>(IoNumber(col, row)));
}

std::string IoReadCommand(int cols) {
    return dialect::ReadIoWords(cols == 3 || cols == 4 ? 2 : 3);
}

bool ApplyIoReply(Grid& g, std::string_view reply) {
    // Two or three words of twelve hex digits with a blank between them; anything else is an
    // error text or a controller that is not there.
    if (reply.size() != 25 && reply.size() != 38) return false;
    const FieldSplitter words(reply, " ");
    int digit = 0;
    for (int c = 1; c <= g.Cols() && c <= kDigIoMaxCols; ++c) {
        for (int r = 1; r <= kDigIoRows; ++r) {
            const int i = (c - 1) * 16 + (r - 1);
            const int j = i % 32;
            const std::string_view word = words.Field(i / 32 + 1);
            // Bit j counted from the last digit; a word too short for it (or empty) leaves
            // the digit last read in force.
            const size_t back = static_cast<size_t>(j / 4);
            if (back < word.size()) digit = HexDigitValue(word[word.size() - 1 - back]);
            const bool on = (digit >> (j % 4)) & 1;
            const Rgb want = on              ? iocolours::On
                             : IsInputCol(c) ? iocolours::InputOff
                                             : iocolours::OutputOff;
            if (g.BackColour(r, c) != want) g.SetBackColour(r, c, want);
        }
    }
    return true;
}

void PlaceIoNames(Grid& g, std::string_view definitionsText) {
    const int before = g.Cols();
    // Every column can receive a name, whatever the count the last file left.
    g.Resize(kDigIoRows, kDigIoMaxCols);
    StyleColumns(g, before + 1);
    g.ClearData();
    const IoDefs defs = ParseIoDefs(definitionsText);
    int lastCol = 0;
    for (const IoDef& d : defs.defs) {
        const int index = IoCellIndex(d.mvar, defs.inBase, defs.outBase);
        if (index < 0) continue;
        lastCol = index / 16 + 1;
        g.SetText(index % 16 + 1, lastCol, d.name);
    }
    g.Resize(kDigIoRows, lastCol > 0 ? lastCol : before);
    SetHeadings(g);
}

Grid MakeDigIoGrid() {
    Grid g(kDigIoRows, kDigIoMaxCols);
    SetHeadings(g);
    StyleColumns(g, 1);
    return g;
}

DigIo::DigIo(ControllerLink& link, QObject* parent)
    : QObject(parent), link_(link), grid_(MakeDigIoGrid()) {
    timerDigIO_.setInterval(500);
    plseTmr_.setInterval(500);
    connect(&timerDigIO_, &QTimer::timeout, this, &DigIo::TimerDigIOTick);
    connect(&plseTmr_, &QTimer::timeout, this, &DigIo::PlseTmrTick);
    caption_ = IoNumCaption(grid_.ActiveCol(), grid_.ActiveRow());
}

void DigIo::SetMode(OutputMode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    emit changed();
}

void DigIo::Refresh() {
    const std::string reply = link_.GetResponse(IoReadCommand(grid_.Cols()), CallWait::Short);
    if (ApplyIoReply(grid_, reply)) emit changed();
}

void DigIo::ToggleIO() {
    const int row = grid_.ActiveRow(), col = grid_.ActiveCol();
    if (IsPanelCell(grid_, row, col)) link_.GetResponse(dialect::ToggleOutput(IoMVar(col, row)));
    Refresh();
}

void DigIo::LoadNames() {
    // Every cell is emptied, so a name taken out of the file disappears from the panel.
    const auto text = funDir_ ? ReadWholeFile(funDir_() + "IO_Definitions") : std::nullopt;
    PlaceIoNames(grid_, text ? *text : std::string());
    const int row = grid_.ActiveRow(), col = grid_.ActiveCol();
    if (col > grid_.Cols()) grid_.SetActive(row, grid_.Cols());
    caption_ = IoNumCaption(grid_.ActiveCol(), grid_.ActiveRow());
}

void DigIo::GridGotFocus(bool pageShowing) {
    Refresh();
    if (pump_) pump_();
    if (pageShowing) LoadNames();
    timerDigIO_.start();
    emit changed();
}

void DigIo::GridLostFocus() {
    timerDigIO_.stop();
}

void DigIo::SetTimerDigIOEnabled(bool on) {
    if (on)
        timerDigIO_.start();
    else
        timerDigIO_.stop();
}

void DigIo::ActiveCellChanged(int row, int col) {
    if (!IsPanelCell(grid_, row, col)) return;
    caption_ = IoNumCaption(col, row);
    emit changed();
}

void DigIo::SetPulse(bool on) {
    if (on)
        plseTmr_.start();
    else
        plseTmr_.stop();
}

void DigIo::KeyDown(int key) {
    // Held keys repeat their press: only the first one inverts.
    const bool first = !keyDn_;
    keyDn_ = true;
    if (first && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space))
        ToggleIO();
}

void DigIo::KeyUp(int key) {
    keyDn_ = false;
    if (key != Qt::Key_Space) return;
    if (mode_ == OutputMode::Momentary)
        ToggleIO();
    else if (mode_ == OutputMode::Pulse)
        TogglePulse();
}

void DigIo::DblClick() {
    switch (mode_) {
    case OutputMode::Toggle:
        SetPulse(false);
        ToggleIO();
        break;
    case OutputMode::Momentary:
        SetPulse(false);
        ToggleIO();
        // A blip of a quarter second; the operator waits for it.
        if (wait_)
            wait_(250);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ToggleIO();
        break;
    case OutputMode::Pulse:
        TogglePulse();
        break;
    }
}

} // namespace kvn
