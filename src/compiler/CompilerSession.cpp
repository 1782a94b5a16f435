#include "compiler/CompilerSession.h"

#include <cstring>

#include "compiler/CompiledFile.h"
#include "compiler/HoleCollector.h"
#include "compiler/StatementCompiler.h"
#include "language/ProgramLines.h"
#include "language/StatementScanner.h"
#include "log/CompileStatusLog.h"
#include "machine/Fields.h"
#include "platform/AtomicFile.h"
#include "util/Numbers.h"
#include "util/Paths.h"

namespace kvn {

CompilerSession::CompilerSession(CompileStatusLog& log)
    : log_(log),
      optimizer_([](OptimizerInput in, CompileStatusLog& l, const std::function<void()>& pump) {
          return OptimizeDrilling(std::move(in), l, pump);
      }) {}

namespace {

// The lines of a compiled text (each ended by CR LF; no line holds a line feed).
std::vector<std::string> LinesOf(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf = text.find('\n', start);
        lines.emplace_back(text.substr(start, lf - 1 - start));
        start = lf + 1;
    }
    return lines;
}

// The text is handed on in pieces of about this size.
constexpr size_t kPourSize = 1 << 20;

bool SameValue(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

std::optional<std::vector<std::string>> CompilerSession::CompileLines(const std::string& program,
                                                                      int field) {
    std::string text;
    if (!CompileText(program, field, text)) return std::nullopt;
    return LinesOf(text);
}

bool CompilerSession::CompileText(const std::string& program, int field, std::string& text) {
    return Compile(program, field, text, nullptr);
}

bool CompilerSession::Compile(const std::string& program, int field, std::string& text,
                              TextOutlet* outlet) {
    text.clear();
    if (compiling_ || !ValidField(field)) return false;
    compiling_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{compiling_};

    stats_ = {};
    lastSourceLines_.clear();
    const std::string& path = program;
    log_.Write("Compiling: " + HostNameOf(path) +
               "  For Field :" + NumText(static_cast<double>(field)));

    const ProgVars varsBefore = vars_;
    const int routerFaceBefore = routerFace_;
    compensator_.Save();
    auto restore = [&] {
        vars_ = varsBefore;
        routerFace_ = routerFaceBefore;
        compensator_.Restore();
        text.clear();
        lastSourceLines_.clear();
        if (outlet) outlet->restart();
    };
    std::optional<float> thickness;
    Road road = CompileRoad(path, field, text, thickness, log_, outlet);
    if (road == Road::Again) {
        // The statements compiled on the way used a thickness that a later header replaced:
        // once more with the final one, the scan's messages already given.
        restore();
        CompileStatusLog quiet; // not the session's log: no second check either
        road = CompileRoad(path, field, text, thickness, quiet, outlet);
    }
    if (road != Road::Done) {
        restore();
        log_.Write("   WARNING: Cannot read program file " + path);
        return false;
    }
    if (compiledHook_) compiledHook_(path, field, LinesOf(text));
    if (outlet) {
        outlet->pour(text);
        text.clear();
    }
    return true;
}

CompilerSession::Road CompilerSession::CompileRoad(const std::string& path, int field,
                                                   std::string& text,
                                                   std::optional<float>& thickness,
                                                   CompileStatusLog& scanLog, TextOutlet* outlet) {
    const bool firstPass = &scanLog == &log_;
    // What the compiler and the compensation say is held back until the scan and the
    // optimizer have spoken, so that the log reads in the order of the passes.
    CompileStatusLog compilerLog, compensationLog;
    std::vector<std::string> compilerSaid;
    std::vector<std::pair<bool, std::string>> compensationSaid; // (radius message, text)
    compilerLog.SetMessageHook([&](const std::string& m) { compilerSaid.push_back(m); });
    compensationLog.SetMessageHook(
        [&](const std::string& m) { compensationSaid.emplace_back(false, m); });
    CutterCompensator::RadiusMessage radius;
    if (radiusMessage_)
        radius = [&](const std::string& m) { compensationSaid.emplace_back(true, m); };

    // The program line of every output line, for the hook and the compiled file's source map.
    std::vector<int> sources;
    auto emit = [&](std::string&& line, int source) {
        text += line;
        text += "\r\n";
        sources.push_back(source);
        if (outlet && text.size() >= kPourSize) {
            outlet->pour(text);
            text.clear();
        }
    };
    std::optional<CutterCompensator::Stream> compensation;
    if (machine_.compensation) compensation.emplace(compensator_, compensationLog, radius, emit);
    bool opening = true; // the compiler's empty first line, which the compensation drops
    auto onward = [&](std::string&& line, int source) {
        if (!compensation) {
            emit(std::move(line), source);
        } else if (opening) {
            opening = false;
        } else {
            compensation->Feed(std::move(line), source);
        }
    };

    // The compiler's own copy of the variables: only the thickness matters to it, and the
    // inch header's conversion of it must not reach the statements still being scanned.
    ProgVars compilerVars = vars_;
    StatementCompiler compiler(machine_, compilerVars, compilerLog, field, routerFace_);
    bool started = false;
    auto compile = [&](const std::string& statement, int lineNo) {
        if (!started) {
            started = true;
            if (!thickness) thickness = vars_['S'];
            compilerVars['S'] = *thickness;
        }
        compiler.CompileStatement(statement, lineNo);
        compiler.TakeOutput(onward);
    };

    StatementScanner scanner(vars_, scanLog, machine_.origin.FaceSwap());
    scanner.SetSourceName(HostNameOf(path));
    HoleList holes(1);
    scanner.SetHoleCollector([&holes](StatementScanner& s, const std::string& line, int g) {
        return CollectHoles(s, line, g, holes);
    });
    scanner.SetStatementSink(
        [&](std::string& statement, int lineNo) { compile(statement, lineNo); });
    if (!ForEachProgramLine(path, [&scanner](std::string& line) { scanner.ScanLine(line); }))
        return Road::Unreadable;
    if (firstPass && started && !SameValue(*thickness, vars_['S'])) {
        thickness = vars_['S'];
        return Road::Again;
    }
    if (!started) {
        started = true;
        thickness = vars_['S'];
        compilerVars['S'] = *thickness;
    }

    // The drilling: its strokes, then the statements after the first hole.
    std::vector<std::string>& statements = scanner.StatementList();
    OptimizerInput input;
    input.holes = std::move(holes);
    input.tools = &machine_.tools;
    input.limits = &machine_.limits;
    input.L = vars_['L'];
    input.H = vars_['H'];
    input.S = vars_['S'];
    input.unitFactor = scanner.UnitFactor();
    input.fieldMirrored = FieldMirrored(field);
    input.fieldOriginY = FieldOriginY(machine_.offsets, field);
    input.sequencing = machine_.sequencing;
    input.compareOrders = compareOrders_;
    stats_ = RunHolePass(std::move(input), statements, scanner.TailList(), optimizer_, log_, pump_);
    if (statements.size() > 1) {
        // The strokes (drawn from many lines: none of them), the tail and two empty entries.
        const std::vector<int>& tailLines = scanner.TailLines();
        const size_t strokes = statements.size() - 1 - (tailLines.size() - 1) - 2;
        for (size_t i = 1; i < statements.size(); ++i) {
            const size_t t = i - 1 - strokes + 1; // index into the tail
            const int lineNo = i > strokes && t < tailLines.size() ? tailLines[t] : 0;
            compiler.CompileStatement(statements[i], lineNo);
            compiler.TakeOutput(onward);
            std::string().swap(statements[i]);
        }
    }
    compiler.EndOutput();
    compiler.TakeOutput(onward);
    if (compensation) compensation->Finish();
    vars_['S'] = compilerVars['S'];

    for (const std::string& m : compilerSaid)
        log_.Write(m);
    for (const auto& [isRadius, m] : compensationSaid) {
        if (isRadius)
            radiusMessage_(m);
        else
            log_.Write(m);
    }
    lastSourceLines_ = std::move(sources);
    return Road::Done;
}

bool CompilerSession::CompileProgram(const std::string& program, int field) {
    std::string text;
    bool written = true;
    if (compiledHook_) {
        // The hook sees the whole text anyway.
        if (!CompileText(program, field, text)) return false;
        written = WriteCompiledText(program, field, text);
        if (written) WriteSourceMap(program, field, text, &lastSourceLines_);
    } else {
        // The text goes to the file piece by piece as it is made; the file replaces the old
        // one only when the compilation is complete.
        std::optional<AtomicFileWriter> writer;
        TextOutlet outlet;
        outlet.pour = [&](std::string_view piece) {
            if (!writer) writer.emplace(MakeCompiledFolder(program, field));
            if (!writer->Write(piece)) written = false;
        };
        outlet.restart = [&] {
            if (writer && !writer->Restart()) written = false;
        };
        if (!Compile(program, field, text, &outlet)) return false;
        written = written && writer && writer->Commit();
        // The map needs the whole text: read back once, only while the map is written.
        if (written)
            if (const auto back = ReadWholeFile(CompiledFileName(program, field)))
                WriteSourceMap(program, field, *back, &lastSourceLines_);
    }
    if (!written) {
        log_.Write("   WARNING: Cannot write " + CompiledFileName(program, field));
        return false;
    }
    return true;
}

bool CompilerSession::CompileIfNeeded(const std::string& program, int field) {
    if (IsCompiledCurrent(program, field)) return false;
    return CompileProgram(program, field);
}

bool CompilerSession::IsCompiledCurrent(const std::string& program, int field) const {
    return kvn::IsCompiledCurrent(program, field);
}

std::string CompilerSession::CompiledFileName(const std::string& program, int field) const {
    return kvn::CompiledFileName(program, field);
}

std::optional<std::vector<std::string>> CompilerSession::LoadCompiled(const std::string& program,
                                                                      int field) const {
    if (!IsCompiledCurrent(program, field)) return std::nullopt;
    return ReadCompiledLines(CompiledFileName(program, field));
}

} // namespace kvn
