#pragma once
// What the preview asks of the station: the run list's active entry, the compiler session's
// compiled file and machine, how far the running entry is, the head's position report and a
// message to the operator. The station's adapter is StationPreviewHost; tests use fakes.
#include <optional>
#include <string>
#include <vector>

#include "toolpath/CompiledLineBlock.h"

namespace kvn {

struct MachineSetup;

// The run list's active row and the entry on it.
struct PreviewEntry {
    int row = 0;
    bool valid = false; // the row holds a program and a field
    std::string source; // path of the part program
    int field = 0;      // 1..12
};

// The entry the streaming runs.
struct PreviewRun {
    int row = 0;  // run-list row
    int line = 0; // compiled line executing (0 before the first)
    int done = 0; // compiled lines the controller has finished
};

class PreviewHost {
  public:
    virtual ~PreviewHost() = default;

    virtual PreviewEntry ActiveEntry() const = 0;
    // A compilation runs (a Compile button's or the streaming's).
    virtual bool Compiling() const = 0;
    // Compiles the program for the field unless its compiled file is current.
    virtual void CompileIfNeeded(const std::string& source, int field) = 0;
    // The compiled file's lines (entry 0 unused); nullopt when there is none or it is not
    // current.
    virtual std::optional<CompiledLineBlock> LoadCompiled(const std::string& source, int field) = 0;
    // The machine the compiled files are made for.
    virtual const MachineSetup& Machine() const = 0;

    // The loaded entry and its progress; nullopt when nothing runs.
    virtual std::optional<PreviewRun> Running() const = 0;
    // The controller's report of all motor positions ("" when the link is down) and the
    // counts per millimetre of an axis (0 X, 1 Y).
    virtual std::string PositionReport() = 0;
    virtual double Resolution(int axis) const = 0;

    // Tells the operator something (the station's message poll paused around it).
    virtual void Message(const std::string& text, const std::string& title) = 0;
};

} // namespace kvn
