#include "compiler/CompilerSession.h"

#include "compiler/CompiledFile.h"
#include "compiler/HoleCollector.h"
#include "compiler/StatementCompiler.h"
#include "language/StatementScanner.h"
#include "log/CompileStatusLog.h"
#include "machine/Fields.h"
#include "platform/FileScanner.h"
#include "util/Numbers.h"
#include "util/Paths.h"

namespace kvn {

CompilerSession::CompilerSession(CompileStatusLog& log)
    : log_(log),
      optimizer_([](OptimizerInput in, CompileStatusLog& l, const std::function<void()>& pump) {
          return OptimizeDrilling(std::move(in), l, pump);
      }) {}

std::optional<std::vector<std::string>> CompilerSession::CompileLines(const std::string& program,
                                                                      int field) {
    if (compiling_ || !ValidField(field)) return std::nullopt;
    compiling_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{compiling_};

    stats_ = {};
    lastSourceLines_.clear();
    const std::string path = HostPath(program);
    log_.Write("Compiling: " + NameOf(path) +
               "  For Field :" + NumText(static_cast<double>(field)));

    StatementScanner scanner(vars_, log_, machine_.origin.FaceSwap());
    scanner.SetSourceName(NameOf(path));
    HoleList holes(1);
    scanner.SetHoleCollector([&holes](StatementScanner& s, const std::string& line, int g) {
        return CollectHoles(s, line, g, holes);
    });
    if (!ScanFile(path, [&scanner](std::string& line) { scanner.ScanLine(line); })) {
        log_.Write("   WARNING: Cannot read program file " + path);
        return std::nullopt;
    }

    std::vector<std::string>& statements = scanner.StatementList();
    std::vector<int> sourceLines = scanner.StatementLines();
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
    const size_t scanned = statements.size();
    stats_ = RunHolePass(std::move(input), statements, scanner.TailList(), optimizer_, log_, pump_);
    if (statements.size() > scanned) {
        // The pass appended the strokes (drawn from many lines: none of them), the tail and
        // two empty entries.
        const std::vector<int>& tailLines = scanner.TailLines();
        const size_t strokes = statements.size() - scanned - (tailLines.size() - 1) - 2;
        sourceLines.resize(scanned + strokes, 0);
        sourceLines.insert(sourceLines.end(), tailLines.begin() + 1, tailLines.end());
        sourceLines.resize(statements.size(), 0);
    }

    StatementCompiler compiler(machine_, vars_, log_, field, routerFace_);
    std::vector<std::string> output = compiler.Compile(statements, sourceLines);
    lastSourceLines_ = compiler.TakeSourceLines();
    if (machine_.compensation)
        compensator_.CompensateProgram(output, log_, radiusMessage_, &lastSourceLines_);
    if (compiledHook_) compiledHook_(path, field, output);
    return output;
}

bool CompilerSession::CompileProgram(const std::string& program, int field) {
    auto lines = CompileLines(program, field);
    if (!lines) return false;
    if (!WriteCompiledFile(program, field, *lines)) {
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
