#pragma once
// The compiler as the station and kvn-compile keep it for the whole process: the program
// variables and the compensation writer carry over from one compilation to the next, and the
// machine data it compiles with are held here (the station refreshes them after each edit).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/HolePass.h"
#include "cutcomp/CutterCompensator.h"
#include "language/ProgVars.h"
#include "machine/MachineSetup.h"

namespace kvn {

class CompileStatusLog;

class CompilerSession {
  public:
    explicit CompilerSession(CompileStatusLog& log);

    // Machine data: read from AppDir (grid files and KVN.INI), or set directly.
    void LoadMachine() { machine_ = LoadMachineSetup(); }
    void SetMachine(MachineSetup machine) { machine_ = std::move(machine); }
    MachineSetup& Machine() { return machine_; }
    const MachineSetup& Machine() const { return machine_; }

    ProgVars& Vars() { return vars_; }
    CompileStatusLog& Log() { return log_; }

    // Called while the optimizer works, so that the station stays responsive.
    void SetPumpHook(std::function<void()> pump) { pump_ = std::move(pump); }
    // Receives the compensation's message about an arc too small for its chord.
    void SetRadiusMessage(CutterCompensator::RadiusMessage message) {
        radiusMessage_ = std::move(message);
    }
    // Also measures the shortest stroke order when the exact one is used (for statistics).
    void SetCompareOrders(bool on) { compareOrders_ = on; }
    // Sees the lines of every compilation that produced them (the report of the cycle time and
    // the travel check hangs here), before they are written.
    using CompiledHook = std::function<void(const std::string& program, int field,
                                            const std::vector<std::string>& lines)>;
    void SetCompiledHook(CompiledHook hook) { compiledHook_ = std::move(hook); }
    // The drilling optimizer; OptimizeDrilling unless replaced (tests use a fake).
    void SetOptimizer(DrillingOptimizer optimizer) { optimizer_ = std::move(optimizer); }

    // Compiles the program for the field and returns the lines of the compiled file, without
    // writing it. The program's path is a host path (its name is never split, see
    // HostNameOf). nullopt when the program cannot be read, the field is not 1 to 12, or a
    // compilation is already running.
    std::optional<std::vector<std::string>> CompileLines(const std::string& program, int field);
    // The same as the compiled file's text (each line ended by CR LF), made in one pass over
    // the program without holding its statements; false where CompileLines gives nullopt.
    bool CompileText(const std::string& program, int field, std::string& text);
    // Compiles and writes the compiled file; false when nothing was written.
    bool CompileProgram(const std::string& program, int field);
    // Compiles when the compiled file is not current; returns whether it compiled.
    bool CompileIfNeeded(const std::string& program, int field);
    bool IsCompiledCurrent(const std::string& program, int field) const;
    std::string CompiledFileName(const std::string& program, int field) const;
    // The lines of the compiled file for streaming (entry 1 is its first line), or nullopt
    // while the compiled file is not current yet: the caller tries again later instead of
    // waiting here, since the compilation that writes it may sit lower on the same stack.
    std::optional<std::vector<std::string>> LoadCompiled(const std::string& program,
                                                         int field) const;

    bool Compiling() const { return compiling_; }
    // Counts of the last compilation.
    const HolePassStats& LastStats() const { return stats_; }
    // The program line of each line of the last compilation's output (parallel to what
    // CompileLines returned; 0 where a line comes from no one statement, such as the strokes
    // of the drilling optimizer). Set before the compiled hook runs.
    const std::vector<int>& LastSourceLines() const { return lastSourceLines_; }

  private:
    // Where the text goes while it is made, when it need not be held whole: pour takes the
    // text so far, restart drops what was poured.
    struct TextOutlet {
        std::function<void(std::string_view)> pour;
        std::function<void()> restart;
    };
    bool Compile(const std::string& program, int field, std::string& text, TextOutlet* outlet);
    enum class Road { Done, Unreadable, Again };
    // One pass: the scanner hands each statement to the compiler at once and the compiled
    // lines go on through the compensation into text. thickness, when known, is the panel
    // thickness the compiler works with; otherwise the one at the first statement is taken,
    // and Again is returned (with nothing changed) when the program's last header set another.
    Road CompileRoad(const std::string& path, int field, std::string& text,
                     std::optional<float>& thickness, CompileStatusLog& scanLog,
                     TextOutlet* outlet);

    CompileStatusLog& log_;
    MachineSetup machine_;
    ProgVars vars_;
    CutterCompensator compensator_;
    DrillingOptimizer optimizer_;
    std::function<void()> pump_;
    CutterCompensator::RadiusMessage radiusMessage_;
    CompiledHook compiledHook_;
    int routerFace_ = 0; // face of the last G88, also from an earlier compilation
    bool compiling_ = false;
    bool compareOrders_ = false;
    HolePassStats stats_;
    std::vector<int> lastSourceLines_;
};

} // namespace kvn
