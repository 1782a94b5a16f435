// kvn-compile: compiles part programs for a work field with the machine data of a home
// directory, the same way the station does.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "compiler/CompiledFile.h"
#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "config/Settings.h"
#include "log/CompileStatusLog.h"
#include "machine/Fields.h"
#include "platform/AtomicFile.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"
#include "toolpath/TravelCheck.h"
#include "util/Paths.h"
#ifdef KVN_PREVIEW
#include "Preview.h"
#endif

namespace {

const char* kUsage =
    R"(Usage: kvn-compile [--home DIR] --field F [--if-needed] [--stdout] [--stats]
                   [--check] [--sequencing exact|shortest]
                   [--preview FILE.svg|FILE.png] PROGRAM...

Compiles part programs for one work field into their compiled files ("CMP" folder beside
each program, named after the program with ".CP" and the field number).

  --home DIR    home directory with KVN.INI and the grid files "ToolOffsets",
                "MachineOffsets" and "MachineLimits" (default: $KVN_HOME, else the
                directory of this executable when it holds a KVN.INI, else
                $XDG_DATA_HOME/korvane, made on the first start as a copy of the
                demo home)
  --field F     work field: a number 1 to 12 or a code N, M, S, A, T, R (back) or
                FN, FM, FS, FA, FT, FR (front)
  --if-needed   compile only programs whose compiled file is not current (older than
                the program or than the last change of the machine data)
  --stdout      write the compiled lines (CR LF line ends) to standard output instead
                of the compiled files
  --stats       after each program, print the number of optimised holes (the hole
                statements with a diameter word) with the gang strokes and head strokes
                made of them, the number of drilled holes (every hole the compiled
                program drills, on the top face and on the edges), the head travel, and
                the travel of the head's reference point in the exact and in the
                shortest stroke order, in millimetres (to standard output, or to
                standard error with --stdout), and the estimated cycle time in seconds
  --check       check every head position of the compiled programs against the
                machine's travel limits, and every drilled hole, saw cut and routed
                move against the panel on its field (its header's size); print each
                finding (program, compiled line, axis, how far beyond) to standard
                output (standard error with --stdout) and exit with 1 when there is
                one
  --sequencing exact|shortest
                the order of the drilling head's strokes for this run, in place of
                "Sequencing" of section "Optimizer" in KVN.INI; --if-needed does not
                see a compiled file made in the other order as out of date
  --preview FILE.svg|FILE.png
                after compiling, draw the program's toolpath on its field (the table,
                the panel, holes, routed paths with their direction, saw cuts, edge
                strokes, coloured by tool, with a legend) into an SVG or PNG file,
                by the extension; one program only; needs no display
  --help        show this text
  --version     show the version

Several programs are compiled in turn in one process, so program variables carry over
from one to the next as in the station. Every line of the compilation status log goes to
standard error.

Exit status: 0 when every program compiled without a warning or an error; 1 when a
warning ("WAR" in a log line: a number beyond 1000000 mm, a word not wholly a number,
words dropped after a value, among them), an error ("ERROR" in a log line: a value that
overflows, is not finite or nests too deep; its statement is not compiled), the arc
radius error ("Error: Distance between starting point ...") or "Linebore Pitch was Zero"
was logged, or when --check found a position beyond the travel or off the panel; 2 for a usage error, or when a program file does not exist or cannot be read
(the other programs are still compiled), or when the --preview picture cannot be
written.

Temporary files that an interrupted earlier run left in the home directory and in the
"CMP" folders of the programs are removed at the start.
)";

// Prints the message and then the full usage text to standard error; the 2 it returns is the
// usage-error exit status that callers return straight from main.
int Usage(const std::string& message) {
    std::cerr << "kvn-compile: " << message << "\n\n" << kUsage;
    return 2;
}

// An unset field means --field was never given; an unset sequencing keeps the KVN.INI setting; an
// empty preview means no picture is drawn.
struct Options {
    std::optional<int> field;
    bool ifNeeded = false, toStdout = false, stats = false, check = false;
    std::optional<kvn::Sequencing> sequencing;
    std::vector<std::string> programs;
    std::string preview;
};

// --help and --version, answered before anything else is looked at.
std::optional<int> AnswerInfoOptions(int argc, char** argv) {
    // Scans the whole argument list, so --help or --version anywhere wins even over an option that
    // would otherwise be a usage error.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kUsage;
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "kvn-compile " KVN_VERSION "\n";
            return 0;
        }
    }
    return std::nullopt;
}

// Reads the options into o; an exit status when they are not usable.
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    // Both "--field F" and "--field=F" are taken, and a later field replaces an earlier one; for
    // "--field=FS", substr(8) leaves "FS" for ParseField.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--field") {
            if (i + 1 >= argc) return Usage("--field needs a field number or code");
            o.field = kvn::ParseField(argv[++i]);
            if (!o.field) return Usage(std::string("not a field: ") + argv[i]);
        } else if (arg.rfind("--field=", 0) == 0) {
            o.field = kvn::ParseField(arg.substr(8));
            if (!o.field) return Usage("not a field: " + arg.substr(8));
        } else if (arg == "--if-needed") {
            o.ifNeeded = true;
        } else if (arg == "--stdout") {
            o.toStdout = true;
        } else if (arg == "--stats") {
            o.stats = true;
        } else if (arg == "--check") {
            o.check = true;
        } else if (arg == "--sequencing" || arg.rfind("--sequencing=", 0) == 0) {
            if (arg == "--sequencing" && i + 1 >= argc)
                return Usage("--sequencing needs exact or shortest");
            // In the joined form the value follows the 13 characters of "--sequencing=", so
            // "--sequencing=exact" yields "exact".
            const std::string value = arg == "--sequencing" ? argv[++i] : arg.substr(13);
            o.sequencing = kvn::ParseSequencing(value);
            if (!o.sequencing) return Usage("not a sequencing: " + value);
        } else if (arg == "--preview" || arg.rfind("--preview=", 0) == 0) {
            if (arg == "--preview" && i + 1 >= argc)
                return Usage("--preview needs a file name ending in .svg or .png");
            o.preview = arg == "--preview" ? argv[++i] : arg.substr(10);
        } else if (arg.size() > 1 && arg.rfind("--", 0) == 0) {
            return Usage("unknown option " + arg);
        } else {
            o.programs.push_back(arg);
        }
    }
    // Checked after the loop, so options and programs may come in any order.
    if (!o.field) return Usage("--field is required");
    if (o.programs.empty()) return Usage("no program given");
    // Without the Qt build any --preview is a usage error; with it, exactly one program must be
    // given.
    if (!o.preview.empty()) {
#ifdef KVN_PREVIEW
        if (o.programs.size() != 1) return Usage("--preview draws one program");
#else
        return Usage("--preview needs the build with Qt");
#endif
    }
    return std::nullopt;
}

// Opening the file proves it can be read, not only that it exists; nothing is read from it.
bool Readable(const std::string& path) {
    if (!kvn::FileExists(path)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Compiles the programs in turn and reports on each; draws the preview at the end.
class Run {
  public:
    // The machine data is loaded once for all programs; a --sequencing value is written over the
    // loaded setting afterwards, so it takes the place of KVN.INI's for this run. An arc radius
    // error sets the shared warned flag, which makes the exit status 1.
    Run(const Options& o, kvn::CompileStatusLog& log, bool& warned)
        : o_(o), session_(log), statsOut_(o.toStdout ? std::cerr : std::cout) {
        session_.LoadMachine();
        if (o.sequencing) session_.Machine().sequencing = *o.sequencing;
        session_.SetCompareOrders(o.stats);
        session_.SetRadiusMessage([&warned](const std::string& message) {
            warned = true;
            std::cerr << message << '\n';
        });
        // Only what is reported on needs the lines of the compilation.
        if (o.stats || o.check || !o.preview.empty())
            session_.SetCompiledHook(
                [this](const std::string&, int, const std::vector<std::string>& lines) {
                    // Keeps a copy of the lines of the compilation just made; Program clears it
                    // before each compile, so it stays empty when --if-needed took the current
                    // compiled file instead.
                    compiledNow_ = lines;
                });
    }

    void Program(const std::string& program);
    void Preview();
    bool Failed() const { return failed_; }
    bool OutOfTravel() const { return outOfTravel_; }

  private:
    bool Compile(const std::string& path);
    std::optional<kvn::Toolpath> ToolpathOf(const std::string& path);
    void Check(const std::string& path, kvn::Toolpath& toolpath);
    void Stats(const std::string& program, const kvn::Toolpath* toolpath);

    // Held by reference: the Options passed in must outlive the Run.
    const Options& o_;
    kvn::CompilerSession session_;
    // Standard error under --stdout, so reports never mix with the compiled lines on standard
    // output.
    std::ostream& statsOut_;
    std::optional<std::vector<std::string>> compiledNow_;
    // One buffer reused for the compiled text of each program written to standard output.
    std::string text_;
    bool failed_ = false, outOfTravel_ = false;
};

// Compiles one program (or, with --if-needed, takes its current compiled file); false when
// nothing was compiled or taken.
bool Run::Compile(const std::string& path) {
    const int field = *o_.field;
    // With --stdout, a current compiled file is copied out from its second element on; element 0
    // is not written.
    if (o_.ifNeeded && session_.IsCompiledCurrent(path, field)) {
        if (o_.toStdout) {
            const auto lines = session_.LoadCompiled(path, field);
            if (lines)
                for (size_t i = 1; i < lines->size(); ++i)
                    std::cout << (*lines)[i] << "\r\n";
        }
        return true;
    }
    if (o_.toStdout) {
        // When CompileText fails nothing is written and Program counts the program as failed.
        if (!session_.CompileText(path, field, text_)) return false;
        std::cout.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        return true;
    }
    return session_.CompileProgram(path, field);
}

// The toolpath of what was compiled just now, or of the current compiled file.
std::optional<kvn::Toolpath> Run::ToolpathOf(const std::string& path) {
    // A fresh compilation is read from its lines with the program line of each attached; otherwise
    // the toolpath comes from the compiled file on disk.
    if (compiledNow_) {
        auto toolpath = kvn::ReadCompilerOutput(*compiledNow_, session_.Machine(), *o_.field);
        kvn::AttachSourceLines(toolpath, session_.LastSourceLines());
        return toolpath;
    }
    return kvn::LoadToolpath(path, *o_.field, session_.Machine());
}

// Places the panel on the toolpath (the statistics then see it placed) and checks it.
void Run::Check(const std::string& path, kvn::Toolpath& toolpath) {
    // The panel is placed before the check; each finding is printed with its first three
    // characters dropped, and any one of them makes the exit status 1.
    kvn::PlacePanel(session_.Machine(), path, toolpath);
    for (const auto& f : kvn::CheckPlacement(toolpath, session_.Machine())) {
        statsOut_ << kvn::TravelFindingText(kvn::NameOf(path), f).substr(3) << '\n';
        outOfTravel_ = true;
    }
}

// The cycle-time line needs a toolpath; the count line needs a fresh compilation, since LastStats
// describes only the compilation just made, so a program taken as current under --if-needed prints
// no count line.
void Run::Stats(const std::string& program, const kvn::Toolpath* toolpath) {
    if (toolpath) {
        const double seconds =
            kvn::EstimateCycleTime(*toolpath, kvn::ReadMotionSettings(session_.Machine())).total;
        // One decimal of the same seconds beside the formatted time: 83.27 becomes " (83.3 s)".
        char exact[32];
        std::snprintf(exact, sizeof exact, " (%.1f s)", seconds);
        statsOut_ << program << ": " << kvn::CycleTimeText(seconds) << exact << '\n';
    }
    if (!compiledNow_) return;
    const auto& s = session_.LastStats();
    // Every hole the compiled program drills, whether the optimizer placed it or the
    // program's own G81 and line-boring statements did.
    int top = 0, edges = 0;
    // Counts holes per stroke kind: two drill strokes of 4 holes and one horizontal stroke of 2
    // give drilled holes 10 (top 8, edges 2).
    if (toolpath)
        for (const auto& m : toolpath->moves) {
            if (m.kind == kvn::MoveKind::DrillStroke)
                top += static_cast<int>(m.holes.size());
            else if (m.kind == kvn::MoveKind::HorizontalStroke)
                edges += static_cast<int>(m.holes.size());
        }
    statsOut_ << program << ": optimised holes " << s.holes << " (gang strokes " << s.gangStrokes
              << ", head strokes " << s.headStrokes << "), drilled holes " << top + edges
              << " (top " << top << ", edges " << edges << "), head travel " << s.headTravel
              << ", exact order " << s.exactTravel << ", shortest order " << s.shortestTravel
              << '\n';
}

void Run::Program(const std::string& program) {
    const std::string path = kvn::HostPath(program);
    // An unreadable program marks the run failed (exit 2), but the caller goes on with the next
    // program.
    if (!Readable(path)) {
        std::cerr << "kvn-compile: cannot read program file " << program << '\n';
        failed_ = true;
        return;
    }
    compiledNow_.reset();
    if (!Compile(path)) {
        failed_ = true;
        return;
    }
    std::optional<kvn::Toolpath> toolpath;
    // A toolpath is built only for --stats or --check; with neither, Check and the cycle time are
    // skipped and Stats is not called.
    if (o_.stats || o_.check) toolpath = ToolpathOf(path);
    if (o_.check && toolpath) Check(path, *toolpath);
    // Stats gets null when no toolpath could be had, and then prints only the count line.
    if (o_.stats) Stats(program, toolpath ? &*toolpath : nullptr);
}

void Run::Preview() {
#ifdef KVN_PREVIEW
    // No picture after any failed program. Program lines are attached only to a fresh compilation;
    // a compiled file taken as current is drawn without them.
    if (o_.preview.empty() || failed_) return;
    const std::string path = kvn::HostPath(o_.programs.front());
    // What was compiled just now, else the current compiled file.
    std::optional<kvn::CompiledLineBlock> compiled;
    const std::vector<int>* sourceLines = nullptr;
    if (compiledNow_) {
        compiled = kvn::CompiledLineBlock::FromOutput(*compiledNow_);
        sourceLines = &session_.LastSourceLines();
    } else if (session_.IsCompiledCurrent(path, *o_.field)) {
        compiled = kvn::CompiledLineBlock::Read(kvn::CompiledFileName(path, *o_.field));
    }
    std::string message;
    // Neither a fresh compilation nor a current compiled file exists, so there is nothing to draw;
    // this counts as a failure, exit 2.
    if (!compiled) {
        std::cerr << "kvn-compile: no compiled file to draw for " << o_.programs.front() << '\n';
        failed_ = true;
    } else if (!kvn::WritePreviewPicture(session_.Machine(), path, *o_.field, std::move(*compiled),
                                         sourceLines, o_.preview, message)) {
        std::cerr << "kvn-compile: " << message << '\n';
        failed_ = true;
    }
#endif
}

} // namespace

int main(int argc, char** argv) {
    if (const auto status = AnswerInfoOptions(argc, argv)) return *status;
    // A trailing --home without a value is refused before the home is resolved from the arguments.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 >= argc)
            return Usage("--home needs a directory");
    kvn::SetAppDir(kvn::ResolveAppDir(argc, argv));
    Options o;
    if (const auto status = ParseOptions(argc, argv, o)) return *status;
    // Checked only after the options parse, so a usage error in them is reported ahead of a
    // missing home.
    if (!kvn::DirectoryExists(kvn::AppDir()))
        return Usage("home directory not found: " + kvn::AppDir());

    kvn::CompileStatusLog log;
    bool warned = false;
    // Any log line containing "WAR", "ERROR" or "Linebore Pitch was Zero" sets the warned flag
    // (exit 1); every line, counted or not, is copied to standard error.
    log.SetMessageHook([&warned](const std::string& line) {
        if (line.find("WAR") != std::string::npos || line.find("ERROR") != std::string::npos ||
            line.find("Linebore Pitch was Zero") != std::string::npos)
            warned = true;
        std::cerr << line << '\n';
    });
    // Stale temporaries are cleared from the home and from each program's compiled-file folder
    // before anything is compiled, once for each program given.
    kvn::RemoveStaleTemporaries(kvn::AppDir());
    for (const auto& program : o.programs) {
        const std::string cmp = kvn::CompiledFileName(kvn::HostPath(program), *o.field);
        kvn::RemoveStaleTemporaries(kvn::PathOf(cmp));
    }
    // Built after the cleanup; its constructor loads the machine data.
    Run run(o, log, warned);
    for (const auto& program : o.programs)
        run.Program(program);
    // Drawn only after every program has been compiled in turn.
    run.Preview();
    std::cout.flush();
    // A failure outranks warnings and findings: exit 2 even when warned is set, otherwise 1 for a
    // warning or a position beyond the travel, else 0.
    if (run.Failed()) return 2;
    return warned || run.OutOfTravel() ? 1 : 0;
}
